#include "sim/OnlineDevice.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include <unistd.h>

#include "ludo/DiceAndTurn.h"
#include "ludo/MatchInvariants.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "match/TurnCore.h"
#include "online/ComputerSeats.h"
#include "online/MultiPlayer.h"
#include "online/Rejoin.h"
#include "online/RoomSize.h"
#include "platform/Object.h"
#include "platform/OnlineServices.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"
#include "scenes/Scenes.h"
#include "sim/AutoTapper.h"
#include "sim/BoardSnapshot.h"
#include "sim/MatchObserver.h"
#include "sim/MatchRunner.h"
#include "sim/MoveLedger.h"
#include "snakes/DiceAndTurnSnake.h"
#include "snakes/SnakesInvariants.h"

namespace {
// The game time the second device waits after confirming its name before it searches, so that the
// first device's room is there to be found: a second, and the first device's failed random join and
// room creation, two round trips each.
double secondSearchWait(double delay) {
  return 1.0 + 4 * delay;
}
// The game time a device may spend on the menu before the match counts as stuck there.
constexpr double kMenuLimit = 120;
// Through a real server the menu waits on the wall clock (connecting, the server's answers), so there
// the bound is also at least this many wall seconds, however fast the game clock is paced.
constexpr double kMenuWallLimit = 60;
const char* kNames[4] = {"Ann", "Bob", "Cid", "Dee"};

// A data folder of the device's own for the run of one match, removed afterwards. The process is in
// its name too: simulators run side by side on one seed (under valgrind, with the same addresses)
// must not share a folder, nor read each other's saved match.
std::string scratchFolder(uint64_t seed, int device, const void* owner) {
  std::error_code ec;
  std::string path = (std::filesystem::temp_directory_path(ec) /
                      ("ludo-sim-" + std::to_string(::getpid()) + "-" + std::to_string(seed) + "-" +
                       std::to_string(device) + "-" + std::to_string(reinterpret_cast<uintptr_t>(owner))))
                         .string();
  std::filesystem::remove_all(path, ec);  // nothing left over from an earlier run is read
  return path;
}

bool tap(eng::World& w, const std::string& name) {
  eng::Object* o = w.find(name);
  return o && w.input().tap(*o);
}

// Taps the field, clears what it holds (an earlier try may have typed into it already) and types.
bool typeInto(eng::World& w, const std::string& name, const std::string& text) {
  if (!tap(w, name)) return false;
  while (w.input().backspace()) {
  }
  return w.input().type(text);
}

bool panelShown(eng::World& w, const std::string& name) {
  eng::Object* o = w.find(name);
  return o && o->activeInHierarchy();
}

bool matchOver() {
  return WinnerList::GetWinner() && WinnerList::GetWinner()->GameOver;
}

bool allowDice() {
  const TurnCore* turn = TurnCore::OnBoard();
  return turn && turn->allowDice;
}

// The colours in finishing order, then those of the turn order that did not finish.
std::vector<std::string> places(bool ludo) {
  std::vector<std::string> out;
  if (WinnerList::GetWinner())
    for (const std::string& area : WinnerList::GetWinner()->winners)
      out.push_back(area.substr(0, area.find('A')));
  for (const std::string& color : ludo ? DiceAndTurn::colors() : DiceAndTurnSnake::colors())
    if (std::find(out.begin(), out.end(), color) == out.end()) out.push_back(color);
  return out;
}

// The colours of colours that are out of the match (blocked) without having finished: their players
// left.
std::vector<std::string> departed(bool ludo, const std::vector<std::string>& colours) {
  std::vector<std::string> out;
  const WinnerList* winner = WinnerList::GetWinner().get();
  for (const std::string& c : ludo ? DiceAndTurn::blockedColors() : DiceAndTurnSnake::blockedColors()) {
    const bool playing = std::find(colours.begin(), colours.end(), c) != colours.end();
    const bool finished = winner && std::find(winner->winners.begin(), winner->winners.end(), c + "Area") !=
                                        winner->winners.end();
    if (playing && !finished) out.push_back(c);
  }
  return out;
}
}  // namespace

// What a device keeps while it plays the board.
struct OnlineDevice::Board {
  Board(eng::World& w, bool ludo, bool verbose, uint64_t index, const std::string& colour, uint64_t seed)
      : observer(w, ludo, verbose, "match " + std::to_string(index)), tapper(w, ludo, colour, seed) {
    if (ludo)
      ludoRules.emplace();
    else
      snakeRules.emplace();
  }
  MatchObserver observer;
  std::optional<MatchInvariants> ludoRules;
  std::optional<SnakesInvariants> snakeRules;
  AutoTapper tapper;
  std::vector<std::string> colours;  // the turn order when the board came up
  bool couldRoll = false;
  bool over = false;
  double start = 0;
  uint64_t startFrame = 0;
};

