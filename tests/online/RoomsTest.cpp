/*
 * Plays whole online sessions of the menu on two or three simulated devices, from a confirmed name
 * through the lobby to the board, and checks what each player sees. The fixture brings the devices
 * to the connected menu, and its helpers bring A and B into one room by name or by random play. A
 * test then acts on one device and runs frames until another shows the effect, since news between
 * devices takes time. The controller, the rows and the colour lists are read without naming a
 * device, so they are read inside the step or predicate of the device they concern.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ludo/DiceAndTurn.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/support/OnlineDevices.h"
#include "tests/support/OnlinePlayer.h"

namespace {

using Colors = std::vector<std::string>;
using D = OnlineDevices::Device;
using P = OnlinePlayer;

// Null while the device is in no room, which some tests check for; a caller that reads through the
// result must know that its device has joined.
const eng::RoomState* RoomOf(Harness& h) {
  return h.world().services()->rooms().room();
}

// The result of the lookup is used unchecked, so the name must belong to an object that exists on
// that device now and has a text.
std::string Text(Harness& h, const std::string& name) {
  return h.find(name)->text->text;
}

// Devices on ludo-server's rules in this process, on one ludo-server over the network client, or on two nodes sharing one Redis
// (the players of a room on different nodes), each with the menu's online play open, connected and
// its name confirmed.
class Rooms : public ::testing::TestWithParam<OnlineDevices::Services> {
 protected:
  // The default of two lets the test framework build the fixture without arguments; a fixture that
  // needs another number derives from this one and passes it.
  explicit Rooms(int count = 2) : count_(count), devices(count, OnlineServers::InProcessSettings(), GetParam()) {}

  // Goes through the devices in three passes, open, connect, confirm, so that the waits for a
  // connection start only once online play is open on all of them.
  void SetUp() override {
    // Three names are the limit for count_. The picture index is d + 2, so Ace confirms 2 and Bo
    // 3, which the lobby test meets again as "avatar/2" and "avatar/3".
    const char* names[] = {"Ace", "Bo", "Cy"};
    for (int d = 0; d < count_; ++d)
      devices.on(static_cast<D>(d), [](Harness& h) { ASSERT_TRUE(P::OpenOnline(h)); });
    for (int d = 0; d < count_; ++d) Until(static_cast<D>(d), [](Harness&) { return P::Multi().Connected; });
    for (int d = 0; d < count_; ++d)
      devices.on(static_cast<D>(d),
                 [&names, d](Harness& h) { ASSERT_TRUE(P::ConfirmName(h, names[d], d + 2)); });
  }

  // Runs frames until device d has pred, at most seconds.
  void Until(D d, const std::function<bool(Harness&)>& pred, double seconds = 2) {
    // A fatal assertion leaves only this function: a timeout fails the test, but the caller runs
    // on unless it checks for that, as the tests do by wrapping MeetByRandomPlay in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(devices.runUntil(d, pred, seconds));
  }
  // A creates the named room "den" and B joins it; both see both rows.
  void MeetInDen() {
    devices.on(D::A, [](Harness& h) { ASSERT_TRUE(P::CreateRoom(h, "den")); });
    // The room must exist before B asks for it by name, because a join to an unknown name is
    // refused and not kept waiting.
    Until(D::A, [](Harness& h) { return P::Shown(h, "Lobby"); });
    devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::JoinRoom(h, "den")); });
    Until(D::B, [](Harness&) { return P::RowNames().size() == 2; });
    // Each device builds its own rows, so B showing two does not prove that A does.
    Until(D::A, [](Harness&) { return P::RowNames().size() == 2; });
  }

  // A searches and waits in its lobby, then B searches; the match starts by itself on both boards.
  void MeetByRandomPlay() {
    devices.on(D::A, [](Harness& h) { ASSERT_TRUE(P::PlayRandom(h)); });
    // With A already waiting, B's search has a room to find. It also fixes the order of arrival,
    // on which the tests rely for A being the master client with "Red" and B having "Blue".
    Until(D::A, [](Harness& h) { return P::Shown(h, "Lobby"); });
    devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::PlayRandom(h)); });
    for (D d : {D::A, D::B})
      Until(
          d, [](Harness& h) { return h.world().activeScene() == "GamePlay"; }, 4);
  }

  // How many devices SetUp prepares; it must equal the number that devices was built with.
  int count_;
  OnlineDevices devices;
};

// Follows one named room from the meeting to the board. The steps build on each other: the shared
// colour blocks the start, B's change lifts that block, and the game type picked last decides
// which board opens.
TEST_P(Rooms, NamedRoomLobbyColoursGameTypeAndTheStartOnBothDevices) {
  MeetInDen();
  devices.on(D::A, [](Harness& h) {
    EXPECT_EQ(Text(h, "RoomName"), "Room name: den");
    EXPECT_TRUE(P::Shown(h, "SelectionLobby"));
    EXPECT_TRUE(h.find("LudoRadio")->toggle->isOn);
    EXPECT_FALSE(h.find("SnakeRadio")->toggle->isOn);
    EXPECT_FALSE(P::Shown(h, "SelectedText"));
    EXPECT_TRUE(P::Shown(h, "AdminArea")) << "the start is the creator's";
    EXPECT_FALSE(P::Shown(h, "SearchNote"));
    EXPECT_TRUE(P::Multi().MeAsAdmin);
    EXPECT_EQ(P::RowNames(), (Colors{"Ace", "Bo"}));
    MultiPlayer& m = P::Multi();
    // Rows fill the lobby's places in the order of the players, so row i has to stand exactly at
    // place i.
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(m.PlayersActive[i]->transform.position, m.SpawnLobbyPos[i]);
    // The parts of a row are reached by position: child 0 is the picture, 2 the colour swatch, 3
    // the colour button and 4 the mark of the own row. A change in the order of a row's children
    // breaks these checks.
    EXPECT_EQ(m.PlayersActive[0]->child(0)->image->sprite.art, "avatar/2");
    EXPECT_EQ(m.PlayersActive[1]->child(0)->image->sprite.art, "avatar/3");
    EXPECT_TRUE(m.PlayersActive[0]->child(3)->activeSelf()) << "the own row has the colour button";
    EXPECT_FALSE(m.PlayersActive[1]->child(3)->activeSelf());
    EXPECT_TRUE(m.PlayersActive[0]->child(4)->activeSelf()) << "and its mark";
    EXPECT_FALSE(m.PlayersActive[1]->child(4)->activeSelf());
    EXPECT_TRUE(MultiPlayer::IsMultiplayer());
  });
  devices.on(D::B, [](Harness& h) {
    EXPECT_FALSE(P::Shown(h, "SelectionLobby"));
    EXPECT_EQ(Text(h, "SelectedText"), "Game Selected: Ludo");
    EXPECT_FALSE(P::Shown(h, "AdminArea"));
    EXPECT_EQ(P::RowNames(), (Colors{"Ace", "Bo"}));
    EXPECT_FALSE(P::Multi().PlayersActive[0]->child(3)->activeSelf());
    EXPECT_TRUE(P::Multi().PlayersActive[1]->child(3)->activeSelf());
    EXPECT_FALSE(P::Multi().PlayersActive[0]->child(4)->activeSelf());
    EXPECT_TRUE(P::Multi().PlayersActive[1]->child(4)->activeSelf());
    // The list has one entry per player and keeps duplicates, which is how two players with one
    // colour can be noticed at all.
    EXPECT_EQ(DiceAndTurn::colors(), (Colors{"Red", "Red"})) << "both joined with the first colour";
    // The joiner, who cannot press the start, is told why it cannot come yet.
    EXPECT_EQ(Text(h, "LobbyHint"),
              "You and Ace both play Red: one of you must pick another colour before the match can start");
  });

  // Both hold "Red": the start is refused.
  devices.on(D::A, [](Harness& h) {
    // The refusal is checked in the same step as the tap, with no frames run in between: A decides
    // it from what it already knows.
    ASSERT_TRUE(h.tap("StartMatchButton"));
    EXPECT_EQ(P::AlertText(h), "More than one player has same color");
    EXPECT_FALSE(P::Multi().MatchHasStarted);
  });

  // B changes to "Blue" through its row's button; A's row for B follows within a pass.
  devices.on(D::B, [](Harness& h) {
    ASSERT_TRUE(h.tap(*P::Multi().PlayersActive[1]->child(3)));
    ASSERT_TRUE(P::Shown(h, "ColorChoicePanel"));
    ASSERT_TRUE(h.tap(*h.find("ColorChoiceCard")->findChild("Blue")));
    EXPECT_FALSE(P::Shown(h, "ColorChoicePanel"));
    // B's own property "col" holds the new colour at once, while A learns of it later; hence a
    // direct check here and a wait for A below.
    EXPECT_EQ(eng::PropertyText(h.world().services()->rooms().localProperties(), "col"), "Blue");
  });
  Until(D::A, [](Harness&) { return DiceAndTurn::colors() == Colors{"Red", "Blue"}; });
  devices.on(D::A, [](Harness& h) {
    EXPECT_EQ(P::Multi().PlayersActive[1]->child(2)->image->sprite.art, "swatch/Blue");
    EXPECT_FALSE(P::Shown(h, "LobbyHint")) << "the creator has the start control and its own hint";
  });
  Until(D::B, [](Harness& h) {
    return Text(h, "LobbyHint") == "Waiting for Ace, who made the room, to start the match";
  });

  // The creator picks snakes and ladders; the joiner follows the room's type.
  devices.on(D::A, [](Harness& h) {
    ASSERT_TRUE(h.tap("SnakeRadio"));
    EXPECT_FALSE(h.find("LudoRadio")->toggle->isOn);
    EXPECT_EQ(SceneManagementGame::GameType(), "Snake");
    // The room carries the game under "Type", while each player's own properties carry it under
    // "GameType"; the check on B further down reads the second key.
    EXPECT_EQ(eng::PropertyText(RoomOf(h)->properties, "Type"), "Snake");
  });
  Until(D::B, [](Harness&) { return SceneManagementGame::GameType() == "Snake"; });
  devices.on(D::B, [](Harness& h) {
    EXPECT_EQ(Text(h, "SelectedText"), "Game Selected: Snake");
    EXPECT_EQ(eng::PropertyText(h.world().services()->rooms().localProperties(), "GameType"), "Snake");
  });
  // Once the game is snakes and ladders, the colours are looked for in the list of
  // DiceAndTurnSnake and no longer in that of DiceAndTurn.
  Until(D::B, [](Harness&) { return DiceAndTurnSnake::colors() == Colors{"Red", "Blue"}; });

  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("StartMatchButton")); });
  for (D d : {D::A, D::B})
    Until(
        d, [](Harness& h) { return h.world().activeScene() == "GamePlaySnake"; }, 3);
  devices.on(D::A, [](Harness& h) {
    EXPECT_EQ(MultiPlayer::MineIs(), "Red");
    EXPECT_FALSE(RoomOf(h)->isOpen) << "nobody can join a started match";
    EXPECT_TRUE(P::Multi().MatchHasStarted);
  });
  devices.on(D::B, [](Harness&) {
    EXPECT_EQ(MultiPlayer::MineIs(), "Blue");
    EXPECT_TRUE(MultiPlayer::IsMultiplayer());
    EXPECT_TRUE(P::Multi().MatchHasStarted);
  });
}

// The creator alone in the room has no colour clash, so the number of players is what stops the
// start.
TEST_P(Rooms, AStartWithOnePlayerIsRefused) {
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(P::CreateRoom(h, "den")); });
  Until(D::A, [](Harness&) { return P::RowNames().size() == 1; });
  devices.on(D::A, [](Harness& h) {
    ASSERT_TRUE(h.tap("StartMatchButton"));
    EXPECT_EQ(P::AlertText(h), "There must be atleast 2 players in a room");
    EXPECT_EQ(P::Multi().AllPlayers.size(), 1u);
    EXPECT_FALSE(P::Multi().MatchHasStarted);
  });
}

// Covers two kinds of refusal. An empty name is answered within the tap, before any waiting screen
// appears; an unknown or taken name is answered only after a request, so those checks wait for the
// alert.
TEST_P(Rooms, RoomRequestsThatCannotBeMetAreAnsweredInTheAlert) {
  devices.on(D::A, [](Harness& h) {
    ASSERT_TRUE(P::CreateRoom(h, ""));
    EXPECT_EQ(P::AlertText(h), "Please enter a room name");
    EXPECT_FALSE(P::Shown(h, "Loading")) << "nothing was asked for";
    ASSERT_TRUE(h.tap("RoomCreatePanelClose"));
  });
  // The next check expects the same words, so an alert still showing from the create would satisfy
  // it wrongly; the pause gives the old one time to go.
  devices.seconds(2.1);
  devices.on(D::A, [](Harness& h) {
    ASSERT_TRUE(P::JoinRoom(h, ""));
    EXPECT_EQ(P::AlertText(h), "Please enter a room name");
    EXPECT_FALSE(P::Shown(h, "Loading"));
    ASSERT_TRUE(h.tap("RoomJoinPanelClose"));
  });
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::JoinRoom(h, "nowhere")); });
  Until(D::B, [](Harness& h) { return !P::AlertText(h).empty(); });
  devices.on(D::B, [](Harness& h) {
    EXPECT_EQ(P::AlertText(h), "This room isn't allowed to join");
    EXPECT_FALSE(P::Shown(h, "Loading"));
    ASSERT_TRUE(h.tap("RoomJoinPanelClose"));
  });
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(P::CreateRoom(h, "den")); });
  Until(D::A, [](Harness& h) { return P::Shown(h, "Lobby"); });
  // The wait below ends on any alert that is not empty. B's alert about "nowhere" has to be gone
  // by then, or the wait would stop on the old text.
  devices.seconds(2.1);
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::CreateRoom(h, "den")); });
  Until(D::B, [](Harness& h) { return !P::AlertText(h).empty(); });
  devices.on(D::B, [](Harness& h) {
    EXPECT_EQ(P::AlertText(h), "Sorry! can't create room with this name");
    EXPECT_FALSE(P::Shown(h, "Loading"));
    EXPECT_FALSE(P::Shown(h, "Lobby"));
    EXPECT_EQ(RoomOf(h), nullptr);
  });
}

// A's room has a free seat and the same game as B, so only its being hidden can explain why B's
// random play ends up in another room.
TEST_P(Rooms, ANamedRoomIsHiddenFromRandomPlayAndFollowsTheCreatorsGame) {
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(P::CreateRoom(h, "den")); });
  Until(D::A, [](Harness& h) { return P::Shown(h, "Lobby"); });
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::PlayRandom(h)); });
  Until(D::B, [](Harness& h) { return P::Shown(h, "Lobby"); });
  devices.on(D::B, [](Harness& h) {
    EXPECT_NE(RoomOf(h)->name, "den") << "random play made a room of its own";
    EXPECT_TRUE(RoomOf(h)->isVisible);
    EXPECT_EQ(RoomOf(h)->players.size(), 1u);
    EXPECT_FALSE(P::Shown(h, "RoomName"));
    EXPECT_FALSE(P::Shown(h, "SelectionLobby"));
    EXPECT_TRUE(P::Shown(h, "SearchNote"));
    EXPECT_FALSE(P::Shown(h, "AdminArea"));
  });
  devices.on(D::A, [](Harness& h) { EXPECT_FALSE(RoomOf(h)->isVisible); });

  // A joiner whose game differs takes the room's.
  devices.on(D::B, [](Harness& h) {
    // B leaves its own room first and changes its game only then, so the join starts with "Snake"
    // on B against "Ludo" in the room, and the checks can tell which of the two won.
    ASSERT_TRUE(h.tap("Leave"));
    SceneManagementGame::GameType() = "Snake";
    ASSERT_TRUE(P::JoinRoom(h, "den"));
  });
  Until(D::B, [](Harness& h) { return P::Shown(h, "Lobby"); });
  devices.on(D::B, [](Harness& h) {
    EXPECT_EQ(SceneManagementGame::GameType(), "Ludo");
    EXPECT_EQ(Text(h, "SelectedText"), "Game Selected: Ludo");
    EXPECT_TRUE(h.find("LudoHighlight")->activeSelf()) << "the game screen shows the room's game";
  });
}

class ThreeRooms : public Rooms {
 protected:
  ThreeRooms() : Rooms(3) {}
};

// The same alert answers two different causes: first both seats are taken, later a seat is free
// but the match has started.
TEST_P(ThreeRooms, AFullRoomAndAStartedRoomRefuseAJoinByName) {
  MeetInDen();
  devices.on(D::C, [](Harness& h) { ASSERT_TRUE(P::JoinRoom(h, "den")); });
  Until(D::C, [](Harness& h) { return !P::AlertText(h).empty(); });
  devices.on(D::C, [](Harness& h) {
    EXPECT_EQ(P::AlertText(h), "This room isn't allowed to join");
    ASSERT_TRUE(h.tap("RoomJoinPanelClose"));
  });

  // B takes "Blue" and A starts; C tries again once B has left the started room.
  devices.on(D::B,
             [](Harness& h) { P::Multi().ChangeMyColor(*h.find("ColorChoiceCard")->findChild("Blue")); });
  // A must have seen B's new colour before it taps the start, otherwise it would still count two
  // players with "Red" and refuse.
  Until(D::A, [](Harness&) { return DiceAndTurn::colors() == Colors{"Red", "Blue"}; });
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("StartMatchButton")); });
  Until(
      D::B, [](Harness& h) { return h.world().activeScene() == "GamePlay"; }, 3);
  devices.seconds(0.6);
  // B leaves the match by the board's own controls: the room is left before the menu comes back.
  devices.on(D::B, [](Harness& h) {
    ASSERT_TRUE(h.tap("LeaveButton"));
    ASSERT_TRUE(h.tap("Yes"));
  });
  Until(
      D::B, [](Harness& h) { return h.world().activeScene() == "Menu"; }, 2);
  devices.frames(1);
  devices.on(D::B, [](Harness&) {
    EXPECT_FALSE(P::Multi().MatchHasStarted) << "a fresh controller";
    EXPECT_FALSE(MultiPlayer::IsMultiplayer());
  });
  // One player is left, so there is a free seat again; the refusal that C gets next comes from the
  // started match and not from a full room.
  devices.on(D::A, [](Harness& h) { EXPECT_EQ(RoomOf(h)->players.size(), 1u); });
  // C's first alert has the same text as the one expected next, and the wait below takes any
  // alert, so the old one must have gone before C tries again.
  devices.seconds(1);
  devices.on(D::C, [](Harness& h) { ASSERT_TRUE(P::JoinRoom(h, "den")); });
  Until(D::C, [](Harness& h) { return !P::AlertText(h).empty(); });
  devices.on(D::C, [](Harness& h) {
    EXPECT_EQ(P::AlertText(h), "This room isn't allowed to join");
    EXPECT_EQ(RoomOf(h), nullptr);
  });
}

// Nobody picks a colour here, unlike in a named room, where both start with "Red": random play
// hands out "Red" and "Blue" itself, and both devices must agree on the list.
TEST_P(Rooms, RandomPlayMeetsAPlayerOfTheSameGameAndStartsByItself) {
  ASSERT_NO_FATAL_FAILURE(MeetByRandomPlay());
  devices.on(D::A, [](Harness& h) {
    EXPECT_EQ(MultiPlayer::MineIs(), "Red");
    EXPECT_TRUE(h.world().services()->rooms().isMasterClient());
    EXPECT_TRUE(P::Multi().MeAsAdmin);
    EXPECT_FALSE(P::Multi().AutoSearch);
    EXPECT_EQ(DiceAndTurn::colors(), (Colors{"Red", "Blue"}));
  });
  devices.on(D::B, [](Harness&) {
    EXPECT_EQ(MultiPlayer::MineIs(), "Blue");
    EXPECT_FALSE(P::Multi().MeAsAdmin);
    EXPECT_EQ(DiceAndTurn::colors(), (Colors{"Red", "Blue"}));
  });
}

// A waits with the other game, so B's search keeps landing in a room it cannot use. After the last
// retry B has to settle in a room of its own, and A must be left alone in its lobby.
TEST_P(Rooms, RandomPlayMeetingOnlyTheOtherGameRetriesElevenTimesThenWaitsInItsOwnRoom) {
  devices.on(D::A, [](Harness& h) {
    SceneManagementGame::GameType() = "Snake";
    ASSERT_TRUE(P::PlayRandom(h));
  });
  Until(D::A, [](Harness& h) { return P::Shown(h, "Lobby"); });
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::PlayRandom(h)); });
  int joins = 0, highest = 0;
  bool inSnakesRoom = false;
  ASSERT_TRUE(devices.runUntil(
      D::B,
      [&](Harness& h) {
        // autoCount is back at 0 when the search is over, so its peak can only be caught while the
        // search runs; the predicate therefore also records.
        highest = std::max(highest, P::Multi().autoCount);
        const eng::RoomState* room = RoomOf(h);
        bool snakes = room && eng::PropertyText(room->properties, "Type") == "Snake";
        // Counts only the step from outside into a snakes room, so a stay that lasts several looks
        // counts once: out, in, in, out, in gives 2.
        if (snakes && !inSnakesRoom) ++joins;
        inSnakesRoom = snakes;
        // Ends only in a Ludo room whose lobby is showing, which B reaches after giving up on A's
        // room.
        return room && eng::PropertyText(room->properties, "Type") == "Ludo" && P::Shown(h, "Lobby");
      },
      10));
  devices.on(D::B, [&highest](Harness& h) {
    EXPECT_EQ(highest, 11);
    EXPECT_EQ(P::Multi().autoCount, 0);
    EXPECT_TRUE(P::Multi().MatchMakingDone);
    EXPECT_EQ(RoomOf(h)->players.size(), 1u);
    EXPECT_EQ(h.world().activeScene(), "Menu");
  });
  EXPECT_EQ(joins, 12) << "the first join and eleven retries, each in the snakes room";
  // Over a network the word of B's last leave may still be on its way to A.
  EXPECT_TRUE(devices.runUntil(
      D::A, [](Harness& h) { return RoomOf(h) && RoomOf(h)->players.size() == 1u; }, 5));
  devices.on(D::A, [](Harness& h) { EXPECT_EQ(h.world().activeScene(), "Menu"); });
}

// The join and the cancel happen in one step with no frames between them, so the cancel comes
// while the join is still under way.
TEST_P(Rooms, CancellingTheWaitLeavesTheRoomWhenTheJoinCompletes) {
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(P::CreateRoom(h, "den")); });
  Until(D::A, [](Harness& h) { return P::Shown(h, "Lobby"); });
  devices.on(D::B, [](Harness& h) {
    ASSERT_TRUE(P::JoinRoom(h, "den"));
    ASSERT_TRUE(h.tap("LoadingButton"));
  });
  // A fixed time and not a wait for a condition: B is in no room at the start too, so such a wait
  // would end before the join had a chance to complete.
  devices.seconds(2.5);
  devices.on(D::B, [](Harness& h) {
    EXPECT_EQ(RoomOf(h), nullptr);
    EXPECT_FALSE(P::Shown(h, "Lobby"));
    EXPECT_TRUE(P::Multi().PlayersActive.empty()) << "no lobby routine runs";
  });
  devices.on(D::A, [](Harness& h) {
    EXPECT_EQ(RoomOf(h)->players.size(), 1u);
    EXPECT_EQ(P::RowNames(), Colors{"Ace"});
  });
}

TEST_P(Rooms, ALostConnectionInTheMenuIsAskedForAgainEverySecondAndANewRoomRunsOneLobby) {
  if (GetParam() != OnlineDevices::Services::InProcess)
    GTEST_SKIP() << "over the network a short drop is resumed unnoticed; net/ tests the drop past the grace";
  MeetInDen();
  // Taken while one lobby is running, as the measure for the count after the reconnection; a lobby
  // routine left over from the first room would make the later count higher.
  const size_t routines = devices.on(D::A, [](Harness& h) { return h.world().routines().count(); });
  // Refusal is switched on before the drop, so that no attempt to reconnect can slip through in
  // between.
  devices.inProcess().setRefuseConnections(true);
  devices.inProcess().dropConnection(D::A);
  // The extra tenth keeps the looks clear of the attempts: with one attempt a second, those at
  // about 1, 2, 3 and 4 seconds put one before the look at 1.1 and exactly three more before the
  // look at 4.1.
  devices.seconds(1.1);
  size_t drops = 0;
  devices.on(D::A, [&drops](Harness& h) {
    EXPECT_FALSE(P::Multi().Connected);
    EXPECT_TRUE(P::Shown(h, "ConnectionPanel")) << "put up by the next attempt";
    drops = h.world().log().count("Disconnected from the room service");
    EXPECT_GE(drops, 1u);
  });
  devices.seconds(3);
  devices.on(D::A, [drops](Harness& h) {
    EXPECT_EQ(h.world().log().count("Disconnected from the room service"), drops + 3)
        << "one refusal a second";
    EXPECT_TRUE(P::RowNames().empty()) << "out of the room the lobby shows nobody";
  });
  devices.on(D::B, [](Harness&) { EXPECT_EQ(P::RowNames(), Colors{"Bo"}); });

  devices.inProcess().setRefuseConnections(false);
  // Attempts come once a second, so the first one after the refusal ends must succeed within 1.2
  // seconds.
  Until(
      D::A, [](Harness&) { return P::Multi().Connected; }, 1.2);
  devices.frames(1);
  devices.on(D::A, [](Harness& h) {
    EXPECT_FALSE(P::Shown(h, "ConnectionPanel"));
    ASSERT_TRUE(h.tap("Leave"));
    ASSERT_TRUE(P::CreateRoom(h, "den2"));
  });
  Until(D::A, [](Harness&) { return P::RowNames() == Colors{"Ace"}; });
  devices.on(D::A, [routines](Harness& h) {
    EXPECT_EQ(h.world().routines().count(), routines) << "one lobby routine, as before the drop";
  });
}

TEST_P(Rooms, ALostConnectionOnTheBoardPutsUpOnePanelWhoseButtonReturnsToTheMenu) {
  if (GetParam() != OnlineDevices::Services::InProcess)
    GTEST_SKIP() << "over the network a short drop is resumed unnoticed; net/ tests the drop past the grace";
  ASSERT_NO_FATAL_FAILURE(MeetByRandomPlay());
  devices.seconds(0.6);
  devices.inProcess().setRefuseConnections(true);
  devices.inProcess().dropConnection(D::B);
  // Long enough for the drop and about three refused attempts, which gives the lower bound of 4
  // below.
  devices.seconds(3.5);
  devices.on(D::B, [](Harness& h) {
    // The drop, then about one refused attempt a second, not one a frame.
    const size_t disconnections = h.world().log().count("Disconnected from the room service");
    EXPECT_GE(disconnections, 4u);
    EXPECT_LE(disconnections, 6u);
    std::vector<eng::Object*> panels;
    // Walks all the root objects because a lookup by name yields a single object and could not
    // show a second panel; inactive ones of the same name do not count.
    for (eng::Object* o : h.world().roots())
      if (o->name() == "DisconnectedPanel" && o->activeInHierarchy()) panels.push_back(o);
    ASSERT_EQ(panels.size(), 1u) << "one panel, however many attempts";
    ASSERT_TRUE(h.tap(*panels[0]->child(0)->child(1)));
  });
  // Connections are still refused here, so the way back to the menu must not depend on being
  // connected.
  Until(
      D::B, [](Harness& h) { return h.world().activeScene() == "Menu"; }, 2);
}

// The result becomes part of each test's name, so it has to be unique for each service and made of
// letters, digits and underscores only.
std::string ServicesName(const ::testing::TestParamInfo<OnlineDevices::Services>& info) {
  return OnlineServers::name(info.param);
}

INSTANTIATE_TEST_SUITE_P(Services, Rooms, ::testing::ValuesIn(OnlineServers::all()), ServicesName);
// A derived fixture needs its own instantiation, and it runs only the tests declared for it: those
// of Rooms are not repeated with three devices.
INSTANTIATE_TEST_SUITE_P(Services, ThreeRooms, ::testing::ValuesIn(OnlineServers::all()), ServicesName);

}  // namespace
