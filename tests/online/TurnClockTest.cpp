#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "online/MultiPlayer.h"
#include "online/TurnClock.h"
#include "online/TurnRecord.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/support/OnlineBoardFixture.h"

namespace {

using D = OnlineDevices::Device;

// A random-play match on two devices (A plays Red and B plays Blue) whose players leave the clock to
// run out, on the board and over the services of the parameter.
class TurnClockBoard : public OnlineBoardFixture {
 protected:
  void SetUp() override {
    OnlineBoardFixture::SetUp();
    if (HasFatalFailure()) return;
    // Whole minutes of game time pass in these tests: coarse frames keep them quick (and a frozen
    // device's connection within what the server waits for a pong).
    devices.setFrameTime(0.05);
    devices.seconds(0.5);
  }

  static TurnCore& Turn() {
    if (Ludo()) return *DiceAndTurn::turn().get();
    return *DiceAndTurnSnake::turn().get();
  }
  static TurnClock& Clock(Harness& h) { return *TurnClock::OnBoard(h.world()); }
  static bool ReadyFor(const std::string& colour) {
    return Turn().IsTurnOf == colour && Turn().allowDice && !Turn().Shaking();
  }
  // Every ghuti's cell, and the colour on turn: what the two boards must agree on.
  static std::string Board(Harness& h) {
    std::string text = Turn().IsTurnOf;
    for (const std::string& colour : MatchColors::All())
      for (eng::Object* g : h.world().findAllWithTag(colour))
        if (auto* data = g->getComponent<HoldingDatas>()) {
          const eng::Object* cell = data->CurrentCell.get();
          text += " " + g->name() + "@" + (cell ? cell->name() : "base");
        }
    return text;
  }
  std::string BoardOf(D d) {
    return devices.on(d, [](Harness& h) { return Board(h); });
  }
  // The next dice faces drawn on device d.
  void Script(D d, std::vector<int> faces) {
    devices.on(d, [&faces](Harness& h) { h.random().dice(faces); });
  }
  // The player of device d (playing colour) taps a roll of face once his prompt shows.
  void Rolls(D d, const std::string& colour, int face) {
    ASSERT_TRUE(devices.runUntil(
        d, [&colour](Harness& h) { return ReadyFor(colour) && h.find("cahcha")->activeInHierarchy(); }, 3))
        << colour << " may roll on device " << d;
    Script(d, {face});
    devices.on(d, [](Harness& h) { ASSERT_TRUE(h.tap("Dice")); });
  }
  // Red taps a roll of face (a face that moves nothing hands the turn to Blue).
  void RedRolls(int face) { Rolls(D::A, "Red", face); }
  void UntilReady(D d, const std::string& colour, double seconds) {
    ASSERT_TRUE(devices.runUntil(
        d, [&colour](Harness&) { return ReadyFor(colour); }, seconds))
        << "device " << d << " waits for " << colour;
  }
  // After a board was taken back, the match plays on live: a turn of each, and the boards agree.
  void PlaysOnLive() {
    Rolls(D::B, "Blue", 3);
    RedRolls(2);
    UntilReady(D::A, "Blue", 3);
    UntilReady(D::B, "Blue", 3);
    EXPECT_EQ(BoardOf(D::A), BoardOf(D::B));
  }
  bool ResultsShown() {
    WinnerList* w = WinnerList::GetWinner().get();
    return w && w->WinnerPanel && w->WinnerPanel->activeSelf();
  }
};

TEST_P(TurnClockBoard, BothPanelsShowTheSameClockOfTheColourOnTurnOnly) {
  devices.seconds(10);
  double left[2];
  for (D d : {D::A, D::B})
    devices.on(d, [&left, d](Harness& h) {
      left[d] = Clock(h).SecondsLeft();
      eng::Object* red = h.find("RedClock");
      EXPECT_TRUE(red->activeInHierarchy()) << "device " << d;
      EXPECT_FALSE(h.find("BlueClock")->activeInHierarchy()) << "device " << d;
      EXPECT_EQ(red->child(0)->text->text, std::to_string(static_cast<int>(std::ceil(left[d]))));
      EXPECT_EQ(red->image->sprite.art, "clock/" + red->child(0)->text->text);
    });
  EXPECT_GT(left[D::A], 18);
  EXPECT_LT(left[D::A], 20.5);
  EXPECT_NEAR(left[D::A], left[D::B], 0.25) << "both clocks start from the same point of the match";
  // The clock moves to Blue's panel with the turn, full again.
  RedRolls(2);
  UntilReady(D::A, "Blue", 3);
  UntilReady(D::B, "Blue", 3);
  for (D d : {D::A, D::B})
    devices.on(d, [d](Harness& h) {
      EXPECT_FALSE(h.find("RedClock")->activeInHierarchy()) << "device " << d;
      EXPECT_TRUE(h.find("BlueClock")->activeInHierarchy()) << "device " << d;
      EXPECT_GT(Clock(h).SecondsLeft(), 29) << "device " << d;
    });
}

TEST_P(TurnClockBoard, APlayerWhoDoesNotTapHasHisTurnPlayedByTheClockOnHisOwnDevice) {
  // Red's player looks away; the clock rolls for him, a 2 that moves nothing.
  Script(D::A, {2});
  devices.seconds(27);
  devices.on(D::A, [](Harness&) { EXPECT_TRUE(ReadyFor("Red")) << "the clock has not run out yet"; });
  UntilReady(D::B, "Blue", 3);
  UntilReady(D::A, "Blue", 1);
  devices.on(D::A, [](Harness& h) {
    EXPECT_TRUE(h.logged("The turn clock plays Red's turn here"));
    EXPECT_FALSE(h.logged("Nothing came from")) << "nobody else needed to take it";
    const std::string& sent = MultiPlayer::multiPlayer()->DataToBeSent;
    EXPECT_EQ(sent.substr(0, 4), "t,2,");
    EXPECT_EQ(sent.substr(sent.size() - 6), ",clock");
  });
  devices.on(D::B, [](Harness& h) {
    EXPECT_FALSE(h.logged("Turn record dropped"));
    EXPECT_EQ(Clock(h).ClockTurns("Red"), 1);
  });
  EXPECT_EQ(BoardOf(D::A), BoardOf(D::B));
  // Blue plays his own turn in time: the clock leaves it to him.
  Rolls(D::B, "Blue", 3);
  UntilReady(D::A, "Red", 3);
  devices.on(D::B, [](Harness& h) { EXPECT_FALSE(h.logged("The turn clock plays Blue's turn")); });
}

TEST_P(TurnClockBoard, ADeviceThatStopsOnItsTurnHasItPlayedByTheOtherAndReplaysItWhenItSteps) {
  RedRolls(2);
  UntilReady(D::B, "Blue", 3);
  UntilReady(D::A, "Blue", 3);
  const double blueBegan = devices.on(D::A, [](Harness& h) { return h.world().time(); });
  devices.setStepping(D::B, false);
  // Blue's device is frozen: Red's device plays Blue's turn after the clock and its margin, a 6
  // that brings a ghuti out (Ludo) and the bonus roll after it, then a 4.
  Script(D::A, {6, 4});
  UntilReady(D::A, "Red", TurnClock::kTurnSeconds + TurnClock::kMarginSeconds + 8);
  devices.on(D::A, [blueBegan](Harness& h) {
    EXPECT_LT(h.world().time() - blueBegan, 45) << "the waiting player's next turn comes in time";
    EXPECT_TRUE(h.logged("Nothing came from Blue: the turn clock plays that turn here"));
    EXPECT_EQ(Clock(h).ClockTurns("Blue"), 1);
  });
  const std::string played = BoardOf(D::A);
  if (Ludo()) EXPECT_NE(played.find("@44"), std::string::npos) << "the 6 and the 4 walk a ghuti " << played;
  // Blue's device wakes: it takes the records the other device played for its colour.
  devices.setStepping(D::B, true);
  UntilReady(D::B, "Red", 6);
  EXPECT_EQ(BoardOf(D::B), played);

  devices.on(D::B, [](Harness& h) {
    EXPECT_TRUE(h.logged("Another device plays Blue's turn by the clock"));
    EXPECT_FALSE(h.logged("Turn record dropped"));
    EXPECT_FALSE(h.logged("Waiting records dropped"));
    EXPECT_EQ(Clock(h).ClockTurns("Blue"), 1);
  });
  // The match goes on as before: Red rolls, and Blue plays his own turn.
  RedRolls(2);
  Rolls(D::B, "Blue", 3);
  UntilReady(D::A, "Red", 3);
  UntilReady(D::B, "Red", 3);
  EXPECT_EQ(BoardOf(D::A), BoardOf(D::B));
  devices.on(D::A, [](Harness& h) { EXPECT_EQ(Clock(h).ClockTurns("Blue"), 0) << "Blue is back"; });
}

TEST_P(TurnClockBoard, ADeviceThatRollsAsTheRoleMovesToTheTakerTakesItsRollBack) {
  // Red's device freezes on its turn until the other device has taken the master client for it,
  // and wakes in the frames before the taker's clock rolls: its player taps a roll at once, before
  // the device has heard of the hand-over. Nobody else sees that roll.
  devices.setStepping(D::A, false);
  ASSERT_TRUE(devices.runUntil(
      D::B, [](Harness& h) { return h.logged("Nothing came from Red: the turn clock plays that turn here"); },
      TurnClock::kTurnSeconds + TurnClock::kMarginSeconds + 3));
  ASSERT_TRUE(devices.runUntil(
      D::B, [](Harness& h) { return h.world().services()->rooms().isMasterClient(); }, 1));
  const int entering = Ludo() ? 6 : 1;  // a roll that brings a ghuti onto the board
  Script(D::A, {entering});
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("Dice")) << "the prompt still shows here"; });
  devices.setStepping(D::A, true);
  // The taker's clock rolls a 2 for Red, which moves nothing, and the turn goes to Blue everywhere.
  Script(D::B, {2});
  UntilReady(D::B, "Blue", 8);
  UntilReady(D::A, "Blue", 8);
  EXPECT_EQ(BoardOf(D::A), BoardOf(D::B));
  EXPECT_EQ(BoardOf(D::A).find(Ludo() ? "Red1@1" : "Red1@"), std::string::npos) << "no Red ghuti came out";
  devices.on(D::A, [](Harness& h) {
    EXPECT_TRUE(h.logged("the board is rebuilt from the room's stream"));
    EXPECT_TRUE(h.logged("This device took back a record the room did not relay"));
    EXPECT_TRUE(h.logged("The board is rebuilt:"));
    EXPECT_EQ(Clock(h).ClockTurns("Red"), 1) << "the clock's turn, as the room's records tell";
  });
  devices.on(D::B, [](Harness& h) { EXPECT_FALSE(h.logged("The master client went elsewhere")); });
  PlaysOnLive();
}

