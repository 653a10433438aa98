// "Play again" on the online result panel, through taps and frames on two devices that met by
// random play (A "Ace" plays Red, B "Bo" plays Blue), on both boards and over every service.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ludo/BoardText.h"
#include "ludo/CellLookup.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/TurnCore.h"
#include "online/MultiPlayer.h"
#include "online/Rejoin.h"
#include "online/Rematch.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/support/OnlineBoardFixture.h"
#include "tests/support/OnlinePlayer.h"

namespace {

using D = OnlineDevices::Device;
using P = OnlinePlayer;
using Texts = std::vector<std::string>;

bool Over(Harness&) {
  WinnerList* results = WinnerList::GetWinner().get();
  return results && results->GameOver;
}

std::string Status(Harness& h) {
  return P::Shown(h, "RematchStatus") ? h.find("RematchStatus")->text->text : std::string();
}

// The names on the result rows, in order.
Texts Rows(Harness& h) {
  Texts rows;
  for (eng::Object* row : h.find("SpawnPanel")->children()) rows.push_back(row->child(1)->text->text);
  return rows;
}

const eng::RoomState* RoomOf(Harness& h) {
  return h.world().services()->rooms().room();
}

class RematchBoard : public OnlineBoardFixture {
 protected:
  RematchBoard() = default;
  explicit RematchBoard(net::InProcessServer::Settings settings) : OnlineBoardFixture(settings) {}

  void SetUp() override {
    OnlineBoardFixture::SetUp();
    if (HasFatalFailure()) return;
    devices.setFrameTime(0.05);
  }

  // Taps what the player of h would tap now: the dice when his colour may roll, and on the Ludo
  // board the first ghuti his roll can move.
  static void Tap(Harness& h) {
    TurnCore* turn = TurnCore::OnBoard();
    if (!turn || Over(h) || Rejoin::Rebuilding() || turn->IsTurnOf != MultiPlayer::MineIs()) return;
    if (turn->allowDice) {
      h.tap(*turn->Dice);
      return;
    }
    DiceAndTurn* ludo = DiceAndTurn::turn().get();
    if (!Ludo() || !ludo || !ludo->AllowedSelection || ludo->AllowMove || ludo->DestValue == 0) return;
    for (eng::Object* g : h.world().tagged(ludo->IsTurnOf)) {
      const HoldingDatas* held = g->getComponent<HoldingDatas>();
      if (!held || held->GotOver || (!held->InBoard && ludo->DestValue != 6)) continue;
      if (held->InBoard && held->AboutToRipe &&
          held->max - CellLookup::NumberOf(held->CurrentCell.get()) < ludo->DestValue)
        continue;
      if (h.tap(*g)) return;
    }
  }

  // Both players play the match on their boards until it is over on both; the boards end equal.
  void PlayToTheEnd() {
    bool over = false;
    for (int round = 0; round < 40000 && !over; ++round) {
      devices.on(D::A, Tap);
      devices.on(D::B, Tap);
      devices.frames(1);
      over = devices.on(D::A, Over) && devices.on(D::B, Over);
    }
    ASSERT_TRUE(over) << "the match ended on both devices";
    devices.frames(2);
    const std::string board = devices.on(D::A, [](Harness& h) { return BoardText::Of(h.world()); });
    EXPECT_EQ(board, devices.on(D::B, [](Harness& h) { return BoardText::Of(h.world()); }));
    const Texts winners = devices.on(D::A, [](Harness&) { return WinnerList::GetWinner()->winners; });
    EXPECT_EQ(winners, devices.on(D::B, [](Harness&) { return WinnerList::GetWinner()->winners; }));
    EXPECT_EQ(devices.on(D::A, Rows), devices.on(D::B, Rows));
  }

  // Runs frames until d says text on its result panel.
  void UntilSays(D d, const std::string& text, double seconds = 2) {
    ASSERT_TRUE(devices.runUntil(
        d, [&text](Harness& h) { return Status(h) == text; }, seconds))
        << "device " << d << " says \"" << text << "\", not \""
        << devices.on(d, [](Harness& h) { return Status(h); }) << "\"";
  }

