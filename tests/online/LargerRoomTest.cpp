#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "match/TurnCore.h"
#include "online/ComputerSeats.h"
#include "online/MultiPlayer.h"
#include "platform/OnlineServices.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/support/OnlineDevices.h"
#include "tests/support/OnlinePlayer.h"

// Rooms of three and four players: whole matches played by taps on every device (and by the
// computer player for computer seats), the boards compared every time a roll may be made again,
// departures in every place of the turn order, the chat on every sender's own panel, and the
// results with every place.

namespace {

using D = OnlineDevices::Device;
using P = OnlinePlayer;
using Services = OnlineDevices::Services;

const char* const kNames[] = {"Ace", "Bo", "Cy", "Di"};

D Dev(int d) {
  return static_cast<D>(d);
}

// A small generator of our own for the taps, so that a seed plays the same match everywhere.
class Draws {
 public:
  explicit Draws(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  int below(int n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<int>(state_ % static_cast<uint64_t>(n));
  }

 private:
  uint64_t state_;
};

// What a match is asked to be.
struct Setup {
  std::string name;
  std::string game = MatchColors::Ludo;
  int players = 4;    // devices, each a player; device 0 makes the room
  int computers = 0;  // computer seats the maker adds
  Services services = Services::InProcess;
  int leaver = -1;          // the device that leaves mid-match, or none
  bool onComputer = false;  // he leaves while a computer seat's roll shakes (else on his own turn)
  int leaveAfter = 12;      // ... once this many boards have been seen
  bool midMove = false;     // he leaves while his own move walks (the others may still replay it)
  double delay = 0;         // seconds the in-process server holds back what it delivers
  int freezer = -1;  // the device that stops its frames on its own turn (once leaveAfter boards were seen)
  int lagger = -1;   // the device that stops its frames for a moment as each roll two turns before his begins
};

void PrintTo(const Setup& s, std::ostream* out) {
  *out << s.name;
}

bool ResultsUp() {
  WinnerList* w = WinnerList::GetWinner().get();
  return w && w->GameOver;
}

// Every ghuti's cell, the colour on turn, the roll held and the blocked colours.
std::string Snapshot(Harness& h) {
  std::ostringstream out;
  for (const std::string& colour : MatchColors::All())
    for (eng::Object* g : h.world().findAllWithTag(colour)) {
      const HoldingDatas* d = g->getComponent<HoldingDatas>();
      const eng::Object* cell = d ? d->CurrentCell.get() : nullptr;
      out << g->name() << '@' << (cell ? cell->name() : "-") << ' ';
    }
  const TurnCore* turn = TurnCore::OnBoard();
  // The colours blocked are left out: each board blocks a leaver's colour at its own next lobby pass.
  out << "turn " << turn->IsTurnOf << " roll " << turn->DestValue;
  return out.str();
}

// The texts of the result rows, in order.
std::vector<std::string> ResultRows() {
  std::vector<std::string> texts;
  WinnerList* w = WinnerList::GetWinner().get();
  for (eng::Object* row : w->SpawnPanel->children()) texts.push_back(row->child(1)->text->text);
  return texts;
}

// One device as the match watches it.
struct Watch {
  std::vector<std::string> boards;  // the board as each roll began, and at the end
  bool couldRoll = false;
  bool gone = false;  // its player left the match
  bool over = false;
  bool said = false;                   // its player greeted the others on the chat
  std::set<std::string> bubbles;       // "Colour: text" each bubble has shown
  std::map<std::string, int> rolls;    // rolls seen here per colour
  std::vector<std::string> rollsLate;  // rolls of a departed colour after this board blocked it
};

class LargerRoomMatch {
 public:
  explicit LargerRoomMatch(const Setup& s)
      : s_(s), devices_(s.players, Settings(s), s.services), draws_(7), watch_(s.players) {
    devices_.setFrameTime(0.05);
  }

  static net::InProcessServer::Settings Settings(const Setup& s) {
    net::InProcessServer::Settings settings = OnlineServers::InProcessSettings();
    settings.delay = s.delay;
    return settings;
  }