OnlineDevice::OnlineDevice(const SimOptions& options, uint64_t index, uint64_t seed, int device,
                           std::unique_ptr<eng::OnlineServices> services, MoveLedger& ledger, Over& over)
    : options_(options),
      index_(index),
      seed_(seed),
      device_(device),
      services_(std::move(services)),
      online_(services_.get()),
      ledger_(ledger),
      over_(over) {}

OnlineDevice::~OnlineDevice() {
  if (world_) Finish();
}

OnlineDevice::Outcome OnlineDevice::Play() {
  Begin();
  while (Step()) {
  }
  return Finish();
}

double OnlineDevice::time() const {
  return world_ ? world_->time() : 0;
}

long OnlineDevice::rollsSeen() const {
  if (!board_) return 0;
  const auto& r = board_->observer.rolls();
  return r[0] + r[1] + r[2] + r[3];
}

bool OnlineDevice::inRoom() const {
  return online_ && online_->rooms().room() != nullptr;
}

void OnlineDevice::RunInside(const std::function<void()>& fn) {
  if (!world_) return;
  world_->makeCurrent();
  fn();
}

void OnlineDevice::Vanish() {
  if (phase_ == Phase::Done) return;
  phase_ = Phase::Done;
  over_[static_cast<size_t>(device_)].store(true);
}

double OnlineDevice::boardTime() const {
  return world_ && board_ && phase_ == Phase::Board ? world_->time() - board_->start : 0;
}

void OnlineDevice::Restart(std::unique_ptr<eng::OnlineServices> services, uint64_t seed) {
  if (!world_ || phase_ != Phase::Board) return;
  world_->makeCurrent();
  const auto& r = board_->observer.rolls();
  for (size_t c = 0; c < 4; ++c) rollsBefore_[c] += r[c];
  boardBefore_ += world_->time() - board_->start;
  board_.reset();
  world_.reset();
  world_ = std::make_unique<eng::World>(folder_, std::make_unique<eng::SeededRandom>(seed));
  world_->setServices(std::move(services));
  online_ = world_->services();
  Scenes::RegisterAll(*world_);
  world_->loadSceneNow(MatchColors::SplashScene);
  rejoinFrames_ = 0;
  phase_ = Phase::Rejoining;
}

void OnlineDevice::rejoinFrame() {
  eng::World& w = *world_;
  const std::string board = options_.ludo() ? MatchColors::LudoScene : MatchColors::SnakeScene;
  Rejoin* rejoin = Rejoin::Of(w);
  if (w.activeScene() == board && !w.transition().busy() && TurnCore::OnBoard() && rejoin &&
      !rejoin->asking() && !Rejoin::Rebuilding()) {
    enterBoard();
    // The rebuilt board tells the ledger where this device is at its first rest: now, when it may
    // roll at once, or after the move that is under way.
    resync_ = true;
    if (board_->couldRoll && options_.server.empty()) {
      ledger_.Rejoined(device_, BoardSnapshot::Take(w, options_.ludo()));
      resync_ = false;
    }
    return;
  }
  bool allOver = true;
  for (int d = 0; d < options_.devices; ++d) allOver = allOver && over_[static_cast<size_t>(d)].load();
  if (allOver || ledger_.abandoned()) {
    phase_ = Phase::Done;
    return;
  }
  // Counted in the device's own frames: the rebuild's frames run ahead add game time of their own.
  if (++rejoinFrames_ * options_.dt > kMenuLimit) {
    giveUp("rejoining after a restart (" + menuState() + ")");
    return;
  }
  w.step(options_.dt);
}

void OnlineDevice::Begin() {
  folder_ = scratchFolder(seed_, device_, this);
  world_ = std::make_unique<eng::World>(
      folder_, std::make_unique<eng::SeededRandom>(MatchRunner::MatchSeed(seed_, 2 * device_ + 1)));
  world_->setServices(std::move(services_));
  Scenes::RegisterAll(*world_);
  world_->loadSceneNow(MatchColors::MenuScene);
}

