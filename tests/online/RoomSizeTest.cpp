#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ludo/DiceAndTurn.h"
#include "match/MatchColors.h"
#include "online/ComputerSeats.h"
#include "online/MultiPlayer.h"
#include "platform/OnlineServices.h"
#include "tests/support/OnlineDevices.h"
#include "tests/support/OnlinePlayer.h"

// The size of a room: random play meets only rooms of the size it looks for and starts a room by
// itself once it is full; a named room's maker picks the size, may give empty seats to the
// computer, and cannot start until every seat is taken by a distinct colour.

namespace {

using D = OnlineDevices::Device;
using P = OnlinePlayer;

D Dev(int d) {
  return static_cast<D>(d);
}

const eng::RoomState* RoomOf(Harness& h) {
  return h.world().services()->rooms().room();
}

// The alert of h, as the menu shows it, once the next frame has run.
std::string AlertAfterTap(OnlineDevices& devices, D d, const std::string& control) {
  devices.on(d, [&control](Harness& h) { EXPECT_TRUE(h.tap(control)); });
  devices.frames(1);
  return devices.on(d, [](Harness& h) { return P::AlertText(h); });
}

class RandomPlaySizes : public ::testing::TestWithParam<OnlineServers::Services> {};

// Two look for four players and two for two, in turns: the two pairs meet apart, the pair of two
// starts at once, the pair of four waits until two more come, and then starts by itself with the
// colours handed out by arrival.
TEST_P(RandomPlaySizes, RandomPlayMeetsOnlyRoomsOfItsSizeAndStartsThemOnceFull) {
  OnlineDevices devices(6, OnlineServers::InProcessSettings(), GetParam());
  const int wants[] = {4, 2, 4, 2, 4, 4};
  for (int d = 0; d < 6; ++d) devices.on(Dev(d), [](Harness& h) { ASSERT_TRUE(P::OpenOnline(h)); });
  for (int d = 0; d < 6; ++d) {
    ASSERT_TRUE(devices.runUntil(
        Dev(d), [](Harness&) { return P::Multi().Connected; }, 3));
    devices.on(Dev(d), [d](Harness& h) { ASSERT_TRUE(P::ConfirmName(h, "P" + std::to_string(d), 1)); });
  }
  auto search = [&](int d) {
    devices.on(Dev(d), [&](Harness& h) {
      ASSERT_TRUE(h.tap(wants[d] == 2 ? "AutoSearchButton" : "AutoSearch4Button"));
    });
    ASSERT_TRUE(devices.runUntil(
        Dev(d), [](Harness& h) { return P::Shown(h, "Lobby"); }, 4));
    devices.seconds(0.5);
  };
  for (int d = 0; d < 4; ++d) ASSERT_NO_FATAL_FAILURE(search(d));
  auto roomName = [&](int d) { return devices.on(Dev(d), [](Harness& h) { return RoomOf(h)->name; }); };
  EXPECT_EQ(roomName(0), roomName(2));
  EXPECT_EQ(roomName(1), roomName(3));
  EXPECT_NE(roomName(0), roomName(1));
  EXPECT_EQ(devices.on(D::A, [](Harness& h) { return RoomOf(h)->maxPlayers; }), 4);
  for (int d : {1, 3})
    ASSERT_TRUE(devices.runUntil(
        Dev(d), [](Harness& h) { return h.world().activeScene() == "GamePlay"; }, 4))
        << "the room of two starts by itself";
  devices.seconds(2);
  for (int d : {0, 2})
    devices.on(Dev(d), [](Harness& h) {
      EXPECT_EQ(h.world().activeScene(), "Menu") << "a room of four waits for four";
      EXPECT_TRUE(P::Shown(h, "LobbyHint"));
      EXPECT_EQ(h.find("LobbyHint")->text->text,
                "Waiting for 2 more players to fill the room for 4: the match starts once it is full");
    });
  for (int d : {4, 5}) ASSERT_NO_FATAL_FAILURE(search(d));
  const int four[] = {0, 2, 4, 5};
  for (int i = 0; i < 4; ++i) {
    const int d = four[i];
    ASSERT_TRUE(devices.runUntil(
        Dev(d), [](Harness& h) { return h.world().activeScene() == "GamePlay"; }, 4))
        << "device " << d << " starts once four are in";
    devices.on(Dev(d), [i](Harness&) {
      EXPECT_EQ(MultiPlayer::MineIs(), MatchColors::All()[static_cast<size_t>(i)]) << "colours by arrival";
      EXPECT_EQ(DiceAndTurn::colors(), (std::vector<std::string>{"Red", "Blue", "Yellow", "Green"}));
    });
  }
}

INSTANTIATE_TEST_SUITE_P(EveryService, RandomPlaySizes, ::testing::ValuesIn(OnlineServers::all()),
                         [](const auto& info) { return OnlineServers::name(info.param); });

// A named room of three: the start is refused while a seat is empty and while two seats hold one
// colour, with the lobby's note saying why; then it starts on every device.
TEST(NamedRoomSizes, TheStartWaitsForEverySeatAndForDistinctColours) {
  OnlineDevices devices(3);
  for (int d = 0; d < 3; ++d) devices.on(Dev(d), [](Harness& h) { ASSERT_TRUE(P::OpenOnline(h)); });
  for (int d = 0; d < 3; ++d) {
    ASSERT_TRUE(devices.runUntil(
        Dev(d), [](Harness&) { return P::Multi().Connected; }, 3));
    devices.on(Dev(d), [d](Harness& h) { ASSERT_TRUE(P::ConfirmName(h, "P" + std::to_string(d), 1)); });
  }
  devices.on(D::A, [](Harness& h) {
    ASSERT_TRUE(h.tap("CreateRoomButton") && h.tap("RoomSize3") && h.type("RoomCreatePanelField", "trio") &&
                h.tap("RoomCreatePanelConfirm"));
  });
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness& h) { return P::Shown(h, "Lobby"); }, 3));
  EXPECT_EQ(devices.on(D::A, [](Harness& h) { return RoomOf(h)->maxPlayers; }), 3);
  EXPECT_EQ(AlertAfterTap(devices, D::A, "StartMatchButton"), "There must be atleast 2 players in a room");
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::JoinRoom(h, "trio")); });
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness&) { return P::RowNames().size() == 2; }, 3));
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::PickColour(h, "Blue")); });
  devices.seconds(1.5);
  EXPECT_EQ(AlertAfterTap(devices, D::A, "StartMatchButton"), "The room is for 3 players: 1 more to come");
  devices.on(D::C, [](Harness& h) { ASSERT_TRUE(P::JoinRoom(h, "trio")); });  // still Red, as the maker
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness&) { return P::RowNames().size() == 3; }, 3));
  devices.seconds(1.5);
  devices.on(D::B, [](Harness& h) {
    EXPECT_EQ(h.find("LobbyHint")->text->text,
              "P0 and P2 both play Red: one of them must pick another colour before the match can start");
  });
  devices.on(D::C, [](Harness& h) {
    EXPECT_EQ(h.find("LobbyHint")->text->text,
              "You and P0 both play Red: one of you must pick another colour before the match can start");
  });
  EXPECT_EQ(AlertAfterTap(devices, D::A, "StartMatchButton"), "More than one player has same color");
  devices.on(D::C, [](Harness& h) { ASSERT_TRUE(P::PickColour(h, "Green")); });
  devices.seconds(1.5);
  devices.on(D::C, [](Harness& h) {
    EXPECT_EQ(h.find("LobbyHint")->text->text, "Everyone is in: the room's maker starts the match");
  });
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("StartMatchButton")); });
  for (int d = 0; d < 3; ++d) {
    ASSERT_TRUE(devices.runUntil(
        Dev(d), [](Harness& h) { return h.world().activeScene() == "GamePlay"; }, 4));
    devices.on(Dev(d), [](Harness&) {
      EXPECT_EQ(DiceAndTurn::colors(), (std::vector<std::string>{"Red", "Blue", "Green"}));
    });
  }
}