  // Runs only device d's frames (in wall time too, for a network) until done holds.
  void AloneUntil(D d, const std::function<bool(Harness&)>& done, double seconds) {
    bool held = false;
    for (double t = 0; t < seconds && !held; t += devices.frameTime()) {
      held = devices.on(d, [&](Harness& h) {
        Tap(h);
        h.frame(devices.frameTime());
        return done(h);
      });
      if (devices.services() != OnlineDevices::Services::InProcess)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(held) << "device " << d << " alone";
  }
};

TEST_P(RematchBoard, BothPressPlayAgainAndTheSameRoomPlaysANewMatchWithTheSameColoursToItsEnd) {
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  const std::string room = devices.on(D::A, [](Harness& h) { return RoomOf(h)->name; });
  for (D d : {D::A, D::B})
    devices.on(d, [](Harness& h) {
      EXPECT_TRUE(P::Shown(h, "PlayAgainButton")) << "a rematch is on offer";
      EXPECT_EQ(Status(h), "");
    });

  ASSERT_TRUE(devices.on(D::B, [](Harness& h) { return h.tap("PlayAgainButton"); }));
  UntilSays(D::B, "Waiting for Ace to press Play again");
  UntilSays(D::A, "Bo wants to play again");
  devices.on(D::B, [](Harness& h) {
    EXPECT_EQ(h.find("PlayAgainButtonCaption")->text->text, "Ready");
    EXPECT_FALSE(h.tap("PlayAgainButton")) << "pressed once";
  });
  devices.on(D::A, [](Harness& h) { EXPECT_EQ(h.find("PlayAgainButtonCaption")->text->text, "Play again"); });

  // Ace presses last, so his device starts first and Red rolls on the new board while Bo's still
  // shows the result (his phone busy for a long frame, in which both the press and the roll come):
  // that roll waits for Bo's new board.
  const std::string before = devices.on(D::A, [](Harness&) { return P::Multi().DataToBeSent; });
  ASSERT_TRUE(devices.on(D::A, [](Harness& h) { return h.tap("PlayAgainButton"); }));
  ASSERT_NO_FATAL_FAILURE(AloneUntil(
      D::A, [&before](Harness& h) { return OnBoard(h) && P::Multi().DataToBeSent != before; }, 5));
  devices.on(D::A, [](Harness& h) { h.seconds(0.3, 0.05); });  // the roll goes out with a network tick
  if (devices.services() != OnlineDevices::Services::InProcess)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  devices.on(D::B, [](Harness& h) { h.frame(0.7); });
  ASSERT_TRUE(devices.runUntil(
      D::B, [](Harness& h) { return OnBoard(h) && !Over(h); }, 3))
      << "Bo's device follows";

  for (D d : {D::A, D::B})
    devices.on(d, [&room, d](Harness& h) {
      EXPECT_EQ(RoomOf(h)->name, room) << "the same room";
      EXPECT_EQ(MultiPlayer::MineIs(), d == D::A ? "Red" : "Blue") << "the same colours";
      EXPECT_EQ(TurnCore::OnBoard()->TurnColors(), (Texts{"Red", "Blue"}));
      EXPECT_TRUE(TurnCore::OnBoard()->TurnBlocked().empty());
      EXPECT_FALSE(WinnerList::GetWinner()->GameOver);
      EXPECT_TRUE(WinnerList::GetWinner()->winners.empty());
      EXPECT_EQ(h.find("RedPanel")->child(1)->text->text, "Ace");
      EXPECT_EQ(h.find("BluePanel")->child(1)->text->text, "Bo");
    });
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  // The new match counts on its own: one row per player, and the presses for the last match do not
  // count for this one.
  for (D d : {D::A, D::B})
    devices.on(d, [](Harness& h) {
      EXPECT_EQ(Rows(h).size(), 2u);
      EXPECT_EQ(Status(h), "");
      EXPECT_TRUE(P::Shown(h, "PlayAgainButton"));
    });
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("PlayAgainButton")); });
  UntilSays(D::B, "Ace wants to play again");
  devices.seconds(1);
  devices.on(D::A, [](Harness& h) { EXPECT_TRUE(Over(h)) << "one press starts nothing"; });
}

