// The ledger of a match of three devices, one of whose games restarted: its rebuilt board is set
// among the moves the others noted meanwhile, so that a true disagreement still shows and a rebuilt
// board that agrees is never taken for one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/BoardSnapshot.h"
#include "sim/MoveLedger.h"

namespace {

// A board where Red's ghuti stands on cell, the turn is turn's and the dice shows face.
BoardSnapshot Board(const std::string& turn, int face, int cell, bool over = false) {
  BoardSnapshot b;
  b.turn = turn;
  b.face = "dice/" + std::to_string(face);
  b.ghutis.push_back({"RedSnakeGhuti", std::to_string(cell), true, false, over});
  b.ghutis.push_back({"BlueSnakeGhuti", "1", true, false, false});
  return b;
}

TEST(MoveLedger, ARebuiltBoardTakesItsPlaceAmongTheMovesTheOthersNotedMeanwhile) {
  const BoardSnapshot a = Board("Red", 1, 1), b = Board("Blue", 3, 4), c = Board("Red", 2, 6),
                      d = Board("Blue", 5, 100, true), e = Board("Red", 4, 100, true);
  struct Case {
    const char* what;
    std::vector<BoardSnapshot> others;       // what devices 1 and 2 note after the first move, a
    BoardSnapshot rebuilt;                   // device 0's first board after its restart
    std::vector<BoardSnapshot> othersAfter;  // what devices 1 and 2 note next
    std::vector<BoardSnapshot> mineAfter;    // what device 0 notes next
    bool agree;
  };
  const BoardSnapshot stranger = Board("Blue", 6, 9);
  const std::vector<Case> cases = {
      {"the move the others rest on last", {b, c}, c, {d}, {d}, true},
      {"a move the others passed, the rest replayed after it", {b, c, d}, b, {}, {c, d}, true},
      {"the board it rested on before its restart", {}, a, {b}, {b}, true},
      {"the next move, which the others have not reached", {b}, c, {c, d}, {d}, true},
      {"the others' last move but for a finish mark not drawn yet there",
       {b, Board("Blue", 5, 100)},
       d,
       {e},
       {e},
       true},
      {"a board that is none of theirs", {b}, stranger, {c, d}, {d}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MoveLedger ledger(3);
    for (int dev = 0; dev < 3; ++dev) ledger.Note(dev, a);
    for (const BoardSnapshot& o : k.others) {
      ledger.Note(1, o);
      ledger.Note(2, o);
    }
    ledger.Rejoined(0, k.rebuilt);
    for (const BoardSnapshot& o : k.othersAfter) {
      ledger.Note(1, o);
      ledger.Note(2, o);
    }
    for (const BoardSnapshot& m : k.mineAfter) ledger.Note(0, m);
    EXPECT_EQ(ledger.disagreement().empty(), k.agree) << ledger.disagreement();
    if (k.agree) {
      EXPECT_EQ(ledger.noted(0), ledger.noted(1)) << "every device counts every move";
    }
  }
}

}  // namespace