bool OnlineDevice::Step() {
  if (!world_ || phase_ == Phase::Done) return false;
  steppedFor_ += options_.dt;
  if (frozenSteps_ > 0) {
    --frozenSteps_;
    missedWall_ += options_.dt;
    return true;
  }
  world_->makeCurrent();
  if (phase_ == Phase::Menu)
    menuFrame();
  else if (phase_ == Phase::Rejoining)
    rejoinFrame();
  else
    boardFrame();
  return phase_ != Phase::Done;
}

// The menu, tap by tap (each tap is tried again at the next frame until it takes, as the screens
// slide): the game, online play, name and avatar once connected, then the search; the lobby starts
// the match by itself.
void OnlineDevice::menuFrame() {
  eng::World& w = *world_;
  const bool ludo = options_.ludo();
  const std::string board = ludo ? MatchColors::LudoScene : MatchColors::SnakeScene;
  if (ledger_.abandoned() && !out_.stuck) {
    // The other device gave up on the match while this one was still on the menu: say where this
    // one was, so that a match that never started shows which side held it up.
    out_.where = "still on the menu (" + menuState() + ")";
  }
  if ((w.activeScene() == board && !w.transition().busy()) || ledger_.abandoned()) {
    enterBoard();
    return;
  }
  const double menuLimit =
      options_.server.empty() ? kMenuLimit : std::max(kMenuLimit, kMenuWallLimit * options_.speed);
  if (w.time() > menuLimit) {
    giveUp("on the menu (" + menuState() + ")");
    return;
  }
  w.step(options_.dt);
  MultiPlayer* multi = MultiPlayer::multiPlayer().get();
  const std::vector<std::string> taps = {"ChangeGameButton", ludo ? MatchColors::Ludo : MatchColors::Snake,
                                         "ChangeGameButton", "OnlineButton"};
  if (nextTap_ < taps.size()) {
    if (tap(w, taps[nextTap_])) ++nextTap_;
  } else if (!named_) {
    // The confirmation counts once the name panel has gone: a confirmation the menu turned down
    // (the connection not quite up yet) is tried again at the next frame.
    named_ = multi && multi->Connected && typeInto(w, "OnlineNameField", kNames[device_]) &&
             tap(w, "OnlineAvatar" + std::to_string(device_ + 1)) && tap(w, "OnlineNameConfirm") &&
             !panelShown(w, "AvatarSelectionPanel");
    namedAt_ = w.time();
  } else if (options_.namedRoom() || options_.group()) {
    namedRoomFrame();
  } else if (!searching_ && (device_ == 0 || (w.time() >= namedAt_ + secondSearchWait(options_.delay) &&
                                              (!searchGate_ || searchGate_())))) {
    searching_ = tap(w, "AutoSearchButton");
  }
}

std::string OnlineDevice::menuState() const {
  eng::World& w = *world_;
  MultiPlayer* multi = MultiPlayer::multiPlayer().get();
  std::string s = "scene " + w.activeScene() + ", " + std::to_string(nextTap_) + " taps";
  s += multi && multi->Connected ? ", connected" : ", not connected";
  if (named_) s += ", named";
  if (searching_) s += ", searching";
  if (const eng::RoomState* room = online_ ? online_->rooms().room() : nullptr)
    s += ", in room \"" + room->name + "\" with " + std::to_string(room->players.size()) + " players";
  else
    s += ", in no room";
  const auto& lines = w.log().lines();
  if (!lines.empty()) s += ", last log: " + lines.back();
  return s;
}