TEST_P(RematchBoard, OnePressesAndTheOtherLeavesThePanelTheOneWhoStaysIsToldAndGoesBackToTheRooms) {
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  ASSERT_TRUE(devices.on(D::A, [](Harness& h) { return h.tap("PlayAgainButton"); }));
  UntilSays(D::B, "Ace wants to play again");
  ASSERT_TRUE(devices.on(D::B, [](Harness& h) { return h.tap("MenuButton"); }));
  UntilSays(D::A, "Blue left the room");
  devices.on(D::A, [](Harness& h) { EXPECT_FALSE(P::Shown(h, "PlayAgainButton")); });
  EXPECT_TRUE(devices.runUntil(
      D::A,
      [](Harness& h) {
        return P::Shown(h, "DepartureNotice") &&
               h.find("DepartureNotice")->child(0)->text->text == "Blue left the room";
      },
      1.1))
      << "the lobby's next pass says it at the top too";
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness& h) { return h.world().activeScene() == MatchColors::MenuScene; }, 4))
      << "back on the menu";
  devices.frames(2);
  devices.on(D::A, [](Harness& h) {
    EXPECT_TRUE(P::Shown(h, "Rooms")) << "on the rooms screen";
    EXPECT_EQ(P::AlertText(h), "Blue left the room");
    EXPECT_EQ(RoomOf(h), nullptr) << "out of the room";
  });
  devices.on(D::B, [](Harness& h) {
    EXPECT_EQ(h.world().activeScene(), MatchColors::MenuScene);
    EXPECT_FALSE(P::Shown(h, "MultiPlayerPanel")) << "the leaver went where he asked to: the menu";
  });
  // The one sent back plays on: a new search from there finds a room.
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(P::PlayRandom(h)); });
  EXPECT_TRUE(devices.runUntil(
      D::A, [](Harness& h) { return P::Shown(h, "Lobby"); }, 3));
}

TEST_P(RematchBoard, BothLeaveThePanelAndBothAreOnTheMenuWithNothingToTell) {
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  for (D d : {D::A, D::B}) devices.on(d, [](Harness& h) { ASSERT_TRUE(h.tap("MenuButton")); });
  for (D d : {D::A, D::B})
    ASSERT_TRUE(devices.runUntil(
        d, [](Harness& h) { return h.world().activeScene() == MatchColors::MenuScene; }, 2));
  devices.seconds(4);
  for (D d : {D::A, D::B})
    devices.on(d, [](Harness& h) {
      EXPECT_EQ(h.world().activeScene(), MatchColors::MenuScene);
      EXPECT_FALSE(P::Shown(h, "MultiPlayerPanel"));
      EXPECT_EQ(P::AlertText(h), "");
      EXPECT_EQ(RoomOf(h), nullptr);
    });
}

// A match that ends because a player left has nobody for a rematch: none is offered, and the
// player left alone stays with his result.
TEST_P(RematchBoard, AMatchEndedByADepartureOffersNoRematch) {
  devices.on(D::B, [](Harness& h) {
    ASSERT_TRUE(h.tap("LeaveButton"));
    ASSERT_TRUE(h.tap("Yes"));
  });
  ASSERT_TRUE(devices.runUntil(D::A, Over, 2));
  devices.seconds(Rematch::kBackSeconds + 1);
  devices.on(D::A, [](Harness& h) {
    EXPECT_FALSE(P::Shown(h, "PlayAgainButton"));
    EXPECT_EQ(Status(h), "");
    EXPECT_EQ(h.world().activeScene(), Scene());
  });
}

// In this process only, where the rules give no resume grace: a connection that ends on the result
// panel is a player who left instead.
class RematchInProcess : public RematchBoard {};

TEST_P(RematchInProcess, AConnectionGoneOnTheResultPanelSendsTheOtherBackToTheRooms) {
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  ASSERT_TRUE(devices.on(D::A, [](Harness& h) { return h.tap("PlayAgainButton"); }));
  devices.inProcess().setRefuseConnections(true);
  devices.inProcess().dropConnection(D::B);
  UntilSays(D::A, "Blue left the room");
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness& h) { return h.world().activeScene() == MatchColors::MenuScene; }, 4));
  devices.frames(2);
  devices.on(D::A, [](Harness& h) {
    EXPECT_TRUE(P::Shown(h, "Rooms"));
    EXPECT_EQ(P::AlertText(h), "Blue left the room");
  });
}

