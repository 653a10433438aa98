/*
 * Checks where a roll takes a ghuti, how long the walk lasts, which choices are refused and who
 * rolls afterwards. A roll that exactly one ghuti can use moves it without a tap, while a six
 * always waits for one, so the tests place a second ghuti or tap according to what they need.
 * Refusals are recognised by the text they log, walks by the cell that the ghuti is registered to.
 */
#include "LudoFixture.h"

namespace {

using Names = std::vector<std::string>;
using Cells = std::vector<int>;

// Runs frames until the walk of ghuti is over, noting every cell it is registered to on the way.
Cells walk(LudoBoard& b, const std::string& ghuti) {
  // Call this after a roll: it stops as soon as the dice is free, so with no roll under way the
  // path would hold the start cell at most.
  Cells path;
  b.h.runUntil(
      [&] {
        int c = b.cellOf(ghuti);
        // Cell 0 means the base and is left out; frames spent on the same cell add one entry only.
        if (c && (path.empty() || path.back() != c)) path.push_back(c);
        return b.turn().allowDice;
      },
      3);
  return path;
}

TEST(LudoMoves, WalksFollowTheRingAndTurnIntoTheColoursOwnHomeColumn) {
  struct Case {
    std::string ghuti;
    int from, roll;
    Cells path;  // the cells registered on the way, the start cell first
    bool homeColumn;
  };
  // Red leaves the ring after 51 and never enters 52, whereas Blue and Yellow go on from 52 to 1.
  // Blue turns off after 38, Yellow after 25 and Green after 12. homeColumn is true exactly where
  // the path ends above 52.
  const Case cases[] = {
      {"Red1", 50, 4, {50, 51, 53, 54, 55}, true},
      {"Blue1", 50, 4, {50, 51, 52, 1, 2}, false},
      {"Yellow1", 52, 1, {52, 1}, false},
      {"Green1", 10, 3, {10, 11, 12, 71}, true},
      {"Blue2", 37, 2, {37, 38, 59}, true},
      {"Yellow2", 24, 2, {24, 25, 65}, true},
      {"Red2", 51, 6, {51, 53, 54, 55, 56, 57, 58}, true},
  };
  for (const Case& c : cases) {
    // Drops the digit at the end: "Blue2" gives "Blue".
    std::string color = c.ghuti.substr(0, c.ghuti.size() - 1);
    LudoBoard b({color, color == "Red" ? "Blue" : "Red"});
    b.place(c.ghuti, c.from);
    // With a six the ghutis in the base could move too, so the choice must be tapped.
    if (c.roll == 6) {
      b.rollAndShow(c.roll);
      ASSERT_TRUE(b.choose(c.ghuti)) << c.ghuti;
    } else {
      b.roll(c.roll);  // the one ghuti on the board is chosen by itself
    }
    Cells path = walk(b, c.ghuti);
    EXPECT_EQ(path, c.path) << c.ghuti << " from " << c.from;
    EXPECT_EQ(b.data(c.ghuti).AboutToRipe, c.homeColumn) << c.ghuti;
    EXPECT_EQ(b.on(c.path.back()), Names{c.ghuti}) << "only the last cell gains the ghuti";
    EXPECT_TRUE(b.on(c.from).empty());
    eng::Vec3 gap =
        b.h.find(c.ghuti)->worldPosition() - b.h.find(std::to_string(c.path.back()))->worldPosition();
    EXPECT_LT(gap.length(), 3.0f) << c.ghuti;
  }
}

TEST(LudoMoves, EachStepTakesAFifthOfASecond) {
  LudoBoard b({"Red", "Blue"});
  b.place("Red1", 10);
  b.roll(4);
  ASSERT_TRUE(b.h.runUntil([&] { return b.turn().AllowMove; }, 0.6)) << "the one ghuti is chosen by itself";
  // The clock starts once the ghuti has been chosen, which keeps the time the dice takes to show
  // its face out of the measurement.
  double start = b.h.world().time();
  ASSERT_TRUE(b.h.runUntil([&] { return b.on(14).size() == 1; }, 2));
  double took = b.h.world().time() - start;
  EXPECT_GE(took, 0.8);
  // Four steps of 0.2 s make 0.8 s; each step may run over by up to two frames.
  EXPECT_LE(took, 0.8 + 4 * 2 * Harness::kFrame);
  EXPECT_GT(b.h.sound().effectCount("click"), 40u) << "a click on every frame of every step";
  EXPECT_EQ(b.turn().IsTurnOf, "Blue");
}

TEST(LudoMoves, AGhutiInItsHomeColumnMovesAtMostToItsFinalCell) {
  struct Case {
    int roll;
    bool accepted, bonus;
  };
  // From 55 the final cell 58 is 3 away: a 4 overshoots and is refused, a 3 arrives and earns a
  // roll, a 2 stops on 57 and earns none.
  for (const Case& c : {Case{4, false, false}, Case{3, true, true}, Case{2, true, false}}) {
    LudoBoard b({"Red", "Blue"});
    b.place("Red1", 55);
    // Red2 can use every one of these rolls, so even the 4 leaves a choice open and Red1's refusal
    // can be seen.
    b.place("Red2", 10);
    b.rollAndShow(c.roll);
    EXPECT_FALSE(b.h.find("Red1")->animator->getBool("Blink")) << "the home column is never marked";
    EXPECT_TRUE(b.h.find("Red2")->animator->getBool("Blink"));
    EXPECT_EQ(b.choose("Red1"), c.accepted) << c.roll;
    EXPECT_EQ(b.turn().bonusRoll, c.bonus) << c.roll;
    if (!c.accepted) {
      EXPECT_TRUE(b.h.logged("Returning 4"));
      continue;
    }
    ASSERT_TRUE(b.settle());
    EXPECT_EQ(b.cellOf("Red1"), 55 + c.roll);
    EXPECT_EQ(b.turn().IsTurnOf, c.bonus ? "Red" : "Blue") << c.roll;
    EXPECT_EQ(DiceAndTurn::cutted(), c.bonus) << "arrival on the final cell owes a roll";
  }
}

TEST(LudoMoves, AnArrivalWithASixEarnsTwoFurtherRolls) {
  LudoBoard b({"Red", "Blue"});
  // Six steps lead from 51 over 53 to 58, because Red skips 52.
  b.place("Red1", 51);
  b.place("Red2", 20);
  b.rollAndShow(6);
  ASSERT_TRUE(b.choose("Red1"));
  ASSERT_TRUE(b.settle());
  EXPECT_EQ(b.cellOf("Red1"), 58);
  EXPECT_TRUE(DiceAndTurn::cutted());
  // Red1 has finished and a 2 brings nobody out of the base, so Red2 walks without a tap.
  b.roll(2);
  ASSERT_TRUE(b.settle());
  EXPECT_EQ(b.cellOf("Red2"), 22) << "Red2 is the one ghuti left to move";
  EXPECT_EQ(b.turn().IsTurnOf, "Red") << "the arrival's own extra roll";
  // The second owed roll, the one for the six; after it nothing is left and Blue follows.
  b.roll(2);
  ASSERT_TRUE(b.settle());
  EXPECT_EQ(b.cellOf("Red2"), 24);
  EXPECT_EQ(b.turn().IsTurnOf, "Blue");
}

TEST(LudoMoves, ChoicesOutOfTurnOrRuleAreRefusedWithTheirDiagnostics) {
  // The computer colours are set before the board loads, as a menu would do it.
  LudoBoard b({"Red", "Blue", "Yellow"}, {.beforeLoad = [] { MachineAI::UnderMachine() = {"Yellow"}; }});
  b.place("Red1", 10);
  b.place("Red2", 20);
  b.place("Yellow1", 30);
  b.h.tap("Red1");
  EXPECT_TRUE(b.h.logged("Returning 5")) << "no roll yet";
  b.rollAndShow(3);
  // The number in the text tells the refusals apart. Clearing the log keeps the "Returning 5" from
  // the tap before the roll from satisfying the check for Blue1 below.
  b.h.world().log().clear();
  b.h.tap("Red3");
  EXPECT_TRUE(b.h.logged("Returning 3")) << "a base ghuti needs a 6";
  b.h.tap("Blue1");
  EXPECT_TRUE(b.h.logged("Returning 5")) << "not the colour on turn";
  b.h.tap("Yellow1");
  EXPECT_TRUE(b.h.logged("Returning 2")) << "a computer colour's ghuti";
  EXPECT_TRUE(b.turn().AllowedSelection) << "refusals leave the roll choosable";
  ASSERT_TRUE(b.choose("Red2"));
  // Cleared again, so that the next "Returning 5" can only come from the second choice.
  b.h.world().log().clear();
  b.h.tap("Red1");
  EXPECT_TRUE(b.h.logged("Returning 5")) << "one choice per roll";
  ASSERT_TRUE(b.settle());
  EXPECT_EQ(b.cellOf("Red1"), 10);
  EXPECT_EQ(b.cellOf("Red2"), 23);
}

TEST(LudoMoves, AFinishedGhutiCanNoLongerBeTapped) {
  LudoBoard b({"Red", "Blue"});
  b.place("Red1", 58);
  b.place("Red2", 10);
  // Needed for Red1 to be marked as finished before the roll looks for ghutis that can move.
  b.h.frame();
  EXPECT_TRUE(b.data("Red1").GotOver);
  b.roll(3);
  // Half of the 0.5 s the dice rolls, so the tap comes before Red2 sets off.
  b.h.seconds(0.25);
  EXPECT_FALSE(b.h.tap("Red1"));
  ASSERT_TRUE(b.settle());
  EXPECT_EQ(b.cellOf("Red2"), 13) << "Red2 is the only unfinished ghuti on the board";
  EXPECT_EQ(b.cellOf("Red1"), 58);
}

}  // namespace
