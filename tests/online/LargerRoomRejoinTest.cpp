// A game that restarts in the middle of a match of a larger room (three or four players, computer
// seats) comes back to the same board as every other device, and the room plays on to one result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/MachineAI.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "match/TurnCore.h"
#include "online/ComputerSeats.h"
#include "online/MultiPlayer.h"
#include "online/Rejoin.h"
#include "platform/OnlineServices.h"
#include "sim/BoardSnapshot.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/support/OnlineDevices.h"
#include "tests/support/OnlinePlayer.h"

namespace {

using D = OnlineDevices::Device;
using P = OnlinePlayer;

const char* const kNames[] = {"Ace", "Bo", "Cy", "Di"};

D Dev(int d) {
  return static_cast<D>(d);
}

// What a match is asked to be.
struct RoomSetup {
  std::string name;
  std::string game;
  int players;    // devices, each a player; device 0 makes the room
  int computers;  // computer seats the maker adds (played by device 0, the host)
  int restarter;  // the device whose game restarts mid-match
  int leaver = -1;  // the device whose player leaves the match for good on his turn, before the restart
  OnlineDevices::Services services = OnlineDevices::Services::InProcess;
};

void PrintTo(const RoomSetup& s, std::ostream* out) {
  *out << s.name;
}

std::string Tail(Harness& h) {
  std::string t;
  const auto& lines = h.world().log().lines();
  for (size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i) t += "\n  " + lines[i];
  return t;
}

bool Over(Harness&) {
  WinnerList* w = WinnerList::GetWinner().get();
  return w && w->GameOver;
}

class LargerRoomRejoin : public ::testing::TestWithParam<RoomSetup> {
 protected:
  LargerRoomRejoin()
      : s_(GetParam()), devices_(s_.players, OnlineServers::InProcessSettingsWithGrace(), s_.services) {
    devices_.setFrameTime(0.05);
  }

  // Device 0 makes the room "den" for every seat, the others join it and take the colour of their
  // place, device 0 adds the computer seats and starts.
  void Meet() {
    for (int d = 0; d < s_.players; ++d)
      devices_.on(Dev(d), [](Harness& h) { ASSERT_TRUE(P::OpenOnline(h)); });
    for (int d = 0; d < s_.players; ++d) {
      ASSERT_TRUE(devices_.runUntil(
          Dev(d), [](Harness&) { return P::Multi().Connected; }, 3));
      devices_.on(Dev(d), [d](Harness& h) { ASSERT_TRUE(P::ConfirmName(h, kNames[d], d + 1)); });
    }
    const int seats = s_.players + s_.computers;
    devices_.on(D::A, [seats](Harness& h) {
      ASSERT_TRUE(h.tap("CreateRoomButton") && h.tap("RoomSize" + std::to_string(seats)) &&
                  h.type("RoomCreatePanelField", "den") && h.tap("RoomCreatePanelConfirm"));
    });
    ASSERT_TRUE(devices_.runUntil(
        D::A, [](Harness& h) { return P::Shown(h, "Lobby"); }, 3));
    if (s_.game == MatchColors::Snake) devices_.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("SnakeRadio")); });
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
    const std::vector<std::string> order(MatchColors::All().begin(), MatchColors::All().begin() + seats);
    const std::string game = s_.game;
    for (int d = 0; d < s_.players; ++d)
      ASSERT_TRUE(devices_.runUntil(
          Dev(d),
          [&](Harness&) {
            const auto& colours = game == MatchColors::Ludo ? DiceAndTurn::colors() : DiceAndTurnSnake::colors();
            return SceneManagementGame::GameType() == game && colours == order;
          },
          4));
    devices_.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("StartMatchButton")); });
    for (int d = 0; d < s_.players; ++d) ASSERT_TRUE(devices_.runUntil(Dev(d), OnBoard, 4)) << "device " << d;
  }

  static bool OnBoard(Harness& h) {
    return (h.world().activeScene() == MatchColors::LudoScene ||
            h.world().activeScene() == MatchColors::SnakeScene) &&
           !h.world().transition().busy() && TurnCore::OnBoard();
  }
  // Each player's own colour is played by the computer player, from his own device.
  static void ComputerPlaysOwnColour(Harness& h) {
    std::vector<std::string>& machine = MachineAI::UnderMachine();
    if (std::find(machine.begin(), machine.end(), MultiPlayer::MineIs()) == machine.end())
      machine.push_back(MultiPlayer::MineIs());
  }
  // True while device d plays (its player has not left the match).
  bool Plays(int d) const { return d != s_.leaver || !left_; }
  // Frames of every device, each playing its own colour as it holds the stream; the leaver goes,
  // once asked to, as his turn comes and his roll is asked for.
  void Play(double seconds) {
    for (double t = 0; t < seconds; t += devices_.frameTime()) {
      if (leaveNow_ && !left_)
        left_ = devices_.on(Dev(s_.leaver), [](Harness&) {
          TurnCore* turn = TurnCore::OnBoard();
          if (!turn || turn->IsTurnOf != MultiPlayer::MineIs() || !turn->allowDice) return false;
          MultiPlayer::multiPlayer()->LeaveRoomMenu();
          return true;
        });
      for (int d = 0; d < s_.players; ++d)
        if (Plays(d))
          devices_.on(Dev(d), [](Harness& h) {
            TurnCore* turn = TurnCore::OnBoard();
            if (!turn || Rejoin::Rebuilding() || !h.world().services()->rooms().isMasterClient() ||
                MachineAI::MachineTurn())
              return;
            if (turn->IsTurnOf == MultiPlayer::MineIs() && turn->allowDice) MachineAI::MachineTurn() = true;
          });
      devices_.frames(1);
    }
  }
  bool Ludo() const { return s_.game == MatchColors::Ludo; }

  RoomSetup s_;
  OnlineDevices devices_;
  bool leaveNow_ = false;  // the leaver goes at his next turn
  bool left_ = false;      // he has gone
};

