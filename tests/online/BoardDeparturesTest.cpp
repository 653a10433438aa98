#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "online/TurnClock.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/support/OnlineBoardFixture.h"
#include "tests/support/OnlinePlayer.h"

namespace {

using Colors = std::vector<std::string>;
using D = OnlineDevices::Device;
using P = OnlinePlayer;

bool Contains(const Colors& list, const std::string& c) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

// The name of the cell ghuti stands on, or "-" in its base.
std::string CellOf(Harness& h, const std::string& ghuti) {
  const eng::Object* cell = h.find(ghuti)->getComponent<HoldingDatas>()->CurrentCell.get();
  return cell ? cell->name() : "-";
}

// The disconnected panels up on h's board.
std::vector<eng::Object*> DisconnectedPanels(Harness& h) {
  std::vector<eng::Object*> panels;
  for (eng::Object* o : h.world().roots())
    if (o->name() == "DisconnectedPanel" && o->activeInHierarchy()) panels.push_back(o);
  return panels;
}

// A random-play match on two devices (A plays Red and B plays Blue), on the board and over the
// services of the parameter.
class OnlineBoard : public OnlineBoardFixture {
 protected:
  void SetUp() override {
    OnlineBoardFixture::SetUp();
    if (HasFatalFailure()) return;
    devices.seconds(0.6);
  }

