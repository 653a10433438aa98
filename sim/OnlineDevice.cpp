#include "sim/OnlineDevice.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "ludo/DiceAndTurn.h"
#include "ludo/MatchInvariants.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/MatchDefaults.h"
#include "online/MultiPlayer.h"
#include "platform/InProcessServices.h"
#include "platform/Object.h"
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
const char* kNames[2] = {"Ann", "Bob"};

// A data folder of the device's own for the run of one match, removed afterwards.
class ScratchFolder {
 public:
  explicit ScratchFolder(uint64_t seed, int device) {
    std::error_code ec;
    path_ = (std::filesystem::temp_directory_path(ec) /
             ("ludo-sim-" + std::to_string(seed) + "-" + std::to_string(device) + "-" +
              std::to_string(reinterpret_cast<uintptr_t>(this))))
                .string();
    std::filesystem::remove_all(path_, ec);  // nothing left over from an earlier run is read
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

bool tap(eng::World& w, const std::string& name) {
  eng::Object* o = w.find(name);
  return o && w.input().tap(*o);
}

bool typeInto(eng::World& w, const std::string& name, const std::string& text) {
  return tap(w, name) && w.input().type(text);
}

bool matchOver() {
  return WinnerList::GetWinner && WinnerList::GetWinner->GameOver;
}

bool allowDice(bool ludo) {
  if (ludo) return DiceAndTurn::turn && DiceAndTurn::turn->allowDice;
  return DiceAndTurnSnake::turn && DiceAndTurnSnake::turn->allowDice;
}

// The colours in finishing order, then those of the turn order that did not finish.
std::vector<std::string> places(bool ludo) {
  std::vector<std::string> out;
  if (WinnerList::GetWinner)
    for (const std::string& area : WinnerList::GetWinner->winners)
      out.push_back(area.substr(0, area.find('A')));
  for (const std::string& color : ludo ? DiceAndTurn::colors : DiceAndTurnSnake::colors)
    if (std::find(out.begin(), out.end(), color) == out.end()) out.push_back(color);
  return out;
}
}  // namespace

OnlineDevice::OnlineDevice(const SimOptions& options, uint64_t index, uint64_t seed, int device,
                           std::unique_ptr<eng::InProcessServices> services, MoveLedger& ledger,
                           std::array<std::atomic<bool>, 2>& over)
    : options_(options),
      index_(index),
      seed_(seed),
      device_(device),
      services_(std::move(services)),
      ledger_(ledger),
      over_(over) {}

OnlineDevice::~OnlineDevice() = default;

OnlineDevice::Outcome OnlineDevice::Play() {
  Outcome out;
  const bool ludo = options_.ludo();
  const std::string board = ludo ? MatchColors::LudoScene : MatchColors::SnakeScene;
  MatchDefaults::Restore();
  ScratchFolder folder(seed_, device_);
  {
    eng::World w(folder.path(),
                 std::make_unique<eng::SeededRandom>(MatchRunner::MatchSeed(seed_, 2 * device_ + 1)));
    eng::InProcessServices& online = *services_;
    w.setServices(std::move(services_));
    Scenes::RegisterAll(w);
    w.loadSceneNow(MatchColors::MenuScene);

    // The menu, tap by tap (each tap is tried again at the next frame until it takes, as the
    // screens slide): the game, online play, name and avatar once connected, then the search; the
    // lobby starts the match by itself.
    const std::vector<std::string> taps = {"ChangeGameButton", ludo ? MatchColors::Ludo : MatchColors::Snake,
                                           "ChangeGameButton", "OnlineButton"};
    size_t next = 0;
    bool named = false, searching = false;
    double namedAt = 0;
    while ((w.activeScene() != board || w.transition().busy()) && !ledger_.abandoned()) {
      if (w.time() > kMenuLimit) {
        out.stuck = true;
        out.where = "on the menu";
        ledger_.Abandon();
        break;
      }
      w.step(options_.dt);
      MultiPlayer* multi = MultiPlayer::multiPlayer.get();
      if (next < taps.size()) {
        if (tap(w, taps[next])) ++next;
      } else if (!named) {
        named = multi && multi->Connected && typeInto(w, "OnlineNameField", kNames[device_]) &&
                tap(w, "OnlineAvatar" + std::to_string(device_ + 1)) && tap(w, "OnlineNameConfirm");
        namedAt = w.time();
      } else if (!searching && (device_ == 0 || w.time() >= namedAt + secondSearchWait(options_.delay))) {
        searching = tap(w, "AutoSearchButton");
      }
    }

    // The board.
    if (!out.stuck) {
      out.colour = MultiPlayer::MineIs;
      double start = w.time();
      uint64_t startFrame = w.frameCount();
      MatchObserver observer(w, ludo, options_.verbose, "match " + std::to_string(index_));
      std::optional<MatchInvariants> ludoRules;
      std::optional<SnakesInvariants> snakeRules;
      if (ludo)
        ludoRules.emplace();
      else
        snakeRules.emplace();
      AutoTapper tapper(w, ludo, out.colour, MatchRunner::MatchSeed(seed_, 2 * device_ + 2));
      bool couldRoll = allowDice(ludo);
      ledger_.Note(device_, BoardSnapshot::Take(w, ludo));
      bool over = false;
      while ((!over_[0].load() || !over_[1].load()) && !ledger_.abandoned()) {
        if (!over && w.time() - start >= options_.maxGameSeconds) {
          out.stuck = true;
          out.where = "on the board";
          ledger_.Abandon();
          break;
        }
        if (over && w.time() - start >= options_.maxGameSeconds + kMenuLimit) break;
        w.step(options_.dt);
        if (over) continue;
        observer.Frame();
        if (options_.checkRules && out.broken.empty())
          out.broken = ludo ? ludoRules->Inspect(w) : snakeRules->Inspect(w);
        bool canRoll = allowDice(ludo);
        if (canRoll && !couldRoll) ledger_.Note(device_, BoardSnapshot::Take(w, ludo));
        couldRoll = canRoll;
        if (!out.broken.empty()) ledger_.Abandon();
        if (matchOver() || !out.broken.empty()) {
          over = true;
          over_[static_cast<size_t>(device_)].store(true);
          out.gameSeconds = w.time() - start;
          out.frames = w.frameCount() - startFrame;
          out.places = places(ludo);
          ledger_.NoteEnd(device_, BoardSnapshot::Take(w, ludo));
          continue;
        }
        tapper.Frame();
      }
      if (!over) {
        out.gameSeconds = w.time() - start;
        out.frames = w.frameCount() - startFrame;
      }
      out.rolls = observer.rolls();
      out.narration = observer.narration();
    }
    over_[static_cast<size_t>(device_)].store(true);
    // Off the hub before the world goes, so the other device never waits for this one.
    online.detach();
  }
  MatchDefaults::Restore();
  return out;
}
