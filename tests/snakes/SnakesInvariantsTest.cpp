/*
 * Checks SnakesInvariants on a loaded two-colour board: Inspect returns an empty text while the
 * cell lists and the ghutis' own data agree, and some text once a rule is broken. Each case gets a
 * fresh board and checker, is first shown to pass, and is then broken by a small edit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "../support/Harness.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/HoldingDatas.h"
#include "snakes/DiceAndTurnSnake.h"
#include "snakes/SnakeDest.h"
#include "snakes/SnakesInvariants.h"

namespace {

struct SnakesBoard {
  Harness h;
  SnakesBoard() {
    DiceAndTurnSnake::colors() = {"Red", "Blue"};
    h.load("GamePlaySnake");
    h.frame();
  }
  eng::Object& ghuti(const std::string& colour) { return *h.world().findWithTag(colour); }
  CellHoldingInfo& cell(int n) { return *h.find(std::to_string(n))->getComponent<CellHoldingInfo>(); }
  int firstMouthOrFoot() {
    // Asks the loaded board for a cell with a SnakeDest, so the case does not depend on one
    // layout; 0 means none was found.
    for (int n = 2; n < 100; ++n)
      if (h.find(std::to_string(n))->getComponent<SnakeDest>()) return n;
    return 0;
  }
  // Moves the ghuti of colour, at rest, onto cell n.
  void rest(const std::string& colour, int n) {
    eng::Object& g = ghuti(colour);
    HoldingDatas& data = *g.getComponent<HoldingDatas>();
    // Only cell 1 gives the ghuti up, so this works once per colour, on a board where it has not
    // moved yet.
    cell(1).Ghutis.remove(g);
    data.InBoard = true;
    data.CurrentCell = h.find(std::to_string(n));
    cell(n).Ghutis.push_back(g);
  }
};

TEST(SnakesInvariants, ABoardAtRestPassesAndEachBrokenRuleIsReported) {
  {
    SnakesBoard b;
    SnakesInvariants invariants;
    EXPECT_EQ(invariants.Inspect(b.h.world()), "");
    b.rest("Red", 37);
    EXPECT_EQ(invariants.Inspect(b.h.world()), "") << "a ghuti resting on an ordinary cell";
  }
  struct Case {
    const char* what;
    std::function<void(SnakesBoard&)> breakIt;
  };
  const Case cases[] = {
      {"listed nowhere", [](SnakesBoard& b) { b.cell(1).Ghutis.clear(); }},
      {"listed twice", [](SnakesBoard& b) { b.cell(1).Ghutis.push_back(b.ghuti("Red")); }},
      {"listed on another cell than its own",
       [](SnakesBoard& b) {
         // Red is now listed on 37 while its own data says 38.
         b.rest("Red", 37);
         b.ghuti("Red").getComponent<HoldingDatas>()->CurrentCell = b.h.find("38");
       }},
      {"resting on a snake's mouth or a ladder's foot",
       [](SnakesBoard& b) { b.rest("Red", b.firstMouthOrFoot()); }},
      {"finished off the last cell",
       [](SnakesBoard& b) {
         b.rest("Red", 37);
         b.ghuti("Red").getComponent<HoldingDatas>()->GotOver = true;
       }},
  };
  for (const Case& c : cases) {
    SnakesBoard b;
    SnakesInvariants invariants;
    // Without this check, a board already broken at load would make every case pass.
    ASSERT_EQ(invariants.Inspect(b.h.world()), "") << c.what;
    c.breakIt(b);
    EXPECT_NE(invariants.Inspect(b.h.world()), "") << c.what;
  }
}

}  // namespace