TEST_P(TurnClockBoard, ATakerWhoseClockRollsAsTheRoleGoesBackLeavesTheTurnToThePlayer) {
  RedRolls(2);
  // Red's device freezes before it hears Blue's roll, so it has not asked for the role on Red's
  // turn: the other device keeps it and, after the clock and its margin, plays Red's turn. Red's
  // device wakes just then, hears the roll, and asks for the role on its turn, which it gets in the
  // very frame the taker's clock rolls: that roll never goes out.
  Rolls(D::B, "Blue", 2);
  devices.setStepping(D::A, false);
  Script(D::B, {Ludo() ? 6 : 1});
  devices.seconds(TurnClock::kTurnSeconds + TurnClock::kMarginSeconds + TurnClock::kSettleSeconds);
  devices.setStepping(D::A, true);
  ASSERT_TRUE(devices.runUntil(
      D::B, [](Harness& h) { return h.logged("The master client went elsewhere as the clock rolled"); }, 3))
      << "the taker's roll and the hand-over meet in one frame";
  // The taker's board is taken back to the room's order, and Red's player, back, plays his turn: a
  // 2 that moves nothing.
  RedRolls(2);
  UntilReady(D::B, "Blue", 3);
  UntilReady(D::A, "Blue", 3);
  EXPECT_EQ(BoardOf(D::A), BoardOf(D::B));
  if (Ludo()) EXPECT_EQ(BoardOf(D::A).find("Red1@1"), std::string::npos) << "the taker's 6 is gone";
  PlaysOnLive();
}