  // The colours in turn order: the players by arrival, then the computer seats.
  std::vector<std::string> Order() const {
    const int seats = s_.players + s_.computers;
    return std::vector<std::string>(MatchColors::All().begin(), MatchColors::All().begin() + seats);
  }

  // Everyone opens online play; device 0 makes the room "den" for all seats, the others join and
  // each takes the colour of his place; the maker adds the computer seats and starts.
  void Meet() {
    const int seats = s_.players + s_.computers;
    for (int d = 0; d < s_.players; ++d)
      devices_.on(Dev(d), [](Harness& h) { ASSERT_TRUE(P::OpenOnline(h)); });
    for (int d = 0; d < s_.players; ++d) {
      ASSERT_TRUE(devices_.runUntil(
          Dev(d), [](Harness&) { return P::Multi().Connected; }, 3));
      devices_.on(Dev(d), [d](Harness& h) { ASSERT_TRUE(P::ConfirmName(h, kNames[d], d + 1)); });
    }
    devices_.on(D::A, [seats](Harness& h) {
      ASSERT_TRUE(h.tap("CreateRoomButton") && h.tap("RoomSize" + std::to_string(seats)) &&
                  h.type("RoomCreatePanelField", "den") && h.tap("RoomCreatePanelConfirm"));
    });
    ASSERT_TRUE(devices_.runUntil(
        D::A, [](Harness& h) { return P::Shown(h, "Lobby"); }, 3));
    if (s_.game == MatchColors::Snake)
      devices_.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("SnakeRadio")); });
    for (int d = 1; d < s_.players; ++d) {
      devices_.on(Dev(d), [](Harness& h) { ASSERT_TRUE(P::JoinRoom(h, "den")); });
      ASSERT_TRUE(devices_.runUntil(
          Dev(d), [d](Harness&) { return static_cast<int>(P::RowNames().size()) == d + 1; }, 3));
      const std::string colour = MatchColors::All()[static_cast<size_t>(d)];
      devices_.on(Dev(d), [&colour](Harness& h) { ASSERT_TRUE(P::PickColour(h, colour)); });
      devices_.seconds(0.5);
    }
    for (int c = 0; c < s_.computers; ++c) {
      devices_.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("AddComputerButton")); });
      devices_.seconds(0.3);
    }
    const std::vector<std::string> order = Order();
    const std::string game = s_.game;
    for (int d = 0; d < s_.players; ++d)
      ASSERT_TRUE(devices_.runUntil(
          Dev(d),
          [&](Harness&) {
            const auto& colours =
                game == MatchColors::Ludo ? DiceAndTurn::colors() : DiceAndTurnSnake::colors();
            return SceneManagementGame::GameType() == game && colours == order;
          },
          4))
          << "device " << d << " sees every seat's colour in turn order";
    devices_.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("StartMatchButton")); });
    const std::string scene = game == MatchColors::Ludo ? MatchColors::LudoScene : MatchColors::SnakeScene;
    for (int d = 0; d < s_.players; ++d)
      ASSERT_TRUE(devices_.runUntil(
          Dev(d),
          [&scene](Harness& h) {
            return h.world().activeScene() == scene && !h.world().transition().busy() && TurnCore::OnBoard();
          },
          4))
          << "device " << d << " shows the board";
  }

  // Plays the match to its end on every device still in it; false after a failed check.
  bool Play() {
    Meet();
    if (::testing::Test::HasFatalFailure()) return false;
    for (int d = 0; d < s_.players; ++d)
      devices_.on(Dev(d), [&](Harness& h) {
        EXPECT_EQ(MultiPlayer::MineIs(), MatchColors::All()[static_cast<size_t>(d)]);
        EXPECT_EQ(TurnCore::OnBoard()->TurnColors(), Order());
        watch_[static_cast<size_t>(d)].boards.push_back(Snapshot(h));
      });
    double t = 0;
    while (!AllOver()) {
      if (s_.freezer >= 0) Freeze(t);
      if (s_.lagger >= 0) Lag(t);
      devices_.frames(1);
      t += devices_.frameTime();
      for (int d = 0; d < s_.players; ++d) {
        Watch& w = watch_[static_cast<size_t>(d)];
        if (w.gone || w.over || (d == s_.freezer && frozenSince_ >= 0) || (d == s_.lagger && lagSince_ >= 0))
          continue;
        devices_.on(Dev(d), [&](Harness& h) { Step(d, w, h); });
      }
      if (!Compare()) return false;
      if (t > kMostSeconds) {
        ADD_FAILURE() << "no result after " << kMostSeconds << " s of game time; device 0 saw "
                      << watch_[0].boards.size() << " boards, the last " << watch_[0].boards.back();
        return false;
      }
    }
    return Check();
  }

 private:
  static constexpr double kMostSeconds = 6000;
  // Seconds the freezing device runs no frames: longer than the turn clock and its margin.
  static constexpr double kFrozenSeconds = 50;
  // Seconds the lagging device runs no frames: longer than a roll and its walk, far shorter than
  // the turn clock.
  static constexpr double kLagSeconds = 3;

  // The freezing device stops on its own turn, before its roll, and steps again kFrozenSeconds
  // later; meanwhile and a little after, notes which devices took his turn over.
  void Freeze(double t) {
    const D dev = Dev(s_.freezer);
    if (!frozeAt_) {
      const bool due = devices_.on(dev, [&](Harness&) {
        const TurnCore* turn = TurnCore::OnBoard();
        return static_cast<int>(watch_[static_cast<size_t>(s_.freezer)].boards.size()) >= s_.leaveAfter &&
               turn->IsTurnOf == MultiPlayer::MineIs() && turn->allowDice && !turn->Shaking();
      });
      if (!due) return;
      frozenColour_ = devices_.on(dev, [](Harness&) { return MultiPlayer::MineIs(); });
      devices_.setStepping(dev, false);
      frozeAt_ = true;
      frozenSince_ = t;
      return;
    }
    if (frozenSince_ >= 0 && t - frozenSince_ >= kFrozenSeconds) {
      devices_.setStepping(dev, true);
      frozenSince_ = -1;
      wokeAt_ = t;
    }
    if (wokeAt_ >= 0 && t - wokeAt_ > 10) return;
    for (int d = 0; d < s_.players; ++d)
      if (devices_.on(Dev(d), [&](Harness& h) {
            return h.logged("Nothing came from " + frozenColour_ + ": the turn clock plays that turn here");
          }))
        takers_.insert(d);
  }

  // The lagging device stops its frames as a roll of the colour two turns before his own begins on
  // his board, and steps again kLagSeconds later: the choice of that roll and the next player's
  // roll, made on the boards that kept up, then wait here together.
  void Lag(double t) {
    const D dev = Dev(s_.lagger);
    if (lagSince_ >= 0) {
      if (t - lagSince_ < kLagSeconds) return;
      devices_.setStepping(dev, true);
      lagSince_ = -1;
      return;
    }
    const std::vector<std::string> order = Order();
    const std::string& before = order[(static_cast<size_t>(s_.lagger) + order.size() - 2) % order.size()];
    const uint64_t shake = devices_.on(dev, [&](Harness&) {
      const TurnCore* turn = TurnCore::OnBoard();
      return turn->Shaking() && turn->IsTurnOf == before ? turn->crt.id() : 0;
    });
    if (!shake || shake == lagShake_) return;
    lagShake_ = shake;
    devices_.setStepping(dev, false);
    lagSince_ = t;
    ++lags_;
  }

  bool AllOver() const {
    return std::all_of(watch_.begin(), watch_.end(), [](const Watch& w) { return w.gone || w.over; });
  }

  // Sends text from the chat control of h's own panel.
  static void Say(Harness& h, const std::string& colour, const std::string& text) {
    ASSERT_TRUE(h.tap(colour + "Chat")) << "the chat control of " << colour << "'s own panel";
    ASSERT_TRUE(h.type("ChatInput", text));
    ASSERT_TRUE(h.tap("SendButton"));
  }

  // One device after a frame: what it shows, and what its player does.
  void Step(int d, Watch& w, Harness& h) {
    const TurnCore& turn = *TurnCore::OnBoard();
    if (!w.said && h.logged("Chat: joined")) {
      w.said = true;
      Say(h, MultiPlayer::MineIs(), std::string("hi from ") + kNames[d]);
    }
    for (const std::string& colour : MatchColors::All())
      if (eng::Object* bubble = h.find(colour + "Bubble"); bubble && bubble->activeSelf())
        w.bubbles.insert(colour + ": " + h.find(colour + "BubbleText")->text->text);
    // A board is noted as each roll begins: every board must have come to the same board then. (Where
    // a roll may be made again is not a fair moment: a board may pass a leaver's turn in that very
    // frame, another a lobby pass later.)
    if (!turn.allowDice && w.couldRoll) {
      w.boards.push_back(Snapshot(h));
      ++w.rolls[turn.IsTurnOf];
      const std::vector<std::string>& blocked = turn.TurnBlocked();
      if (!leftColour_.empty() && turn.IsTurnOf == leftColour_ &&
          std::find(blocked.begin(), blocked.end(), leftColour_) != blocked.end())
        w.rollsLate.push_back(turn.IsTurnOf);
    }
    w.couldRoll = turn.allowDice;
    if (ResultsUp()) {
      w.over = true;
      w.boards.push_back(Snapshot(h));
      return;
    }
    if (d == s_.leaver && static_cast<int>(w.boards.size()) >= s_.leaveAfter && Leaves(turn)) {
      leftColour_ = MultiPlayer::MineIs();
      MultiPlayer::multiPlayer()->LeaveRoomMenu();
      // The roll shaking here may never have gone out: the others may roll it anew.
      if (turn.Shaking()) w.boards.pop_back();
      w.gone = true;
      return;
    }
    if (h.find("cahcha")->activeInHierarchy()) {
      ASSERT_TRUE(h.tap("Dice"));
      return;
    }
    const DiceAndTurn* ludo = DiceAndTurn::turn().get();
    if (!ludo || ludo->IsTurnOf != MultiPlayer::MineIs() || !ludo->AllowedSelection || ludo->AllowMove)
      return;
    std::vector<int> order{1, 2, 3, 4};
    for (size_t i = order.size() - 1; i > 0; --i)
      std::swap(order[i], order[static_cast<size_t>(draws_.below(static_cast<int>(i) + 1))]);
    for (int k : order)
      if (h.tap(ludo->IsTurnOf + std::to_string(k)) && !DiceAndTurn::turn()->AllowedSelection) return;
  }

  // The moment the leaver goes: on his own turn as his roll is asked for, or while a computer
  // seat's roll shakes.
  bool Leaves(const TurnCore& turn) const {
    if (s_.onComputer) return ComputerSeats::PlayedHere(turn.IsTurnOf) && turn.Shaking();
    if (s_.midMove) {
      const DiceAndTurn* ludo = DiceAndTurn::turn().get();
      return ludo && ludo->IsTurnOf == MultiPlayer::MineIs() &&
             (ludo->_Global.running() || ludo->stopTimer.running());
    }
    return turn.IsTurnOf == MultiPlayer::MineIs() && turn.allowDice;
  }

  // The boards of the devices still in the match agree move by move; the one who left agrees up to
  // his departure.
  bool Compare() {
    size_t longest = 0;
    for (const Watch& w : watch_) longest = std::max(longest, w.boards.size());
    for (; compared_ < longest; ++compared_) {
      const std::string* first = nullptr;
      bool waiting = false;
      for (int d = 0; d < s_.players; ++d) {
        const Watch& w = watch_[static_cast<size_t>(d)];
        if (compared_ >= w.boards.size()) {
          if (!w.gone) waiting = true;
          continue;
        }
        if (!first) first = &w.boards[compared_];
        EXPECT_EQ(w.boards[compared_], *first) << "device " << d << " differs at board " << compared_;
        if (::testing::Test::HasFailure() && getenv("LARGER_DEBUG"))
          for (const Watch& each : watch_)
            for (size_t k = compared_ > 3 ? compared_ - 3 : 0; k < each.boards.size() && k <= compared_ + 1;
                 ++k)
              std::cerr << k << ": " << each.boards[k] << "\n";
        if (::testing::Test::HasFailure() && getenv("LARGER_DEBUG"))
          for (int e = 0; e < s_.players; ++e)
            devices_.on(Dev(e), [e](Harness& h) {
              const auto& lines = h.world().log().lines();
              for (size_t k = lines.size() > 60 ? lines.size() - 60 : 0; k < lines.size(); ++k)
                std::cerr << "log " << e << ": " << lines[k] << "\n";
            });
        if (::testing::Test::HasFailure()) return false;
      }
      if (waiting) return true;
    }
    return true;
  }

  // Every board still in the match came to the same end, with a result row for every colour and
  // every chat message on its sender's panel.
  bool Check() {
    std::vector<std::string> rows;
    if (getenv("LARGER_DEBUG"))
      for (int d = 0; d < s_.players; ++d)
        std::cerr << "device " << d << ": " << watch_[static_cast<size_t>(d)].boards.size()
                  << " boards, last " << watch_[static_cast<size_t>(d)].boards.back() << "\n";
    for (int d = 0; d < s_.players; ++d) {
      const Watch& w = watch_[static_cast<size_t>(d)];
      EXPECT_TRUE(w.rollsLate.empty()) << "device " << d << " saw the departed colour roll";
      if (w.gone) continue;
      const std::vector<std::string> mine = devices_.on(Dev(d), [](Harness&) { return ResultRows(); });
      if (rows.empty()) rows = mine;
      EXPECT_EQ(mine, rows) << "device " << d << "'s result rows";
      for (int from = 0; from < s_.players; ++from)
        EXPECT_TRUE(
            w.bubbles.count(MatchColors::All()[static_cast<size_t>(from)] + ": hi from " + kNames[from]))
            << "device " << d << " showed " << kNames[from] << "'s message on his panel";
    }
    EXPECT_EQ(rows.size(), static_cast<size_t>(s_.players + s_.computers)) << "a row for every place";
    if (s_.computers > 0)
      EXPECT_TRUE(std::count(rows.begin(), rows.end(), ComputerSeats::kName) ||
                  std::count(rows.begin(), rows.end(), std::string(ComputerSeats::kName) + " (left)"));
    if (s_.leaver >= 0)
      EXPECT_TRUE(std::count(rows.begin(), rows.end(), std::string(kNames[s_.leaver]) + " (left)"))
          << "the one who left is named last";
    for (const std::string& colour : Order())
      EXPECT_GT(watch_[0].rolls[colour] + watch_[1].rolls[colour], 0) << colour << " took turns";
    if (s_.lagger >= 0) EXPECT_GT(lags_, 10) << "the device lagged behind again and again";
    if (s_.freezer >= 0) {
      EXPECT_TRUE(frozeAt_ && wokeAt_ >= 0) << "the device froze on its turn and woke again";
      EXPECT_EQ(takers_.size(), 1u) << "one device alone plays the frozen player's turn";
      EXPECT_FALSE(takers_.count(s_.freezer));
    }
    return !::testing::Test::HasFailure();
  }

  Setup s_;
  OnlineDevices devices_;
  Draws draws_;
  std::vector<Watch> watch_;
  size_t compared_ = 0;
  std::string leftColour_;
  bool frozeAt_ = false;      // the freezing device has frozen
  double frozenSince_ = -1;   // game time it stopped, while it is stopped
  double wokeAt_ = -1;        // game time it stepped again
  std::string frozenColour_;  // its colour
  std::set<int> takers_;      // devices that played its turn by the clock
  double lagSince_ = -1;      // game time the lagging device stopped, while it is stopped
  uint64_t lagShake_ = 0;     // the roll it last stopped at
  int lags_ = 0;              // times it stopped
};

