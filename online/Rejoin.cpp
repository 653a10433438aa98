#include "online/Rejoin.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "match/TurnCore.h"
#include "menu/MenuScreenHandle.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/WinnerList.h"
#include "online/ComputerSeats.h"
#include "online/MultiPlayer.h"
#include "online/Rematch.h"
#include "online/TakeBack.h"
#include "online/Replica.h"
#include "online/ReplicaSnake.h"
#include "online/RoomSize.h"
#include "online/TurnRecord.h"
#include "platform/DataFolder.h"
#include "platform/Object.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"

namespace {
// The first word of the file's line: the form of what follows ("match1", of an older game, has no
// rematch count).
const char* const kForm = "match2";
const char* const kFormWithoutRematches = "match1";

bool OnBoardScene(const eng::World& w) {
  return w.activeScene() == MatchColors::LudoScene || w.activeScene() == MatchColors::SnakeScene;
}

eng::RoomService* RoomsOf(eng::World& w) {
  eng::OnlineServices* services = w.services();
  return services ? &services->rooms() : nullptr;
}

bool MatchOver() {
  WinnerList* results = WinnerList::GetWinner().get();
  return results && results->GameOver;
}

TurnReplay* BoardReplay(eng::World& w) {
  if (w.activeScene() == MatchColors::LudoScene) return Replica::replica().get();
  if (w.activeScene() == MatchColors::SnakeScene) return ReplicaSnake::replica().get();
  return nullptr;
}
}  // namespace

Rejoin* Rejoin::Of(eng::World&) {
  MultiPlayer* multi = MultiPlayer::multiPlayer().get();
  return multi ? multi->object().getComponent<Rejoin>() : nullptr;
}

Rejoin& Rejoin::On(eng::Object& multi) {
  if (Rejoin* there = multi.getComponent<Rejoin>()) return *there;
  return multi.addComponent<Rejoin>();
}

bool Rejoin::Rebuilding() {
  return MatchContext::Current().multiPlayer.rebuilding;
}

namespace {
std::string PathIn(const eng::World& w) {
  const std::string& folder = w.dataFolder();
  return folder.empty() ? std::string() : folder + "/" + Rejoin::kFileName;
}
}  // namespace

std::string Rejoin::Path() const {
  return PathIn(world());
}

bool Rejoin::Pending(eng::World& w) {
  return w.services() && Read(PathIn(w)).has_value();
}

std::string Rejoin::Line(const Saved& saved) {
  // The room's name goes last: it is the one field that may hold spaces.
  return std::string(kForm) + " " + saved.token + " " + std::to_string(saved.rid) + " " +
         std::to_string(saved.actor) + " " + saved.game + " " + std::to_string(saved.rematches) + " " + saved.room;
}

std::optional<Rejoin::Saved> Rejoin::Read(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::optional<std::string> line = eng::DataFolder::readFirstLine(path);
  if (!line) return std::nullopt;
  std::istringstream in(*line);
  std::string form;
  Saved saved;
  if (!(in >> form >> saved.token >> saved.rid >> saved.actor >> saved.game)) return std::nullopt;
  if (form != kForm && form != kFormWithoutRematches) return std::nullopt;
  if (form == kForm && (!(in >> saved.rematches) || saved.rematches < 0)) return std::nullopt;
  if (saved.game != MatchColors::Ludo && saved.game != MatchColors::Snake) return std::nullopt;
  if (!std::all_of(saved.token.begin(), saved.token.end(), [](char c) { return std::isalnum(uint8_t(c)); }))
    return std::nullopt;
  std::getline(in >> std::ws, saved.room);
  return saved;
}

bool Rejoin::TryAtStart() {
  eng::World& w = world();
  std::optional<Saved> saved = Read(Path());
  eng::OnlineServices* services = w.services();
  if (!saved || !services || state_ != State::Idle) return false;
  if (services->rooms().isConnected()) return false;
  w.log().write("Rejoining the match in the room \"" + saved->room + "\"");
  state_ = State::Asking;
  savedToken_ = saved->token;
  savedRematches_ = saved->rematches;
  services->rooms().rejoin(services->settings(), saved->token);
  return true;
}

