/*
 * Damages a board's state one rule at a time and checks that the report names the ghuti concerned;
 * an empty report means that every rule holds. A ghuti and its cell refer to each other, so most
 * cases write one side of that link and leave the other as it was. The later tests keep one
 * checker over several frames, because some rules compare the present state with what it saw
 * before.
 */
#include <functional>

#include "LudoFixture.h"
#include "ludo/MatchInvariants.h"

namespace {

TEST(LudoMatchInvariants, EachBrokenRuleIsReportedWithTheGhutiItConcerns) {
  struct Case {
    const char* what;
    std::function<void(LudoBoard&)> breakIt;
  };
  // Cell 59 belongs to Blue's home column, so Red1 may not stand there even though both sides of
  // its link agree.
  const Case cases[] = {
      {"on the board, listed nowhere",
       [](LudoBoard& b) {
         // Unlike place(), this leaves the list of cell 5 untouched, so only the ghuti's side
         // claims the cell.
         b.data("Red1").InBoard = true;
         b.data("Red1").CurrentCell = b.h.find("5");
       }},
      {"listed twice",
       [](LudoBoard& b) {
         b.place("Red1", 5);
         b.cell(5).Ghutis.push_back(b.h.find("Red1"));
       }},
      {"listed on another cell",
       [](LudoBoard& b) {
         b.place("Red1", 5);
         // Cell 5 still lists Red1 while Red1 itself now names cell 6.
         b.data("Red1").CurrentCell = b.h.find("6");
       }},
      {"in its base but listed", [](LudoBoard& b) { b.cell(5).Ghutis.push_back(b.h.find("Red1")); }},
      {"in its base with a cell", [](LudoBoard& b) { b.data("Red1").CurrentCell = b.h.find("5"); }},
      {"in another colour's home column", [](LudoBoard& b) { b.place("Red1", 59); }},
      {"finished off its final cell",
       [](LudoBoard& b) {
         // 57 is in Red's own home column but one short of its final cell, 58.
         b.place("Red1", 57);
         b.data("Red1").GotOver = true;
       }},
  };
  for (const Case& c : cases) {
    LudoBoard b({"Red", "Blue"});
    MatchInvariants invariants;
    // Also shows the checker the intact board first, so the report below can only come from the
    // damage.
    ASSERT_EQ(invariants.Inspect(b.h.world()), "") << "a fresh board keeps every rule";
    c.breakIt(b);
    std::string report = invariants.Inspect(b.h.world());
    EXPECT_NE(report.find("Red1"), std::string::npos) << c.what << ": " << report;
  }
}

TEST(LudoMatchInvariants, ABrokenRuleIsFoundWhicheverGhutiChangedLastInTheFrame) {
  // Between two looks one ghuti breaks a rule and another one changes harmlessly after it, in either
  // order, after quiet frames in which the checker knew the whole board.
  for (bool breakingFirst : {true, false}) {
    LudoBoard b({"Red", "Blue"});
    MatchInvariants invariants;
    b.place("Blue1", 8);
    for (int i = 0; i < 3; ++i) {
      b.h.frame();
      ASSERT_EQ(invariants.Inspect(b.h.world()), "");
    }
    // Red1 stays in its base (InBoard is untouched), so having a cell is the broken rule.
    auto breakIt = [&] { b.data("Red1").CurrentCell = b.h.find("5"); };
    auto harmless = [&] { b.data("Red2").AboutToRipe = true; };
    if (breakingFirst) breakIt();
    harmless();
    if (!breakingFirst) breakIt();
    EXPECT_NE(invariants.Inspect(b.h.world()).find("Red1 is in its base but has the cell 5"), std::string::npos)
        << (breakingFirst ? "broken first" : "broken last");
  }
}

TEST(LudoMatchInvariants, AFinishedGhutiThatMovesAgainIsReported) {
  LudoBoard b({"Red", "Blue"});
  MatchInvariants invariants;
  b.place("Red1", 58);
  // place() does not set GotOver; it is set while this frame runs.
  b.h.frame();
  ASSERT_TRUE(b.data("Red1").GotOver);
  EXPECT_EQ(invariants.Inspect(b.h.world()), "");
  b.h.frame();
  EXPECT_EQ(invariants.Inspect(b.h.world()), "") << "standing still is fine";
  eng::Object* g = b.h.find("Red1");
  // Only the position changes, not the cell or the flags, so the report depends on the position
  // seen at the earlier looks.
  g->setWorldPosition(g->worldPosition() + eng::Vec3{5, 0, 0});
  EXPECT_NE(invariants.Inspect(b.h.world()).find("Red1 moved"), std::string::npos);
}

TEST(LudoMatchInvariants, AGhutiOfADepartedColourMayBeCapturedButNotMovedOtherwise) {
  LudoBoard b({"Red", "Blue"});
  MatchInvariants invariants;
  b.place("Red1", 5);
  b.place("Blue1", 8);
  b.h.frame();
  // Blue's player has left: the colour is blocked while Blue1 still stands on the ring.
  DiceAndTurn::blockedColors().push_back("Blue");
  b.h.frame();
  ASSERT_EQ(invariants.Inspect(b.h.world()), "");
  // Red1 goes 5 + 3 = 8 and captures the blocked colour's ghuti.
  b.roll(3);
  ASSERT_TRUE(b.h.runUntil(
      [&] {
        // The condition doubles as a check during the wait. It has to be EXPECT, since ASSERT
        // cannot be used in a lambda that returns a value.
        EXPECT_EQ(invariants.Inspect(b.h.world()), "") << "the capture and the glide home keep the rules";
        return CutOff::cut()->allow;
      },
      2));
  ASSERT_TRUE(b.h.runUntil(
      [&] {
        EXPECT_EQ(invariants.Inspect(b.h.world()), "");
        return !CutOff::cut()->allow;
      },
      3));
  EXPECT_FALSE(b.data("Blue1").InBoard);
  EXPECT_EQ(invariants.Inspect(b.h.world()), "");
  eng::Object* g = b.h.find("Blue1");
  // The same shift that a capture excuses during the glide is an offence once the glide is over.
  g->setWorldPosition(g->worldPosition() + eng::Vec3{5, 0, 0});
  EXPECT_NE(invariants.Inspect(b.h.world()).find("Blue1 moved"), std::string::npos)
      << "back in its base it has to stay there";
}

}  // namespace