void OnlineDevice::namedRoomFrame() {
  eng::World& w = *world_;
  MultiPlayer* multi = MultiPlayer::multiPlayer().get();
  if (!multi) return;
  const eng::RoomState* room = online_->rooms().room();
  const int seats = options_.devices + options_.computers;
  const std::string roomName = options_.namedRoom() ? options_.room : std::string("group");
  // A request waits for its answer at least a wall second (as far as the game clock is paced), so a
  // room not there yet is asked for about once a second, well inside the server's message rate.
  const double retry = std::max(1.0, options_.speed);
  if (!room) {
    if (asked_ && panelShown(w, "Loading")) return;
    if (asked_ && device_ == 0) {
      giveUp("on the menu: the room \"" + roomName + "\" could not be made");
      return;
    }
    if (w.time() < nextTry_) return;
    const std::string panel = device_ == 0 ? "RoomCreatePanel" : "RoomJoinPanel";
    // A room of more than two is asked for by its size on the creation popup.
    const bool sized =
        device_ != 0 || seats == RoomSize::kFewest || tap(w, "RoomSize" + std::to_string(seats));
    asked_ = tap(w, device_ == 0 ? "CreateRoomButton" : "JoinRoomButton") && sized &&
             typeInto(w, panel + "Field", roomName) && tap(w, panel + "Confirm");
    nextTry_ = w.time() + retry;
    return;
  }
  const std::string game = options_.ludo() ? MatchColors::Ludo : MatchColors::Snake;
  if (SceneManagementGame::GameType() != game) {
    giveUp("on the menu: the room \"" + roomName + "\" plays " + SceneManagementGame::GameType() + ", not " +
           game);
    return;
  }
  if (device_ >= 1) {
    if (tookBlue_) return;
    // The own row is the one whose colour control is shown.
    for (const eng::ObjRef& ref : multi->PlayersActive) {
      eng::Object* row = ref.get();
      eng::Object* change = row ? row->child(3) : nullptr;
      if (!change || !change->activeSelf()) continue;
      eng::Object* card = multi->ColorPanel.get();
      // The colour of the device's place: Blue for the second, Yellow, Green for the others.
      eng::Object* blue = card ? card->findChild(MatchColors::All()[static_cast<size_t>(device_)]) : nullptr;
      tookBlue_ = w.input().tap(*change) && blue && w.input().tap(*blue);
      return;
    }
    return;
  }
  // Once every player is in with the colour of his place, the maker gives the seats left to the
  // computer (which takes the colours nobody holds), one tap a frame.
  const auto& colours = options_.ludo() ? DiceAndTurn::colors() : DiceAndTurnSnake::colors();
  const std::vector<std::string> players(MatchColors::All().begin(),
                                         MatchColors::All().begin() + options_.devices);
  if (colours == players && static_cast<int>(ComputerSeats::Of(*room).size()) < options_.computers) {
    tap(w, "AddComputerButton");
    return;
  }
  // The maker starts once every seat's colour is in the turn order; a start refused is tried again.
  const std::vector<std::string> all(MatchColors::All().begin(), MatchColors::All().begin() + seats);
  if (colours == all && w.time() >= nextTry_ && tap(w, "StartMatchButton")) nextTry_ = w.time() + retry;
}

void OnlineDevice::giveUp(const std::string& where) {
  out_.stuck = true;
  out_.where = where;
  ledger_.Abandon();
  phase_ = Phase::Done;
}

std::string OnlineDevice::RoomNameRefusal() const {
  if (!world_) return "the device has not begun";
  for (const char* name : {"RoomCreatePanelField", "RoomJoinPanelField"}) {
    const eng::Object* field = world_->find(name);
    if (!field || !field->input) return std::string("the menu has no field ") + name;
    eng::InputField probe = *field->input;
    probe.text.clear();
    probe.insert(options_.room);
    if (probe.text != options_.room)
      return "\"" + options_.room + "\" does not go into the room-name field as it is (at most " +
             std::to_string(probe.maxLength) + " characters, no control characters)";
  }
  return {};
}

void OnlineDevice::enterBoard() {
  eng::World& w = *world_;
  const bool ludo = options_.ludo();
  out_.colour = MultiPlayer::MineIs();
  board_ = std::make_unique<Board>(w, ludo, options_.verbose, index_, out_.colour,
                                   MatchRunner::MatchSeed(seed_, 2 * device_ + 2));
  board_->start = w.time();
  board_->startFrame = w.frameCount();
  board_->couldRoll = allowDice();
  board_->colours = ludo ? DiceAndTurn::colors() : DiceAndTurnSnake::colors();
  if (options_.server.empty() && phase_ != Phase::Rejoining) ledger_.Note(device_, BoardSnapshot::Take(w, ludo));
  phase_ = Phase::Board;
}