void Rejoin::Rejoined(const std::vector<eng::StreamTick>& ticks) {
  eng::World& w = world();
  // On a board in live play the room's stream comes back only when this device asked for it, having
  // played a record the room never relayed: the board is rebuilt from the room's order.
  const bool takenBack = (state_ == State::Live || state_ == State::Idle) && OnBoardScene(w);
  TakeBack::Answered(w);
  ticks_.clear();
  next_ = 0;
  replayed_ = 0;
  for (const eng::StreamTick& t : ticks) {
    if (t.left) ticks_.push_back({t.actor, std::string(), t.left, false});
    if (!t.values.empty())
      if (const auto* record = std::get_if<std::string>(&t.values[0]))
        ticks_.push_back({t.actor, *record, std::nullopt, false});
  }
  kept_ = ticks_.size();
  w.log().write("Rejoined the match: " + std::to_string(ticks_.size()) + " records to replay");
  state_ = State::Loading;
  // The match is the room's rematch it was: the presses on its result panel ask for the same next one
  // as the other players' do.
  if (MultiPlayer* multi = MultiPlayer::multiPlayer().get()) multi->Rematches = savedRematches_;
  // From here on the records of the live match wait behind the kept ones.
  MatchContext::Current().multiPlayer.rebuilding = true;
  MultiPlayer* multi = MultiPlayer::multiPlayer().get();
  if (!takenBack || !multi) return;
  // What this device sends next must not be the record nobody saw: it starts from its last one the
  // room relayed, which the room does not relay again.
  eng::RoomService* rooms = RoomsOf(w);
  const int me = rooms ? rooms->localActor() : 0;
  for (auto t = ticks_.rbegin(); t != ticks_.rend(); ++t)
    if (t->actor == me) {
      multi->DataToBeSent = t->record;
      break;
    }
  w.log().write("The board is loaded again to be rebuilt from the room's records");
  state_ = State::NextMatch;
  Rematch::StartNextMatch(*multi);
}

bool Rejoin::Disconnected(const std::string& cause) {
  if (state_ != State::Asking) return false;
  state_ = State::Idle;
  eng::World& w = world();
  w.log().write("The match could not be rejoined: " + cause);
  Forget();
  if (MenuScreenHandle* menu = MenuScreenHandle::menuScreen().get())
    menu->ShowAlert("The match could not be rejoined: it is over");
  return true;
}

void Rejoin::Later(int actor, const std::string& record) {
  ticks_.push_back({actor, record, std::nullopt, false});
}

bool Rejoin::LeavesLater(eng::World& w, int actor) {
  if (!Rebuilding()) return false;
  const Rejoin* rejoin = Of(w);
  eng::RoomService* rooms = RoomsOf(w);
  const eng::RoomState* room = rooms ? rooms->room() : nullptr;
  // A room of two ends its match when one leaves, at once.
  if (!rejoin || !room || RoomSize::Of(*room) <= 2) return false;
  bool kept = false;
  for (const Tick& t : rejoin->ticks_) {
    if (!t.left || t.actor != actor) continue;
    if (!t.passed) return true;
    kept = true;
  }
  // One who left while the board is rebuilt (no kept departure of his) goes once the kept records
  // are played: the match went on without him only from then on.
  return !kept && rejoin->next_ < rejoin->kept_;
}

void Rejoin::AddLeaversAhead(eng::World& w, std::vector<eng::RoomPlayer>& players) {
  const Rejoin* rejoin = Of(w);
  eng::RoomService* rooms = RoomsOf(w);
  const eng::RoomState* room = rooms ? rooms->room() : nullptr;
  // A room of two ends its match when one leaves: nobody comes back to it.
  if (!Rebuilding() || !rejoin || !room || RoomSize::Of(*room) <= 2) return;
  for (size_t i = rejoin->next_; i < rejoin->ticks_.size(); ++i) {
    const Tick& t = rejoin->ticks_[i];
    if (!t.left || t.passed) continue;
    auto same = [&t](const eng::RoomPlayer& p) { return p.actor == t.actor; };
    if (std::none_of(players.begin(), players.end(), same)) players.push_back(*t.left);
  }
  std::stable_sort(players.begin(), players.end(),
                   [](const eng::RoomPlayer& a, const eng::RoomPlayer& b) { return a.actor < b.actor; });
}

void Rejoin::Forget() {
  const std::string path = Path();
  if (!path.empty() && eng::DataFolder::exists(path)) eng::DataFolder::writeLine(path, "");
  savedToken_.clear();
  lookedAt_.reset();
}

void Rejoin::Away(int actor, double grace) {
  Back(actor);
  away_.emplace_back(actor, world().time() + grace);
}

void Rejoin::Back(int actor) {
  std::erase_if(away_, [actor](const auto& a) { return a.first == actor; });
}

std::optional<double> Rejoin::AwayLeft(int actor) const {
  for (const auto& [who, until] : away_)
    if (who == actor) return std::max(0.0, until - world().time());
  return std::nullopt;
}

std::string Rejoin::ReconnectingNote(double left) {
  return "reconnecting " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
}