TEST_P(LargerRoomRejoin, ARestartedDeviceComesBackToTheBoardOfEveryOtherAndTheRoomPlaysOnToOneResult) {
  ASSERT_NO_FATAL_FAILURE(Meet());
  for (int d = 0; d < s_.players; ++d) devices_.on(Dev(d), ComputerPlaysOwnColour);
  Play(s_.leaver >= 0 ? 20 : 40);
  if (s_.leaver >= 0) {
    leaveNow_ = true;
    for (int i = 0; i < 20 * 60 && !left_; ++i) Play(devices_.frameTime());
    ASSERT_TRUE(left_) << "the leaver's turn came and he left";
    // The others play on without him for a while, his turns passed.
    Play(20);
  }
  const D r = Dev(s_.restarter);
  devices_.restart(r, 57);
  devices_.on(r, [](Harness& h) { h.load(MatchColors::SplashScene); });
  bool rebuilt = false;
  for (int i = 0; i < 20 * 20 && !rebuilt; ++i) {
    Play(devices_.frameTime());
    rebuilt = devices_.on(r, [](Harness& h) {
      return OnBoard(h) && !Rejoin::Rebuilding() && Rejoin::Of(h.world()) && Rejoin::Of(h.world())->replayed() > 0;
    });
  }
  ASSERT_TRUE(rebuilt) << "the restarted game is back on the board, rebuilt";
  devices_.on(r, [this](Harness& h) {
    EXPECT_EQ(MultiPlayer::MineIs(), MatchColors::All()[static_cast<size_t>(s_.restarter)]);
    EXPECT_EQ(static_cast<int>(TurnCore::OnBoard()->TurnColors().size()), s_.players + s_.computers)
        << "the turn order holds the leaver's colour, skipped, as on every other board";
    if (s_.leaver >= 0) {
      EXPECT_EQ(MultiPlayer::multiPlayer()->Departed(),
                std::vector<std::string>{MatchColors::All()[static_cast<size_t>(s_.leaver)]});
    }
    ComputerPlaysOwnColour(h);
  });
  // The host takes the computer seats back once his rebuilt board waits for a turn; nobody else
  // plays them. When the maker left, the next player in the room hosts them.
  Play(3);
  const int host = s_.leaver == 0 ? 1 : 0;
  for (int d = 0; d < s_.players; ++d) {
    if (!Plays(d)) continue;
    EXPECT_EQ(devices_.on(Dev(d), [](Harness&) { return ComputerSeats::PlayedHere("Green"); }),
              s_.computers > 0 && d == host)
        << "device " << d;
  }

  // Every board reaches the same end: the same ghutis, turn and dice, and the same places.
  bool over = false;
  for (int i = 0; i < 20 * 3000 && !over; ++i) {
    Play(devices_.frameTime());
    over = true;
    for (int d = 0; d < s_.players; ++d) over = over && (!Plays(d) || devices_.on(Dev(d), Over));
  }
  if (!over)
    for (int d = 0; d < s_.players; ++d)
      if (Plays(d))
        devices_.on(Dev(d), [d](Harness& h) {
          TurnCore* turn = TurnCore::OnBoard();
          ADD_FAILURE() << "device " << d << ": "
                        << BoardSnapshot::Take(h.world(), DiceAndTurn::turn().get()).Describe()
                        << " allowDice " << turn->allowDice << " master "
                        << h.world().services()->rooms().isMasterClient() << " computers here "
                        << ComputerSeats::PlayedHere("Green") << " log " << Tail(h);
        });
  ASSERT_TRUE(over) << "the match ended on every device";
  // The last turn change may come a frame apart on the devices: the boards settle first.
  devices_.seconds(2);
  const bool ludo = Ludo();
  auto snapshot = [ludo](Harness& h) { return BoardSnapshot::Take(h.world(), ludo).Describe(); };
  const D judge = Dev(s_.leaver == 0 ? 1 : 0);
  const std::string first = devices_.on(judge, snapshot);
  const std::vector<std::string> winners =
      devices_.on(judge, [](Harness&) { return WinnerList::GetWinner()->winners; });
  for (int d = 0; d < s_.players; ++d) {
    if (!Plays(d) || Dev(d) == judge) continue;
    EXPECT_EQ(devices_.on(Dev(d), snapshot), first) << "device " << d;
    EXPECT_EQ(devices_.on(Dev(d), [](Harness&) { return WinnerList::GetWinner()->winners; }), winners)
        << "device " << d;
  }
  EXPECT_FALSE(winners.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, LargerRoomRejoin,
    ::testing::Values(
        RoomSetup{"LudoFourPlayersThirdRestarts", MatchColors::Ludo, 4, 0, 2},
        RoomSetup{"SnakesFourPlayersLastRestarts", MatchColors::Snake, 4, 0, 3},
        RoomSetup{"LudoThreePlayersOneComputerHostRestarts", MatchColors::Ludo, 3, 1, 0},
        RoomSetup{"LudoTwoPlayersTwoComputersOtherRestarts", MatchColors::Ludo, 2, 2, 1},
        // One leaves for good and another restarts afterwards: the rebuild takes the
        // leaver out of the match where every other board did.
        RoomSetup{"LudoFourPlayersSecondLeavesLastRestarts", MatchColors::Ludo, 4, 0, 3, 1},
        RoomSetup{"SnakesFourPlayersFirstLeavesThirdRestarts", MatchColors::Snake, 4, 0, 2, 0},
        RoomSetup{"LudoThreePlayersOneComputerThirdLeavesHostRestarts", MatchColors::Ludo, 3, 1, 0, 2},
        RoomSetup{"LudoThreePlayersOneComputerHostLeavesThirdRestarts", MatchColors::Ludo, 3, 1, 2, 0},
        RoomSetup{"LudoFourPlayersSecondLeavesLastRestartsOneServer", MatchColors::Ludo, 4, 0, 3, 1,
                  OnlineDevices::Services::Network},
        RoomSetup{"SnakesFourPlayersFirstLeavesThirdRestartsSharedNodes", MatchColors::Snake, 4, 0, 2, 0,
                  OnlineDevices::Services::SharedNodes}),
    [](const auto& info) { return info.param.name; });

}  // namespace