TEST_P(TurnClockBoard, ThreeTurnsInARowPlayedByTheClockAreADeparture) {
  devices.setStepping(D::B, false);
  for (int turn = 1; turn <= TurnClock::kTurnsToLeave; ++turn) {
    RedRolls(2);
    UntilReady(D::A, "Blue", 3);
    Script(D::A, {3});
    if (turn < TurnClock::kTurnsToLeave) {
      UntilReady(D::A, "Red", TurnClock::kTurnSeconds + TurnClock::kMarginSeconds + 5);
      devices.on(D::A, [turn](Harness& h) { EXPECT_EQ(Clock(h).ClockTurns("Blue"), turn); });
    }
  }
  ASSERT_TRUE(devices.runUntil(
      D::A, [this](Harness&) { return ResultsShown(); },
      TurnClock::kTurnSeconds + TurnClock::kMarginSeconds + 5));
  devices.on(D::A, [](Harness& h) {
    EXPECT_TRUE(h.logged("Blue left the match"));
    EXPECT_EQ(h.find("DepartureNotice")->child(0)->text->text, "Blue left the match");
    EXPECT_EQ(h.find("BluePanel")->child(1)->text->text, "");
  });
  // The frozen device replays the three turns and comes to the same end.
  devices.setStepping(D::B, true);
  ASSERT_TRUE(devices.runUntil(
      D::B, [this](Harness&) { return ResultsShown(); }, 8));
  EXPECT_EQ(BoardOf(D::A), BoardOf(D::B));
  devices.on(D::B, [](Harness& h) { EXPECT_TRUE(h.logged("Blue left the match")); });
}

