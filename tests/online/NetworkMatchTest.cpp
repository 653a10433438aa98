// A whole online match between two game worlds through a real ludo-server over the network client,
// or through two nodes sharing one Redis with the two devices on different nodes: they meet by
// random play, the computer player plays each device's own colour, the other
// device replays it, and both boards end with the same ranking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/MachineAI.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/WinnerList.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/support/OnlineDevices.h"
#include "tests/support/OnlinePlayer.h"

namespace {

using D = OnlineDevices::Device;
using P = OnlinePlayer;

// The device's own colour is played by the computer: once this device holds the stream and may
// roll, the computer player is asked to (a roll made before the hand-over is refused, so it is asked
// again rather than once per turn).
void PlayOwnColour(Harness& h) {
  eng::RoomService& rooms = h.world().services()->rooms();
  if (!rooms.isMasterClient() || MachineAI::MachineTurn()) return;
  const std::string& mine = MultiPlayer::MineIs();
  if (DiceAndTurnSnake* t = DiceAndTurnSnake::turn().get(); t && t->IsTurnOf == mine && t->allowDice)
    MachineAI::MachineTurn() = true;
}

bool Over(Harness&) {
  return WinnerList::GetWinner() && WinnerList::GetWinner()->GameOver;
}

class NetworkMatch : public ::testing::TestWithParam<OnlineDevices::Services> {};

TEST_P(NetworkMatch, TwoDevicesPlayAWholeSnakesMatchThroughTheServerAndAgreeOnTheResult) {
  OnlineDevices devices(2, OnlineServers::InProcessSettings(), GetParam());
  const char* names[] = {"Ace", "Bo"};
  for (D d : {D::A, D::B}) {
    devices.on(d, [](Harness& h) {
      ASSERT_TRUE(P::OpenOnline(h));
      SceneManagementGame::GameType() = "Snake";
    });
    ASSERT_TRUE(devices.runUntil(
        d, [](Harness&) { return P::Multi().Connected; }, 5));
    devices.on(d, [&names, d](Harness& h) {
      ASSERT_TRUE(P::ConfirmName(h, names[d], d + 1));
      P::Multi().SetGameType("Snake");
      ASSERT_TRUE(P::PlayRandom(h));
    });
    // B searches once A waits in the room its search made: two searches at once would each find no
    // room yet and each wait in a room of its own.
    if (d == D::A)
      ASSERT_TRUE(devices.runUntil(
          D::A, [](Harness& h) { return P::Shown(h, "Lobby"); }, 5));
  }
  for (D d : {D::A, D::B})
    ASSERT_TRUE(devices.runUntil(
        d, [](Harness& h) { return h.world().activeScene() == "GamePlaySnake"; }, 20));
  devices.seconds(2);
  for (D d : {D::A, D::B})
    devices.on(d, [](Harness&) {
      ASSERT_FALSE(MultiPlayer::MineIs().empty());
      MachineAI::UnderMachine() = {MultiPlayer::MineIs()};
    });

  bool over = false;
  int frame = 0;
  for (; frame < 60 * 1500 && !over; ++frame) {
    devices.on(D::A, PlayOwnColour);
    devices.on(D::B, PlayOwnColour);
    devices.frames(1);
    over = devices.on(D::A, Over) && devices.on(D::B, Over);
  }
  ASSERT_TRUE(over) << "the match ended on both devices";
  EXPECT_GT(frame, 60 * 20) << "a whole match of turns was played, not ended at once";
  auto a = devices.on(D::A, [](Harness&) { return WinnerList::GetWinner()->winners; });
  auto b = devices.on(D::B, [](Harness&) { return WinnerList::GetWinner()->winners; });
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

INSTANTIATE_TEST_SUITE_P(Services, NetworkMatch,
                         ::testing::Values(OnlineDevices::Services::Network,
                                           OnlineDevices::Services::SharedNodes),
                         [](const ::testing::TestParamInfo<OnlineDevices::Services>& info) {
                           return info.param == OnlineDevices::Services::Network ? "OneServer"
                                                                                 : "SharedNodes";
                         });

}  // namespace
