/*
 * Pins the turn rules of a snakes match: who may roll, what starts a ghuti, how long a walk takes,
 * when the turn passes and how the match ends. Tests script a face, tap the dice and run game time
 * to just before or just after an expected change. The roll takes 0.5 s and each step 0.2 s, while
 * a roll that moves nothing passes the turn one second after the tap. Turn and winners are read
 * from static accessors, which refer to the board loaded last.
 */
#include <gtest/gtest.h>

#include "SnakesTestBoard.h"
#include "ai/MachineAI.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "online/MultiPlayer.h"
#include "snakes/DiceAndTurnSnake.h"

namespace {

using Names = std::vector<std::string>;

TEST(SnakesBoard, EveryGhutiWaitsOnCellOneAndTheFirstColourHasTheTurn) {
  SnakesTestBoard b({"Blue", "Red", "Green"});
  // The list follows the order of the colours given, not a fixed colour order.
  EXPECT_EQ(b.on(1), (Names{"BlueSnakeGhuti", "RedSnakeGhuti", "GreenSnakeGhuti"}));
  EXPECT_EQ(b.h.world().findWithTag("Yellow"), nullptr);
  EXPECT_EQ(b.turn(), "Blue");
  EXPECT_FALSE(b.data("Red").InBoard);
  EXPECT_EQ(b.data("Red").max, 100);
  EXPECT_TRUE(b.h.find("100")->getComponent<CellHoldingInfo>()->OverType);
  EXPECT_EQ(b.h.find("Dice")->transform.position, (eng::Vec3{63.9f, -364.4f, 0}));
  EXPECT_EQ(b.h.find("BluePanel")->child(1)->text->text, "Blue");
}

TEST(SnakesBoard, AGhutiNeedsAOneToStartAndOtherwiseTheTurnPassesAfterOneSecond) {
  SnakesTestBoard b({"Red", "Blue"});
  ASSERT_TRUE(b.roll(4));
  b.roll(1);
  EXPECT_EQ(DiceAndTurnSnake::turn()->DestValue, 4) << "a second tap while rolling is dropped";
  // The refused tap draws no number, so the 1 stays queued and becomes Blue's roll below.
  EXPECT_EQ(b.h.random().queued(1, 7), 1u);
  b.h.seconds(0.95);
  EXPECT_EQ(b.turn(), "Red");
  EXPECT_EQ(b.h.find("DiceFace")->image->sprite.name, "dice/4");
  b.h.seconds(0.1);
  EXPECT_EQ(b.turn(), "Blue");
  EXPECT_EQ(b.cellOf("Red"), 1);
  EXPECT_FALSE(b.data("Red").InBoard);
  EXPECT_EQ(DiceAndTurnSnake::turn()->DestValue, 0);
  EXPECT_EQ(b.h.find("Dice")->transform.position, (eng::Vec3{63.9f, -364.4f, 0}));
  EXPECT_EQ(b.clicks(), 1u);

  ASSERT_TRUE(b.h.tap("Dice"));  // Blue rolls the 1 left over from the refused tap
  // At 0.5 s the ghuti's own data already names cell 2, but the cell lists it only when the step
  // ends at about 0.7 s; until then neither cell 1 nor cell 2 holds it.
  b.h.seconds(0.5);
  EXPECT_EQ(b.cellOf("Blue"), 2) << "the walk aims at the next cell at once";
  EXPECT_EQ(b.on(1), Names{"RedSnakeGhuti"});
  b.h.seconds(0.25);
  EXPECT_EQ(b.on(2), Names{"BlueSnakeGhuti"});
  EXPECT_TRUE(b.data("Blue").InBoard);
  EXPECT_EQ(b.turn(), "Red");
  EXPECT_EQ(b.clicks(), 2u);
}

TEST(SnakesBoard, AWalkTakesOneStepPerFifthOfASecondAndGlidesTowardTheCell) {
  SnakesTestBoard b({"Red", "Blue"});
  b.place("Red", 21);
  ASSERT_TRUE(b.roll(6));
  b.h.seconds(0.5 + 0.2 * 3 + 0.05);
  EXPECT_EQ(b.cellOf("Red"), 24) << "three steps done";
  EXPECT_TRUE(b.on(21).empty());
  EXPECT_TRUE(b.on(24).empty()) << "cells passed over never hold the ghuti";
  // Now 1.75 s after the tap, just past the 0.5 + 0.2 * 6 = 1.7 s that the roll and six steps
  // take.
  b.h.seconds(0.6);
  EXPECT_EQ(b.on(27), Names{"RedSnakeGhuti"});
  eng::Vec3 gap = b.ghuti("Red").worldPosition() - b.h.find("27")->worldPosition();
  EXPECT_LT(gap.length(), 1.0f);
  EXPECT_GT(gap.length(), 0.0f) << "the glide never snaps onto the cell";
}

TEST(SnakesBoard, ASixGivesNoSecondRoll) {
  SnakesTestBoard b({"Red", "Blue", "Yellow"});
  b.place("Red", 21);
  b.roll(6);
  b.h.seconds(2);
  EXPECT_EQ(b.cellOf("Red"), 27);
  EXPECT_EQ(b.turn(), "Blue");
  // A single click shows that the turn changed once during the two seconds.
  EXPECT_EQ(b.clicks(), 1u);
}

TEST(SnakesBoard, AMoveMayNotPassTheLastCell) {
  struct Case {
    int roll;
    int endCell;
  };
  // From 97 a 3 would be exact, so 4 is the smallest roll that goes too far (101). The ghuti stays
  // put, and the turn passes after a second as for any roll that moves nothing.
  for (Case c : {Case{4, 97}, Case{5, 97}, Case{6, 97}}) {
    SnakesTestBoard b({"Red", "Blue", "Yellow"});
    b.place("Red", 97);
    b.roll(c.roll);
    b.h.seconds(0.95);
    EXPECT_EQ(b.turn(), "Red") << "roll " << c.roll;
    b.h.seconds(0.5);
    EXPECT_EQ(b.cellOf("Red"), c.endCell) << "roll " << c.roll;
    EXPECT_EQ(b.turn(), "Blue") << "roll " << c.roll;
  }
}

TEST(SnakesBoard, AnExactRollFinishesTheGhutiAndItsColourIsSkippedFromThenOn) {
  SnakesTestBoard b({"Red", "Blue", "Yellow"});
  b.place("Red", 97);
  b.roll(3);
  b.h.seconds(1.5);
  EXPECT_EQ(b.cellOf("Red"), 100);
  EXPECT_TRUE(b.data("Red").GotOver);
  // The winner list holds area names, while blockedColors holds the bare colour.
  EXPECT_EQ(WinnerList::GetWinner()->winners, Names{"RedArea"});
  EXPECT_EQ(DiceAndTurnSnake::blockedColors(), Names{"Red"});
  EXPECT_FALSE(WinnerList::GetWinner()->GameOver) << "two colours are still playing";

  b.roll(2);  // Blue cannot start
  b.h.seconds(1.1);
  EXPECT_EQ(b.turn(), "Yellow");
  // Yellow cannot start either, and the next colour in order would be Red, so this pass tests the
  // skip.
  b.roll(2);
  b.h.seconds(1.1);
  EXPECT_EQ(b.turn(), "Blue") << "the finished colour is passed over";
}

TEST(SnakesBoard, AWalkOntoARivalSharesTheCellAndCapturesNothing) {
  SnakesTestBoard b({"Red", "Blue"});
  b.place("Red", 5);
  b.place("Blue", 7);
  b.roll(2);
  // The roll and two steps take 0.9 s, so Red has arrived on 7 and is listed after Blue, who was
  // there first.
  b.h.seconds(1.0);
  EXPECT_EQ(b.on(7), (Names{"BlueSnakeGhuti", "RedSnakeGhuti"}));
  EXPECT_TRUE(b.data("Blue").InBoard);
  EXPECT_EQ(b.turn(), "Blue") << "no extra roll for landing on a rival";
}

TEST(SnakesBoard, OnlyTheColourOnTurnIsShownOnACrowdedCellUntilTheGhutisMoveApart) {
  SnakesTestBoard b({"Red", "Blue", "Yellow"});
  EXPECT_TRUE(b.ghuti("Red").activeSelf());
  EXPECT_FALSE(b.ghuti("Blue").activeSelf());
  EXPECT_FALSE(b.ghuti("Yellow").activeSelf());
  // A 3 does not start Red, so all three stay on cell 1 and only the change of turn can alter who
  // is shown.
  b.roll(3);
  b.h.seconds(1.1);
  EXPECT_TRUE(b.ghuti("Blue").activeSelf());
  EXPECT_FALSE(b.ghuti("Red").activeSelf());
}

TEST(SnakesBoard, EveryRollWritesTheSnakesRollRecordWithAnAlternatingLetter) {
  SnakesTestBoard b({"Red", "Blue"});
  // The test adds the MultiPlayer itself, and the frame lets it come up before the first roll
  // writes to it.
  b.h.world().create("MultiPlayer").addComponent<MultiPlayer>();
  b.h.frame();
  ASSERT_TRUE(MultiPlayer::multiPlayer());
  // These two scripted draws become the last field of the two records; the second field is the
  // face.
  b.h.random().script(100000, 9000000, {123456, 123457});
  b.roll(5);
  EXPECT_EQ(MultiPlayer::multiPlayer()->DataToBeSent, "t,5,f,n,123456");
  // A 5 starts nobody, so the turn has passed to Blue and the second record comes from another
  // colour's roll.
  b.h.seconds(1.1);
  b.roll(5);
  EXPECT_EQ(MultiPlayer::multiPlayer()->DataToBeSent, "t,5,k,n,123457");
  EXPECT_EQ(DiceAndTurnSnake::turn()->sendAbleDest, 5);
}

TEST(SnakesBoard, TheComputerRollsForItsColourAndTheDiceRefusesAPersonMeanwhile) {
  SnakesTestBoard b({"Red", "Blue"}, {"Blue"});
  EXPECT_TRUE(b.h.find("cahcha")->activeSelf());
  b.roll(2);
  // Stops on the frame the turn reaches Blue, before the computer has rolled, so the 1 scripted
  // below is the face it draws.
  ASSERT_TRUE(b.h.runUntil([&] { return b.turn() == "Blue"; }, 1.2));
  EXPECT_TRUE(MachineAI::MachineTurn());
  b.h.random().dice({1});
  b.h.frame();
  EXPECT_FALSE(MachineAI::MachineTurn());
  EXPECT_FALSE(DiceAndTurnSnake::turn()->allowDice) << "the computer rolled";
  EXPECT_FALSE(b.h.find("cahcha")->activeSelf());
  EXPECT_FALSE(b.h.find("MachineAI")->getComponent<MachineAI>()->checkNow);
  b.h.seconds(1.0);
  EXPECT_EQ(b.cellOf("Blue"), 2);
  EXPECT_EQ(b.turn(), "Red");
}

TEST(SnakesBoard, NoRollIsTakenOnceTheMatchIsOver) {
  SnakesTestBoard b({"Red", "Blue"});
  b.place("Red", 99);
  // 99 + 1 = 100 finishes Red, and with only one colour left the match is over.
  b.roll(1);
  b.h.seconds(1.2);
  ASSERT_TRUE(WinnerList::GetWinner()->GameOver);
  EXPECT_TRUE(b.h.find("WinnerPanel")->activeSelf());
  b.h.random().dice({1});
  b.h.tap("Dice");
  EXPECT_EQ(DiceAndTurnSnake::turn()->DestValue, 0);
  // The 1 is still queued, so the refused tap drew nothing.
  EXPECT_EQ(b.h.random().queued(1, 7), 1u);
}

}  // namespace