void OnlineDevice::boardFrame() {
  eng::World& w = *world_;
  Board& b = *board_;
  const bool ludo = options_.ludo();
  bool allOver = true;
  for (int d = 0; d < options_.devices; ++d) allOver = allOver && over_[static_cast<size_t>(d)].load();
  if (allOver || ledger_.abandoned()) {
    phase_ = Phase::Done;
    return;
  }
  if (!b.over && w.time() - b.start >= options_.maxGameSeconds) {
    out_.stuck = true;
    out_.where = "on the board";
    ledger_.Abandon();
    phase_ = Phase::Done;
    return;
  }
  if (b.over && w.time() - b.start >= options_.maxGameSeconds + kMenuLimit) {
    phase_ = Phase::Done;
    return;
  }
  w.step(options_.dt, options_.dt + missedWall_);
  missedWall_ = 0;
  if (b.over) return;
  if (Rejoin::Rebuilding()) {
    // The room did not take a record this board played: the board is loaded again and rebuilt from
    // the room's stream, and is compared again once it rests, as after a restart.
    const auto& r = b.observer.rolls();
    for (size_t c = 0; c < 4; ++c) rollsBefore_[c] += r[c];
    boardBefore_ += w.time() - b.start;
    board_.reset();
    rejoinFrames_ = 0;
    ++out_.takenBack;
    phase_ = Phase::Rejoining;
    return;
  }
  b.observer.Frame();
  if (options_.checkRules && out_.broken.empty())
    out_.broken = ludo ? b.ludoRules->Inspect(w) : b.snakeRules->Inspect(w);
  bool canRoll = allowDice();
  // Through the in-process server both boards run in step and are compared at every wait for a roll.
  // Over a real network they are not in step (the second board may come up after the opening roll,
  // and a replayed move ends a few frames after the original), so there each board's rules are
  // checked at every frame and the boards are compared at the end.
  if (canRoll && !b.couldRoll && options_.server.empty()) {
    if (resync_)
      ledger_.Rejoined(device_, BoardSnapshot::Take(w, ludo));
    else
      ledger_.Note(device_, BoardSnapshot::Take(w, ludo));
    resync_ = false;
  }
  const bool mine = TurnCore::OnBoard() && TurnCore::OnBoard()->IsTurnOf == out_.colour;
  const bool mineNow = canRoll && !b.couldRoll && mine;
  b.couldRoll = canRoll;
  if (!out_.broken.empty()) ledger_.Abandon();
  if (matchOver() || !out_.broken.empty()) {
    b.over = true;
    out_.over = true;
    phase_ = Phase::Over;
    over_[static_cast<size_t>(device_)].store(true);
    out_.gameSeconds = boardBefore_ + w.time() - b.start;
    out_.frames = w.frameCount() - b.startFrame;
    out_.places = places(ludo);
    out_.board = BoardSnapshot::Take(w, ludo);
    out_.left = departed(ludo, b.colours);
    ledger_.NoteEnd(device_, out_.board);
    return;
  }
  // A player who goes idle does so as his turn comes, before he taps anything.
  if (options_.idleChance > 0 && idleFrame(mineNow, mine && canRoll)) return;
  if (w.time() >= awayUntil_) b.tapper.Frame();
}

bool OnlineDevice::idleFrame(bool mineNow, bool mine) {
  const double now = world_->time();
  // A wait is timed in the frames the match has run, frozen ones included: a board rebuilt from the
  // room's records runs frames ahead of its own, which add game time nobody waited through.
  if (mine && waitingSince_ >= 0) {
    out_.longestWait = std::max(out_.longestWait, steppedFor_ - waitingSince_);
    waitingSince_ = -1;
  }
  const TurnCore* turn = TurnCore::OnBoard();
  if (turn && turn->IsTurnOf != out_.colour && waitingSince_ < 0) waitingSince_ = steppedFor_;
  if (!mineNow || now < awayUntil_) return false;
  if (!idleRandom_)
    idleRandom_ = std::make_unique<eng::SeededRandom>(MatchRunner::MatchSeed(seed_, 2 * device_ + 9));
  constexpr int kSteps = 1000000;
  if (idleRandom_->range(0, kSteps) >= static_cast<int>(options_.idleChance * kSteps)) return false;
  const double seconds = 10 + idleRandom_->range(0, 51);
  ++out_.idleSpells;
  if (idleRandom_->range(0, 2) == 0) {
    ++out_.frozenSpells;
    frozenSteps_ = static_cast<long>(seconds / options_.dt);
  } else {
    awayUntil_ = now + seconds;
  }
  return true;
}

OnlineDevice::Outcome OnlineDevice::Finish() {
  if (!world_) return out_;
  {
    world_->makeCurrent();
    if (board_) {
      if (!board_->over) {
        out_.gameSeconds = boardBefore_ + world_->time() - board_->start;
        out_.frames = world_->frameCount() - board_->startFrame;
      }
      out_.rolls = board_->observer.rolls();
      for (size_t c = 0; c < 4; ++c) out_.rolls[c] += rollsBefore_[c];
      out_.narration = board_->observer.narration();
    }
    phase_ = Phase::Done;
    over_[static_cast<size_t>(device_)].store(true);
    // The world takes its services, and so its connection, with it.
    board_.reset();
    world_.reset();
    online_ = nullptr;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
  return out_;
}
