/*
 * Plays single landings on a loaded board and checks which ghutis stay on the cell, whether the
 * capture sound is heard and who may roll next. Ghutis are put down directly, the roll is
 * scripted, and frames run until the walk ends or the cut flag rises. That flag has to be read
 * right after the landing, because it drops again about two seconds later.
 */
#include "LudoFixture.h"

namespace {

using Names = std::vector<std::string>;

// Dereferences the shared handle unchecked, so call it only while a board is loaded.
CutOff& cut() {
  return *CutOff::cut().get();
}

// Rolls face; with choose set, taps ghuti once the face shows (otherwise it is the one ghuti that
// can move and goes by itself). Runs until the walk has ended.
void move(LudoBoard& b, int face, const std::string& ghuti, bool choose) {
  b.rollAndShow(face);
  // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
  if (choose) ASSERT_TRUE(b.choose(ghuti)) << ghuti;
  ASSERT_TRUE(b.h.runUntil([&] { return !b.turn()._Global.running() && !b.turn().AllowMove; }, 2));
}

TEST(LudoCaptures, ALoneRivalOnAPlainCellGoesBackToItsBaseAndTheCaptorRollsAgainTwoSecondsLater) {
  LudoBoard b({"Red", "Blue"});
  b.place("Red1", 5);
  b.place("Blue1", 8);
  b.roll(3);
  ASSERT_TRUE(b.h.runUntil([&] { return cut().allow; }, 2));
  EXPECT_FALSE(b.data("Blue1").InBoard);
  EXPECT_FALSE(b.data("Blue1").CurrentCell);
  EXPECT_EQ(b.on(8), Names{"Red1"});
  EXPECT_EQ(b.h.sound().effectCount("bite"), 1u);
  EXPECT_TRUE(DiceAndTurn::cutted());
  // 1.9 s and then 0.15 s bracket the two-second wait: at 1.9 s the dice is still locked, at 2.05
  // s it is free.
  b.h.seconds(1.9);
  EXPECT_FALSE(b.turn().allowDice) << "nobody rolls during the glide";
  eng::Vec3 gap = b.h.find("Blue1")->worldPosition() - b.h.find("Blue1pos")->worldPosition();
  EXPECT_LT(gap.length(), 0.5f) << "the glide home is practically over";
  b.h.seconds(0.15);
  EXPECT_TRUE(b.turn().allowDice);
  EXPECT_FALSE(cut().allow);
  EXPECT_EQ(b.turn().IsTurnOf, "Red");
  EXPECT_TRUE(b.h.logged("val ludo3 0"));
}

TEST(LudoCaptures, SafeCellsPairsAndStacksProtectTheirGhutis) {
  struct Case {
    const char* what;
    Names colors;
    std::vector<std::pair<std::string, int>> board;  // placed in this order
    std::string mover;
    int roll;
    bool choose;
    int landing;
    Names after;
  };
  // The landings are 6 + 3 = 9, 5 + 3 = 8 and 55 + 3 = 58. Only "own colour" needs a tap, as two
  // Red ghutis could use that roll. The after lists are in arrival order, so the mover comes last.
  const Case cases[] = {
      {"safe star", {"Red", "Blue"}, {{"Blue1", 9}, {"Red1", 6}}, "Red1", 3, false, 9, {"Blue1", "Red1"}},
      {"two of one colour",
       {"Red", "Blue"},
       {{"Blue1", 8}, {"Blue2", 8}, {"Red1", 5}},
       "Red1",
       3,
       false,
       8,
       {"Blue1", "Blue2", "Red1"}},
      {"two colours",
       {"Red", "Blue", "Yellow"},
       {{"Blue1", 8}, {"Yellow1", 8}, {"Red1", 5}},
       "Red1",
       3,
       false,
       8,
       {"Blue1", "Yellow1", "Red1"}},
      {"own colour", {"Red", "Blue"}, {{"Red2", 8}, {"Red1", 5}}, "Red1", 3, true, 8, {"Red2", "Red1"}},
      {"finished own colour",
       {"Red", "Blue"},
       {{"Red1", 58}, {"Red2", 55}},
       "Red2",
       3,
       false,
       58,
       {"Red1", "Red2"}},
  };
  for (const Case& c : cases) {
    LudoBoard b(c.colors);
    for (const auto& [ghuti, n] : c.board) b.place(ghuti, n);
    // Lets a ghuti placed on 58 be marked as finished, which leaves Red2 as the only one that can
    // move.
    b.h.frame();
    move(b, c.roll, c.mover, c.choose);
    EXPECT_EQ(b.on(c.landing), c.after) << c.what;
    EXPECT_FALSE(cut().allow) << c.what;
    EXPECT_EQ(b.h.sound().effectCount("bite"), 0u) << c.what;
    EXPECT_TRUE(b.turn().allowDice) << c.what << ": the turn check runs at once";
  }
}

TEST(LudoCaptures, EnteringOntoAStartCellNeverCaptures) {
  LudoBoard b({"Red", "Blue"});
  // A lone rival, which on a plain cell would be captured, stands where Red enters.
  b.place("Blue1", 1);
  b.rollAndShow(6);
  ASSERT_TRUE(b.choose("Red1"));
  ASSERT_TRUE(b.settle());
  EXPECT_EQ(b.on(1), (Names{"Blue1", "Red1"}));
  EXPECT_TRUE(b.data("Blue1").InBoard);
  EXPECT_EQ(b.h.sound().effectCount("bite"), 0u);
}

TEST(LudoCaptures, ACaptureWithAFourEarnsOneMoreRollAndWithASixTwoMore) {
  struct Case {
    int from, roll, extraRolls;
  };
  // Both walks end on Blue1's cell: 4 + 4 = 8 and 2 + 6 = 8. The six owes a roll of its own
  // besides the one for the capture.
  for (const Case& c : {Case{4, 4, 1}, Case{2, 6, 2}}) {
    LudoBoard b({"Red", "Blue"});
    b.place("Red1", c.from);
    b.place("Blue1", 8);
    move(b, c.roll, "Red1", c.roll == 6);
    ASSERT_FALSE(b.data("Blue1").InBoard) << c.roll;
    ASSERT_TRUE(b.settle());
    int rolls = 0;
    // The limit of 5 ends the loop should the turn never pass. Each extra roll moves Red1 by 2, so
    // it ends on 10 or 12.
    while (b.turn().IsTurnOf == "Red" && rolls < 5) {
      b.roll(2);
      ASSERT_TRUE(b.settle());
      ++rolls;
    }
    EXPECT_EQ(rolls, c.extraRolls) << "capture with a " << c.roll;
    EXPECT_EQ(b.cellOf("Red1"), 8 + 2 * c.extraRolls);
  }
}

}  // namespace