void Rejoin::ShowAway() {
  eng::World& w = world();
  if (away_.empty() && shownAway_.empty()) return;
  eng::RoomService* rooms = RoomsOf(w);
  const eng::RoomState* room = rooms ? rooms->room() : nullptr;
  if (!room) return;
  std::vector<int> shown;
  for (const eng::RoomPlayer& p : room->players) {
    const std::optional<double> left = AwayLeft(p.actor);
    const bool wasShown = std::find(shownAway_.begin(), shownAway_.end(), p.actor) != shownAway_.end();
    if (!left && !wasShown) continue;
    const std::string colour = MultiPlayer::ColourAtStart(p.actor);
    eng::Object* note = w.find(colour + "AwayNote");
    eng::Object* text = w.find(colour + "AwayNoteText");
    if (!note || !text || !text->text) continue;
    if (left) {
      const std::string says = ReconnectingNote(*left);
      if (text->text->text != says) text->text->text = says;
      shown.push_back(p.actor);
    }
    if (note->activeSelf() != left.has_value()) note->setActive(left.has_value());
  }
  shownAway_ = std::move(shown);
}

void Rejoin::Update() {
  eng::World& w = world();
  // The board is asked for once no fade runs (a fade ignores the request), as often as it takes.
  if (state_ == State::Loading && !OnBoardScene(w) && !w.transition().busy())
    if (MultiPlayer* multi = MultiPlayer::multiPlayer().get()) multi->RejoinMatch();
  const bool onBoard = OnBoardScene(w);
  if (state_ == State::NextMatch || state_ == State::Loading) {
    // A rematch's board is up once the fade that loads it is over.
    const bool boardUp = onBoard && TurnCore::OnBoard() && BoardReplay(w);
    if (state_ == State::NextMatch && boardUp && !w.transition().busy()) state_ = State::Loading;
    if (state_ == State::Loading && boardUp) {
      state_ = State::Rebuilding;
      lastFed_ = w.time();
      w.hurry(kAheadSeconds);
    }
  }
  if (state_ == State::Rebuilding) Feed();
  if (!onBoard) return;
  if (state_ == State::Live || state_ == State::Idle) KeepToken();
  ShowAway();
}

void Rejoin::OnDestroy() {
  if (state_ == State::Rebuilding || state_ == State::Loading || state_ == State::NextMatch) Finish();
}

void Rejoin::KeepToken() {
  eng::World& w = world();
  eng::RoomService* rooms = RoomsOf(w);
  if (!rooms) return;
  // The multiplayer controller shares this object, and goes with it.
  if (!multi_) multi_ = object().getComponent<MultiPlayer>();
  const int rematches = multi_ ? multi_->Rematches : 0;
  // The token is looked at only when it may have changed, or the match's number did.
  const uint64_t turns = rooms->resumeTokenTurns();
  if (lookedAt_ && *lookedAt_ == turns && rematches == savedRematches_) return;
  const eng::RoomState* room = rooms->room();
  if (!room || !MultiPlayer::IsMultiplayer()) return;
  const std::string& token = rooms->resumeToken();
  if (token.empty() || (token == savedToken_ && rematches == savedRematches_)) {
    lookedAt_ = turns;
    return;
  }
  Saved saved;
  saved.token = token;
  saved.rematches = rematches;
  saved.actor = rooms->localActor();
  saved.game = w.activeScene() == MatchColors::LudoScene ? MatchColors::Ludo : MatchColors::Snake;
  saved.room = room->name;
  // A file that cannot be written is tried again when the token next changes.
  lookedAt_ = turns;
  const std::string path = Path();
  if (path.empty() || !eng::DataFolder::writeLine(path, Line(saved))) return;
  savedToken_ = token;
  savedRematches_ = rematches;
  if (state_ == State::Idle) state_ = State::Live;
}