class LargerRooms : public ::testing::TestWithParam<Setup> {};

TEST_P(LargerRooms, EveryBoardAgreesAfterEveryMoveToResultsWithEveryPlace) {
  LargerRoomMatch match(GetParam());
  EXPECT_TRUE(match.Play());
}

std::vector<Setup> Matches() {
  std::vector<Setup> all;
  for (Services services : OnlineServers::all()) {
    const std::string on = "_" + OnlineServers::name(services);
    all.push_back({"LudoFourPlayers" + on, MatchColors::Ludo, 4, 0, services});
    all.push_back({"SnakesThreePlayers" + on, MatchColors::Snake, 3, 0, services});
  }
  all.push_back({"SnakesFourPlayers", MatchColors::Snake, 4});
  all.push_back({"LudoThreePlayers", MatchColors::Ludo, 3});
  all.push_back({"LudoTwoPlayersTwoComputers", MatchColors::Ludo, 2, 2});
  all.push_back({"SnakesTwoPlayersTwoComputers", MatchColors::Snake, 2, 2});
  // A departure in every place of the turn order, each on the leaver's own turn.
  for (int leaver = 0; leaver < 4; ++leaver)
    all.push_back({"LudoFourPlayersDeviceLeaves" + std::to_string(leaver), MatchColors::Ludo, 4, 0,
                   Services::InProcess, leaver});
  all.push_back({"SnakesFourPlayersThirdLeaves", MatchColors::Snake, 4, 0, Services::InProcess, 2});
  // ... and while his move still walks on the other boards.
  for (int leaver : {1, 3})
    all.push_back({"LudoFourPlayersDeviceLeavesMidMove" + std::to_string(leaver), MatchColors::Ludo, 4, 0,
                   Services::InProcess, leaver, false, 12, true, 0.15 * leaver});
  // A device stops its frames on its turn (a frozen app): one other device alone plays it by the
  // clock, and the frozen board catches up when it steps again.
  all.push_back({"LudoFourPlayersOneFreezesOnHisTurn", MatchColors::Ludo, 4, 0, Services::InProcess, -1, false,
                 12, false, 0, 2});
  all.push_back({"SnakesFourPlayersOneFreezesOnHisTurn", MatchColors::Snake, 4, 0, Services::InProcess, -1,
                 false, 12, false, 0, 1});
  // A device falls behind the others by a move again and again: the next player's records come to
  // it while it still plays out the move before.
  all.push_back({"LudoFourPlayersOneLagsBehind", MatchColors::Ludo, 4, 0, Services::InProcess, -1, false, 12,
                 false, 0, -1, 2});
  all.push_back({"SnakesThreePlayersOneLagsBehind", MatchColors::Snake, 3, 0, Services::InProcess, -1, false,
                 12, false, 0, -1, 1});
  // The maker, who plays a computer seat, freezes on his own turn: his turn and the seat's are played
  // by one other device alone, and every board agrees once he steps again.
  all.push_back({"LudoMakerOfAComputerSeatFreezesOnHisTurn", MatchColors::Ludo, 3, 1, Services::InProcess, -1,
                 false, 12, false, 0, 0});
  all.push_back({"SnakesMakerOfAComputerSeatFreezesOnHisTurn", MatchColors::Snake, 3, 1, Services::InProcess,
                 -1, false, 12, false, 0, 0});
  // The maker, who plays the computer seats, leaves in the middle of a computer's turn.
  all.push_back({"LudoMakerOfComputerSeatsLeaves", MatchColors::Ludo, 2, 2, Services::InProcess, 0, true});
  all.push_back(
      {"LudoMakerOfComputerSeatsLeavesThreePlayers", MatchColors::Ludo, 3, 1, Services::InProcess, 0, true});
  all.push_back({"SnakesMakerOfComputerSeatsLeaves", MatchColors::Snake, 2, 2, Services::InProcess, 0, true});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Rooms, LargerRooms, ::testing::ValuesIn(Matches()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