// A press is kept with the player's properties, which outlive the room: in the next room it counts
// for nothing.
TEST_P(RematchInProcess, APressMadeInAnEarlierRoomDoesNotCountInTheNext) {
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  ASSERT_TRUE(devices.on(D::A, [](Harness& h) { return h.tap("PlayAgainButton"); }));
  UntilSays(D::B, "Ace wants to play again");
  ASSERT_TRUE(devices.on(D::B, [](Harness& h) { return h.tap("MenuButton"); }));
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness& h) { return P::Shown(h, "Rooms") && P::Shown(h, "AutoSearchButton"); }, 5));
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(P::PlayRandom(h)); });
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness& h) { return P::Shown(h, "Lobby"); }, 2));
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(h.tap("OnlineButton")); });
  ASSERT_TRUE(devices.runUntil(
      D::B, [](Harness& h) { return P::Shown(h, "AutoSearchButton"); }, 2));
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::PlayRandom(h)); });
  for (D d : {D::A, D::B})
    ASSERT_TRUE(devices.runUntil(
        d, [](Harness& h) { return OnBoard(h) && !Over(h); }, 4));
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  ASSERT_TRUE(devices.on(D::B, [](Harness& h) { return h.tap("PlayAgainButton"); }));
  UntilSays(D::B, "Waiting for Ace to press Play again");
  UntilSays(D::A, "Bo wants to play again");
  devices.seconds(1);
  for (D d : {D::A, D::B})
    devices.on(d, [](Harness& h) { EXPECT_TRUE(Over(h)) << "one press starts nothing"; });
}


class RematchRejoin : public RematchBoard {
 protected:
  RematchRejoin() : RematchBoard(OnlineServers::InProcessSettingsWithGrace()) {}

  // Both press "Play again" and both boards show the new match.
  void BothPress() {
    for (D d : {D::A, D::B}) ASSERT_TRUE(devices.on(d, [](Harness& h) { return h.tap("PlayAgainButton"); }));
    for (D d : {D::A, D::B})
      ASSERT_TRUE(devices.runUntil(
          d, [](Harness& h) { return OnBoard(h) && !Over(h); }, 5))
          << "device " << d << " plays the rematch";
  }
};

// Bo's game restarts in the middle of the room's second match and rejoins it: his presses on its
// result panel still ask for the same next match as Ace's, so the third match starts.
TEST_P(RematchRejoin, AGameRestartedMidSeriesPressesForTheSameNextMatch) {
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  ASSERT_NO_FATAL_FAILURE(BothPress());
  for (int i = 0; i < 60; ++i) {
    devices.on(D::A, Tap);
    devices.on(D::B, Tap);
    devices.frames(1);
  }
  devices.restart(D::B, 41);
  devices.on(D::B, [](Harness& h) { h.load(MatchColors::SplashScene); });
  ASSERT_TRUE(devices.runUntil(
      D::B, [](Harness& h) { return OnBoard(h) && P::Multi().Rematches == 1 && !Rejoin::Rebuilding(); }, 10))
      << "the restarted game is back on the board of the room's first rematch";
  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd());
  ASSERT_NO_FATAL_FAILURE(BothPress());
  for (D d : {D::A, D::B}) EXPECT_EQ(devices.on(d, [](Harness&) { return P::Multi().Rematches; }), 2);
}

INSTANTIATE_TEST_SUITE_P(Boards, RematchRejoin,
                         ::testing::Combine(::testing::Values(MatchColors::LudoScene,
                                                              MatchColors::SnakeScene),
                                            ::testing::Values(OnlineDevices::Services::InProcess)),
                         OnlineBoardFixture::Name);

INSTANTIATE_TEST_SUITE_P(Boards, RematchInProcess,
                         ::testing::Combine(::testing::Values(MatchColors::LudoScene,
                                                              MatchColors::SnakeScene),
                                            ::testing::Values(OnlineDevices::Services::InProcess)),
                         OnlineBoardFixture::Name);

INSTANTIATE_TEST_SUITE_P(Boards, RematchBoard,
                         OnlineBoardFixture::Params({MatchColors::LudoScene, MatchColors::SnakeScene}),
                         OnlineBoardFixture::Name);

}  // namespace