void Rejoin::Feed() {
  eng::World& w = world();
  TurnCore* turn = TurnCore::OnBoard();
  TurnReplay* replay = BoardReplay(w);
  if (!turn || !replay) return Finish();
  // Those who left the room after the match's result are no part of the next one.
  while (next_ < ticks_.size() && MatchOver() && ticks_[next_].left && Depart(ticks_[next_], *turn, *replay))
    ++next_;
  if (next_ < ticks_.size() && MatchOver()) return StartNextMatch();
  while (next_ < ticks_.size() && !MatchOver() && Play(ticks_[next_], *turn, *replay)) {
    ++next_;
    lastFed_ = w.time();
  }
  // The past is played ahead of the screen; from its last record on the match plays at its own pace,
  // so that this board never runs ahead of the device that is still playing that move out.
  if (next_ >= kept_ && w.hurrying()) w.hurry(0);
  if (next_ < ticks_.size()) return;
  // Every record is handed over: the rebuild ends once the board is ready for the next roll, or
  // (a move that waits for a choice still to come live) after a while.
  const bool ready = !replay->Waiting() && turn->allowDice && replay->DiceDone;
  if (ready || w.time() - lastFed_ >= kSettleSeconds) return Finish();
  // The last record is this player's own roll, made before the restart and not used yet: the choice
  // is his, and no record of it is to come.
  DiceAndTurn* ludo = DiceAndTurn::turn().get();
  const bool ownRoll = ludo && ludo == turn && ludo->IsTurnOf == MultiPlayer::MineIs() && ludo->AllowedSelection &&
                       !ludo->AllowMove && !ludo->Shaking() && !replay->Waiting() && !replay->DiceDone &&
                       replay->GhutiDone;
  if (!ownRoll) return;
  Finish();
  ludo->HandRollToPlayer();
}

bool Rejoin::Depart(Tick& tick, TurnCore& turn, TurnReplay& replay) {
  eng::World& w = world();
  if (replay.Waiting()) return false;
  // The leaver on turn: his turn passes once the board waits for him, as it did on every other board.
  const bool onTurn = MultiPlayer::ColourAtStart(tick.actor) == turn.IsTurnOf;
  if (onTurn && !MatchOver() && !turn.WaitsForPlayer() && w.time() - lastFed_ < kSettleSeconds) return false;
  tick.passed = true;
  w.log().write("Kept departure reached: player " + std::to_string(tick.actor) + " left the room here");
  if (MultiPlayer* multi = MultiPlayer::multiPlayer().get()) multi->TakeOutLeavers();
  return true;
}

bool Rejoin::Play(Tick& tick, TurnCore& turn, TurnReplay& replay) {
  eng::World& w = world();
  if (tick.left) return Depart(tick, turn, replay);
  const bool ludo = w.activeScene() == MatchColors::LudoScene;
  TurnRecord::Reading reading = TurnRecord::Read(tick.record, ludo);
  if (!reading.roll && !reading.ghuti) return true;
  // A roll waits until the board is ready for one, so that it is checked against the colour then on
  // turn, as it was on the device that made it; a choice waits for its roll to be taken.
  if (replay.Waiting()) return false;
  if (reading.roll && (!turn.allowDice || !replay.DiceDone)) return false;
  // The roll of the player after one who left passes the leaver's turn first, as on the live board.
  if (reading.roll)
    if (MultiPlayer* multi = MultiPlayer::multiPlayer().get()) multi->PassTurnOfDeparted();
  // As on the live board: a record comes from the player on turn, from whichever device played a
  // turn by the clock, or, on a computer seat's turn, from the device that hosted the seats then.
  const std::string colour = MultiPlayer::ColourAtStart(tick.actor);
  const std::vector<std::string>& computers = ComputerSeats::InMatch();
  const bool computerTurn = std::find(computers.begin(), computers.end(), turn.IsTurnOf) != computers.end();
  if (!reading.clockPlayed && !computerTurn && (colour.empty() || colour != turn.IsTurnOf)) {
    w.log().write("Kept record dropped: it comes from player " + std::to_string(tick.actor) + " and " +
                  turn.IsTurnOf + " is on turn");
    return true;
  }
  ++replayed_;
  if (reading.roll) replay.DiceCheck(*reading.roll, reading.clockPlayed);
  if (!ludo || !reading.ghuti) return true;
  auto* replica = static_cast<Replica*>(&replay);
  if (eng::Object* ghuti = w.find(*reading.ghuti))
    replica->GhutiSelected(*ghuti, reading.moveLength, reading.clockPlayed);
  else
    w.log().write("Kept record dropped: no ghuti is named \"" + *reading.ghuti + "\"");
  return true;
}

void Rejoin::StartNextMatch() {
  MultiPlayer* multi = MultiPlayer::multiPlayer().get();
  if (!multi) return Finish();
  ticks_.erase(ticks_.begin(), ticks_.begin() + static_cast<std::ptrdiff_t>(next_));
  kept_ -= std::min(kept_, next_);
  next_ = 0;
  state_ = State::NextMatch;
  world().log().write("The rebuilt match is over and the room played on: the next match is rebuilt");
  Rematch::StartNextMatch(*multi);
}

void Rejoin::Finish() {
  eng::World& w = world();
  w.hurry(0);
  MatchContext::Current().multiPlayer.rebuilding = false;
  state_ = State::Live;
  savedToken_.clear();
  lookedAt_.reset();
  w.log().write("The board is rebuilt: " + std::to_string(replayed_) + " records replayed; play goes on live");
}
