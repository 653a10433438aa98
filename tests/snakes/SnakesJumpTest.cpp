/*
 * Pins what happens when a walk ends on a ladder's foot or a snake's mouth, and that the loaded
 * cells match the layout table. A test places a ghuti, scripts a roll and follows it through the
 * walk, the single jump and the one-second pause before the turn passes. The jump data sits in
 * each cell's SnakeDest, so some tests edit that component before rolling.
 */
#include <gtest/gtest.h>

#include <optional>

#include "SnakesTestBoard.h"
#include "ludo/CutOff.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "scenes/SnakesLayout.h"
#include "snakes/DiceAndTurnSnake.h"
#include "snakes/SnakeDest.h"

namespace {

using Names = std::vector<std::string>;

// Runs frames until a ghuti is registered on cell, at most as long as the longest walk takes.
bool walkEnds(SnakesTestBoard& b, int cell) {
  // Allows 0.5 s for the roll, 0.2 s for each of up to six steps and 0.5 s to spare, 2.2 s in all.
  // The cell must be empty beforehand, since any ghuti on it ends the wait.
  return b.h.runUntil([&] { return !b.on(cell).empty(); }, 0.5 + 0.2 * 6 + 0.5);
}

TEST(SnakesJumps, TheBoardsRecordsAgreeWithItsTableAndNoneStartsOnCellOneOrOnItsOwnEnd) {
  SnakesTestBoard b({"Red", "Blue"});
  int ladders = 0, snakes = 0;
  for (int n = 1; n <= 100; ++n) {
    auto* dest = b.h.find(std::to_string(n))->getComponent<SnakeDest>();
    if (!dest) continue;
    ASSERT_TRUE(dest->Location) << n;
    int to = std::stoi(dest->Location->name());
    EXPECT_NE(n, 1);
    EXPECT_NE(to, n);
    bool ladder = dest->typeOf == "up";
    ladders += ladder;
    snakes += !ladder;
    EXPECT_EQ(ladder, to > n) << n;
    // For the ladder from 4 to 25 the art is "ladder/4-25" and the object drawing it is
    // "Ladder4-25".
    std::string art = (ladder ? "ladder/" : "snake/") + std::to_string(n) + "-" + std::to_string(to);
    eng::Object* drawing = b.h.find((ladder ? "Ladder" : "Snake") + art.substr(art.find('/') + 1));
    ASSERT_NE(drawing, nullptr) << art;
    EXPECT_EQ(drawing->image->sprite.art, art);
    EXPECT_EQ(b.h.find(std::to_string(n))->image->sprite.art, ladder ? "cell/ladder" : "cell/snake");
  }
  // The loop skips cells without a record, so only these counts reveal a table entry that gave its
  // cell none.
  EXPECT_EQ(ladders, static_cast<int>(SnakesLayout::Ladders().size()));
  EXPECT_EQ(snakes, static_cast<int>(SnakesLayout::Snakes().size()));
}

TEST(SnakesJumps, EndingOnALadderOrASnakeJumpsOnceAndPassesTheTurnOneSecondLater) {
  struct Case {
    int from, roll, landing, end;
    std::optional<std::string> typeOf;  // none: as the board has it
    std::string clip;
  };
  const Case cases[] = {
      {2, 2, 4, 25, std::nullopt, "fanfare"},  // the ladder 4-25
      {13, 3, 16, 6, std::nullopt, "bite"},    // the snake 16-6
      {13, 3, 16, 6, "Up", "bite"},            // only exactly "up" is a ladder
      {2, 2, 4, 25, "", "bite"},
  };
  for (const Case& c : cases) {
    SnakesTestBoard b({"Red", "Blue"});
    b.place("Red", c.from);
    // Location stays as it was, so the ghuti still reaches the same end and only the clip shows
    // how the type was read.
    if (c.typeOf) b.h.find(std::to_string(c.landing))->getComponent<SnakeDest>()->typeOf = *c.typeOf;
    b.h.sound().clear();
    b.roll(c.roll);
    ASSERT_TRUE(walkEnds(b, c.end)) << c.landing;
    EXPECT_EQ(b.cellOf("Red"), c.end);
    EXPECT_TRUE(b.on(c.landing).empty());
    EXPECT_EQ(b.h.sound().effects().back(), c.clip);
    EXPECT_TRUE(CutOff::cut()->allow);
    // 0.9 s and then 1.05 s after the jump enclose the one-second pause from both sides.
    b.h.seconds(0.9);
    EXPECT_EQ(b.turn(), "Red");
    EXPECT_FALSE(DiceAndTurnSnake::turn()->allowDice);
    b.h.seconds(0.15);
    EXPECT_EQ(b.turn(), "Blue");
    EXPECT_FALSE(CutOff::cut()->allow);
    eng::Vec3 gap = b.ghuti("Red").worldPosition() - b.h.find(std::to_string(c.end))->worldPosition();
    EXPECT_LT(gap.length(), 1.0f) << "the glide covers the jump within its second";
  }
}

TEST(SnakesJumps, AJumpNeverChainsIntoTheRecordOfItsDestination) {
  SnakesTestBoard b({"Red", "Blue"});
  // Cell 25 is where the ladder from 4 ends; a chained jump would carry Red on to 50.
  SnakeDest& chained = b.h.find("25")->addComponent<SnakeDest>();
  chained.typeOf = "up";
  chained.Location = b.h.find("50");
  b.place("Red", 2);
  b.roll(2);
  // Covers the roll, two steps and the pause, 1.9 s, and leaves time for a wrong second jump to
  // show.
  b.h.seconds(2.5);
  EXPECT_EQ(b.cellOf("Red"), 25);
  EXPECT_EQ(b.on(25), Names{"RedSnakeGhuti"});
  EXPECT_TRUE(b.on(50).empty());
}

TEST(SnakesJumps, PassingOverAMouthOrAFootChangesNothingAndAnOrdinaryCellPassesTheTurnAtOnce) {
  SnakesTestBoard b({"Red", "Blue"});
  b.place("Red", 14);
  b.h.sound().clear();
  b.roll(4);  // over the snake's mouth on 16
  ASSERT_TRUE(walkEnds(b, 18));
  EXPECT_EQ(b.turn(), "Blue") << "the turn passes on the frame the walk ends";
  EXPECT_EQ(b.cellOf("Red"), 18);
  EXPECT_FALSE(CutOff::cut()->allow);
  EXPECT_EQ(b.h.sound().effectCount("bite"), 0u);
}

TEST(SnakesJumps, ALadderOntoTheLastCellFinishesTheGhuti) {
  SnakesTestBoard b({"Red", "Blue", "Yellow"});
  b.place("Red", 77);
  b.roll(3);
  // The walk from 77 ends on 80 after 1.1 s and the ladder leads to 100; the finish is checked
  // only after the pause that follows.
  b.h.seconds(0.5 + 0.2 * 3 + 0.1);
  EXPECT_EQ(b.cellOf("Red"), 100);
  b.h.seconds(1.0);
  EXPECT_TRUE(b.data("Red").GotOver);
  EXPECT_EQ(WinnerList::GetWinner()->winners, Names{"RedArea"});
  EXPECT_EQ(b.turn(), "Blue");
}

}  // namespace