// The mark of a record the clock played: read on both boards, and nothing else of the record moves.
TEST(TurnClockRecord, TheClocksMarkIsReadFromEveryFormAndChangesNothingElse) {
  const std::string records[] = {TurnRecord::LudoRoll(4, "f", "dev", 123456),
                                 TurnRecord::LudoChoice(6, "Blue2", "dev", 654321),
                                 TurnRecord::SnakesRoll(1, "k", 222222)};
  for (const std::string& plain : records)
    for (bool ludo : {true, false}) {
      const TurnRecord::Reading a = TurnRecord::Read(plain, ludo);
      const TurnRecord::Reading b = TurnRecord::Read(TurnRecord::ClockPlayed(plain), ludo);
      EXPECT_FALSE(a.clockPlayed) << plain;
      EXPECT_TRUE(b.clockPlayed) << plain;
      EXPECT_EQ(a.roll, b.roll) << plain;
      EXPECT_EQ(a.ghuti, b.ghuti) << plain;
      EXPECT_EQ(a.moveLength, b.moveLength) << plain;
    }
  EXPECT_FALSE(TurnRecord::Read("f,n,f,n", true).clockPlayed);
  EXPECT_FALSE(TurnRecord::Read("f,n,f,clock", true).clockPlayed) << "a four-field record carries no mark";
}

INSTANTIATE_TEST_SUITE_P(Boards, TurnClockBoard,
                         OnlineBoardFixture::Params({MatchColors::LudoScene, MatchColors::SnakeScene}),
                         OnlineBoardFixture::Name);

}  // namespace