// The maker of a room of four gives two seats to the computer: they show as rows with free colours
// and count as taken; a third player coming in takes the last computer seat back; only the maker
// has the controls, and only before the start.
TEST(NamedRoomSizes, ComputerSeatsFillEmptySeatsAndGiveWayToPlayers) {
  OnlineDevices devices(3);
  for (int d = 0; d < 3; ++d) devices.on(Dev(d), [](Harness& h) { ASSERT_TRUE(P::OpenOnline(h)); });
  for (int d = 0; d < 3; ++d) {
    ASSERT_TRUE(devices.runUntil(
        Dev(d), [](Harness&) { return P::Multi().Connected; }, 3));
    devices.on(Dev(d), [d](Harness& h) { ASSERT_TRUE(P::ConfirmName(h, "P" + std::to_string(d), 1)); });
  }
  devices.on(D::A, [](Harness& h) {
    ASSERT_TRUE(h.tap("CreateRoomButton") && h.tap("RoomSize4") && h.type("RoomCreatePanelField", "bots") &&
                h.tap("RoomCreatePanelConfirm"));
  });
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness& h) { return P::Shown(h, "Lobby"); }, 3));
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::JoinRoom(h, "bots")); });
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness&) { return P::RowNames().size() == 2; }, 3));
  devices.on(D::B, [](Harness& h) {
    ASSERT_TRUE(P::PickColour(h, "Yellow"));
    EXPECT_FALSE(P::Shown(h, "AddComputerButton")) << "only the maker gives seats to the computer";
  });
  devices.seconds(1.5);
  for (int k = 0; k < 3; ++k) {  // the third tap finds the room full
    devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("AddComputerButton")); });
    devices.seconds(1.2);
  }
  for (D d : {D::A, D::B})
    devices.on(d, [](Harness& h) {
      EXPECT_EQ(ComputerSeats::Of(*RoomOf(h)), (std::vector<std::string>{"Blue", "Green"}));
      EXPECT_EQ(P::RowNames(), (std::vector<std::string>{"P0", "P1", "Computer", "Computer"}));
      EXPECT_EQ(DiceAndTurn::colors(), (std::vector<std::string>{"Red", "Yellow", "Blue", "Green"}));
    });
  devices.on(D::C, [](Harness& h) { ASSERT_TRUE(P::JoinRoom(h, "bots")); });
  devices.seconds(2.5);
  devices.on(D::A, [](Harness& h) {
    EXPECT_EQ(ComputerSeats::Of(*RoomOf(h)), std::vector<std::string>{"Blue"}) << "the last seat gives way";
    EXPECT_EQ(P::RowNames(), (std::vector<std::string>{"P0", "P1", "P2", "Computer"}));
  });
  devices.on(D::C, [](Harness& h) { ASSERT_TRUE(P::PickColour(h, "Green")); });
  devices.seconds(1.5);
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("StartMatchButton")); });
  for (int d = 0; d < 3; ++d)
    ASSERT_TRUE(devices.runUntil(
        Dev(d), [](Harness& h) { return h.world().activeScene() == "GamePlay"; }, 4));
  devices.on(D::A, [](Harness& h) {
    EXPECT_EQ(DiceAndTurn::colors(), (std::vector<std::string>{"Red", "Yellow", "Green", "Blue"}));
    EXPECT_TRUE(ComputerSeats::PlayedHere("Blue")) << "the maker's device plays the computer seat";
    EXPECT_EQ(h.find("BluePanel")->child(1)->text->text, "Computer");
  });
  devices.on(D::B, [](Harness& h) {
    EXPECT_FALSE(ComputerSeats::PlayedHere("Blue"));
    EXPECT_EQ(h.find("BluePanel")->child(1)->text->text, "Computer");
  });
}

}  // namespace