  // What the board's turn controller says, on the device of h.
  std::string OnTurn() const {
    return Ludo() ? DiceAndTurn::turn()->IsTurnOf : DiceAndTurnSnake::turn()->IsTurnOf;
  }
  bool DiceAllowed() const {
    return Ludo() ? DiceAndTurn::turn()->allowDice : DiceAndTurnSnake::turn()->allowDice;
  }
  int Rolled() const { return Ludo() ? DiceAndTurn::turn()->DestValue : DiceAndTurnSnake::turn()->DestValue; }
  const Colors& Blocked() const {
    return Ludo() ? DiceAndTurn::blockedColors() : DiceAndTurnSnake::blockedColors();
  }
  const Colors& TurnOrder() const { return Ludo() ? DiceAndTurn::colors() : DiceAndTurnSnake::colors(); }
  bool ResultsShown() const {
    WinnerList* w = WinnerList::GetWinner().get();
    return w && w->WinnerPanel && w->WinnerPanel->activeSelf();
  }
  // Taps the dice on device d, which rolls face, once its roll prompt shows (the device on turn
  // rolls once the room service has made it the master client).
  void Roll(D d, int face) {
    ASSERT_TRUE(devices.runUntil(
        d, [](Harness& h) { return h.find("cahcha")->activeInHierarchy(); }, 1))
        << "the roll prompt shows on device " << d;
    devices.on(d, [face](Harness& h) {
      h.random().dice({face});
      ASSERT_TRUE(h.tap("Dice"));
    });
  }
  // Runs frames until the turn is on colour on both devices.
  void UntilTurnOf(const std::string& colour, std::vector<D> on = {D::A, D::B}, double seconds = 3) {
    for (D d : on)
      ASSERT_TRUE(devices.runUntil(
          d, [&](Harness&) { return OnTurn() == colour && DiceAllowed(); }, seconds))
          << "device " << d << " waits for " << colour;
  }
};

TEST_P(OnlineBoard, AnOpponentWhoLeavesOnHisTurnIsNamedAndTheMatchEndsWithThePlacesWithinOneSecond) {
  // Red's 2 moves nothing off the base (Ludo) and is a plain step on the snakes board: Blue's turn.
  Roll(D::A, 2);
  UntilTurnOf("Blue");
  devices.on(D::B, [](Harness& h) {
    ASSERT_TRUE(h.tap("LeaveButton"));
    ASSERT_TRUE(h.tap("Yes"));
  });
  ASSERT_TRUE(devices.runUntil(
      D::A, [this](Harness&) { return Contains(Blocked(), "Blue"); }, 1.1))
      << "the lobby's next pass notices the departure";
  devices.frames(1);
  devices.on(D::A, [this](Harness& h) {
    EXPECT_EQ(OnTurn(), "Red") << "the departed player's turn is passed by force";
    eng::Object* panel = h.find("BluePanel");
    EXPECT_EQ(panel->child(0)->image->sprite.art, "online/noAvatar");
    EXPECT_EQ(panel->child(1)->text->text, "");
    EXPECT_EQ(h.find("RedPanel")->child(1)->text->text, "Ace");
  });
  devices.on(D::A, [this](Harness& h) {
    eng::Object* notice = h.find("DepartureNotice");
    EXPECT_TRUE(notice->activeInHierarchy()) << "the player left alone is told who left";
    EXPECT_EQ(notice->child(0)->text->text, "Blue left the match");
    EXPECT_TRUE(ResultsShown()) << "nobody is left to play against: the result at once";
    EXPECT_TRUE(WinnerList::GetWinner()->GameOver);
    // The Ludo turn order keeps its colours; the snakes one follows the room.
    EXPECT_EQ(TurnOrder(), (Ludo() ? Colors{"Red", "Blue"} : Colors{"Red"}));
  });
  devices.on(D::A, [this](Harness& h) {
    std::vector<std::string> rows;
    for (eng::Object* row : h.find("SpawnPanel")->children()) rows.push_back(row->child(1)->text->text);
    // The snakes board shows the one player left; the Ludo board gives the leaver his place too.
    EXPECT_EQ(rows, (Ludo() ? Colors{"Ace", "Bo (left)"} : Colors{"Ace"}));
    EXPECT_EQ(h.find("SpawnPanel")->child(0)->child(0)->child(0)->image->sprite.name,
              WinnerList::GetWinner()->rankBadge[0].name)
        << "the player left alone takes first place";
    h.random().dice({6});
    h.tap("Dice");
    EXPECT_EQ(Rolled(), 0) << "the dice stay still once the match is over";
  });
  devices.seconds(4.1);
  devices.on(D::A, [](Harness& h) { EXPECT_FALSE(h.find("DepartureNotice")->activeInHierarchy()); });
}

TEST_P(OnlineBoard, EachPlayerHasTheChatControlOnHisOwnPanelAndHisMessageTypedThereShowsOnBothBoards) {
  devices.on(D::A, [](Harness& h) {
    EXPECT_TRUE(P::Shown(h, "RedChat"));
    EXPECT_FALSE(P::Shown(h, "BlueChat"));
    ASSERT_TRUE(h.tap("RedChat"));
    // The box opens with its field ready for typing, and says how much more it takes.
    ASSERT_EQ(h.world().input().focused(), h.find("ChatInput"));
    ASSERT_TRUE(h.world().input().type("good luck"));
  });
  devices.frames(1);
  devices.on(D::A, [](Harness& h) {
    EXPECT_EQ(h.find("ChatCharactersLeft")->text->text, "31 characters left");
    ASSERT_TRUE(h.world().input().type(std::string(40, 'x')));
  });
  devices.frames(1);
  devices.on(D::A, [](Harness& h) {
    EXPECT_EQ(h.find("ChatCharactersLeft")->text->text, "0 characters left");
    for (int i = 0; i < 31; ++i) h.world().input().backspace();
    // Enter sends, as the send control does, and closes the box.
    ASSERT_TRUE(h.world().input().submit());
    EXPECT_FALSE(P::Shown(h, "ChatBox"));
    EXPECT_EQ(h.world().input().focused(), nullptr);
  });
  devices.on(D::B, [](Harness& h) {
    EXPECT_TRUE(P::Shown(h, "BlueChat"));
    EXPECT_FALSE(P::Shown(h, "RedChat"));
  });
  for (D d : {D::A, D::B})
    ASSERT_TRUE(devices.runUntil(
        d,
        [](Harness& h) {
          return P::Shown(h, "RedBubble") && h.find("RedBubbleText")->text->text == "good luck";
        },
        0.5))
        << "device " << d;
}

// In this process only, where the rules give no resume grace: over the network a short drop is
// resumed unnoticed, and net/ tests the drop that outlasts the grace.
class OnlineBoardInProcess : public OnlineBoard {};

// A lost connection on a board: the device that lost it puts up one disconnected panel however often
// it asks again, and its button leads back to the menu; for the other device the player has left.
TEST_P(OnlineBoardInProcess, ALostConnectionPutsUpOnePanelThereAndTakesThePlayerOutOfTheMatchHere) {
  devices.inProcess().setRefuseConnections(true);
  devices.inProcess().dropConnection(D::B);
  devices.seconds(3.2);
  devices.on(D::B, [](Harness& h) {
    EXPECT_EQ(DisconnectedPanels(h).size(), 1u) << "one panel, however many attempts";
    EXPECT_GE(h.world().log().count("Disconnected from the room service"), 3u) << "asked again each second";
    EXPECT_EQ(h.world().input().hitTest(h.find("Dice")->worldPosition()), DisconnectedPanels(h).front())
        << "the panel covers the board";
  });
  devices.on(D::A, [this](Harness& h) {
    EXPECT_TRUE(Contains(Blocked(), "Blue"));
    EXPECT_EQ(h.find("BluePanel")->child(1)->text->text, "");
    EXPECT_TRUE(DisconnectedPanels(h).empty());
  });
  devices.on(D::B,
             [](Harness& h) { ASSERT_TRUE(h.tap(*DisconnectedPanels(h).front()->child(0)->child(1))); });
  ASSERT_TRUE(devices.runUntil(
      D::B, [](Harness& h) { return h.world().activeScene() == MatchColors::MenuScene; }, 2));
}

class OnlineLudo : public OnlineBoard {};

// The departure can come while the leaver's last walk is still under way: the match ends at once
// for the player left alone, and the walk still makes the steps of the roll it was chosen with.
TEST_P(OnlineLudo, AWalkUnderWayWhenItsPlayerLeavesKeepsItsOwnRollBehindTheResult) {
  Roll(D::A, 2);
  UntilTurnOf("Blue");
  for (int entry = 0; entry < 2; ++entry) {  // a 6 brings Blue1 in, the bonus 6 walks it
    Roll(D::B, 6);
    devices.seconds(0.6);
    devices.on(D::B, [](Harness& h) { ASSERT_TRUE(h.tap("Blue1")); });
    devices.seconds(entry == 0 ? 2 : 0.3);
  }
  devices.on(D::B, [](Harness& h) {
    ASSERT_TRUE(h.tap("LeaveButton"));
    ASSERT_TRUE(h.tap("Yes"));
  });
  ASSERT_TRUE(devices.runUntil(
      D::A, [this](Harness&) { return ResultsShown(); }, 1.2));
  devices.on(D::A, [](Harness& h) {
    EXPECT_NE(CellOf(h, "Blue1"), "46") << "the walk is still under way when the match ends";
  });
  devices.seconds(2);
  devices.on(D::A, [](Harness& h) {
    EXPECT_EQ(CellOf(h, "Blue1"), "46") << "six steps from Blue's start cell 40, not two";
    EXPECT_EQ(CellOf(h, "Red1"), "-");
  });
}

// A player not on turn who makes himself the master client and streams a record (here a choice of
// the ghuti the player on turn is about to choose) changes nothing on the board he seized.
TEST_P(OnlineLudo, ATurnRecordFromAPlayerWhoseColourIsNotOnTurnIsDropped) {
  Roll(D::A, 6);
  devices.seconds(0.6);
  devices.on(D::A, [](Harness&) {
    ASSERT_EQ(DiceAndTurn::turn()->IsTurnOf, "Red");
    ASSERT_TRUE(DiceAndTurn::turn()->AllowedSelection) << "Red's 6 waits for Red's choice";
  });
  // Red's device asks for the master client back at every frame while Red is on turn; here it holds
  // back for a second (as if its requests always reached the service first), so that Blue's
  // seizure lasts.
  devices.on(D::A, [](Harness&) { MultiPlayer::MineIs() = "Yellow"; });
  devices.on(D::B, [](Harness& h) {
    eng::RoomService& rooms = h.world().services()->rooms();
    rooms.setMasterClient(rooms.localActor());
    MultiPlayer::multiPlayer()->TurnRecordMade("f,6,t,Red1," + h.world().deviceId() + ",123456");
  });
  devices.seconds(1);
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(h.world().services()->rooms().isMasterClient()); });
  devices.on(D::A, [](Harness&) { MultiPlayer::MineIs() = "Red"; });
  devices.on(D::A, [](Harness& h) {
    EXPECT_EQ(CellOf(h, "Red1"), "-") << "Red1 stays in its base";
    EXPECT_TRUE(DiceAndTurn::turn()->AllowedSelection) << "the choice is still Red's";
    EXPECT_TRUE(h.logged("Turn record dropped: it comes from player 2 (Blue), and Red is on turn"));
  });
  // Red's device lost the role on its turn: the choice it makes before it sees so goes nowhere, and
  // its board is taken back to the room's records (Red's 6, its choice still open).
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("Red1")); });
  devices.seconds(2);
  devices.on(D::A, [](Harness& h) {
    EXPECT_EQ(CellOf(h, "Red1"), "-");
    EXPECT_TRUE(h.logged("the board is rebuilt from the room's stream"));
  });
  // Nothing comes from the device that took the role: Red's device plays its turn again.
  devices.seconds(TurnClock::kReclaimSeconds + 1);
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("Red1")); });
  devices.seconds(2);
  for (D d : {D::A, D::B})
    devices.on(d, [](Harness& h) { EXPECT_EQ(CellOf(h, "Red1"), "1") << "Red's own choice plays"; });
}

INSTANTIATE_TEST_SUITE_P(Board, OnlineLudo, OnlineBoardFixture::Params({MatchColors::LudoScene}),
                         OnlineBoardFixture::Name);

INSTANTIATE_TEST_SUITE_P(BothBoards, OnlineBoardInProcess,
                         ::testing::Combine(::testing::Values(MatchColors::LudoScene,
                                                              MatchColors::SnakeScene),
                                            ::testing::Values(OnlineDevices::Services::InProcess)),
                         OnlineBoardFixture::Name);

INSTANTIATE_TEST_SUITE_P(BothBoards, OnlineBoard,
                         OnlineBoardFixture::Params({MatchColors::LudoScene, MatchColors::SnakeScene}),
                         OnlineBoardFixture::Name);

}  // namespace
