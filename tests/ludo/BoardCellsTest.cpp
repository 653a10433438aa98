/*
 * Puts ghutis straight onto the cells of the loaded game scene, runs frames and checks what the
 * cells make of them: the tag, the colour counts, which ghutis are visible, the marker with a dot
 * for each colour and the badge with a stack's size. A test first writes positions and the colour
 * on turn, then runs a frame, since the cells react only in their update. A turn change takes the
 * display down, and the cells put it up again in a later frame. The tests also cover what stays as
 * it was, after ghutis leave and after the game is over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../support/Harness.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/SceneManagementGame.h"

namespace {

// A loaded Ludo board whose positions are written straight into the cells and ghutis.
class BoardCells : public ::testing::Test {
 protected:
  // The order of the colours here is also the order of the marker's dots. The frame after loading
  // lets the scene update once before a test writes into it.
  void SetUp() override {
    DiceAndTurn::colors() = {"Red", "Blue", "Yellow", "Green"};
    h.load("GamePlay");
    h.frame();
  }

  // Two objects each hold the colour on turn and have to agree. This takes nothing down; the cells
  // see the new colour at their next update.
  void turnOf(const std::string& colour) {
    DiceAndTurn::turn()->IsTurnOf = colour;
    SceneManagementGame::SceneManagement()->IsTurnOf = colour;
  }
  // Puts ghuti on cell n as a finished walk would.
  void place(const std::string& ghuti, int n) {
    // The ghuti and the cell must both exist in the scene, as the results are used unchecked. The
    // cell's list, the ghuti's own data and its position are then written together so that they
    // agree.
    eng::Object& g = *h.find(ghuti);
    eng::Object& c = *h.find(std::to_string(n));
    cell(n).Ghutis.push_back(g);
    data(ghuti).CurrentCell = c;
    data(ghuti).InBoard = true;
    // Using world positions makes the ghuti land on the cell whatever parents the two have.
    g.setWorldPosition(c.worldPosition());
  }
  // Only the cell's list changes; the ghuti's data still names the cell and its position stays.
  void leave(const std::string& ghuti, int n) { cell(n).Ghutis.remove(*h.find(ghuti)); }
  // What the turn controller does to the display at a turn change.
  void turnChanges(const std::string& colour) {
    // The new colour is in place before the display is cleared, so the next update of the cells
    // already works for that colour.
    turnOf(colour);
    DiceAndTurn::turn()->SetActiveAllSafe();
    DiceAndTurn::turn()->FlushAlertAndCount();
  }

  CellHoldingInfo& cell(int n) { return *h.find(std::to_string(n))->getComponent<CellHoldingInfo>(); }
  HoldingDatas& data(const std::string& ghuti) { return *h.find(ghuti)->getComponent<HoldingDatas>(); }
  bool shown(const std::string& ghuti) { return h.find(ghuti)->activeSelf(); }
  // The marker's dot for a colour: none when switched off, else the count it shows ("" for none).
  std::optional<std::string> dot(int n, int colour) {
    // Children 0 to 3 stand for Red, Blue, Yellow and Green. The marker must exist before this is
    // called. A dot that is on with an empty text means one ghuti of that colour, since numbers
    // start at "2".
    eng::Object* d = cell(n)._globalAlert->child(static_cast<size_t>(colour));
    if (!d->activeSelf()) return std::nullopt;
    return d->child(0)->text->text;
  }

  Harness h;
};

// One crowded cell and what it should show. Ghutis not listed as hidden must be visible, a missing
// dot means that it is switched off, and a missing badge means that none may exist.
struct Crowd {
  const char* what;
  int cell;
  std::vector<std::string> ghutis;
  std::string onTurn;
  std::string tag;
  int colours;
  std::set<std::string> hidden;
  std::array<std::optional<std::string>, 4> dots;  // Red, Blue, Yellow, Green
  std::optional<std::string> badge;
};

// With a single colour on the cell everything stays visible, whoever is on turn. With more, only
// the colour on turn does, and the others become dots. For Red1, Blue1, Blue2 and Yellow1 with
// Green on turn, all four are hidden, the dots read "", "2" and "", and no badge appears because
// no stack is left showing.
const std::vector<Crowd> kCrowds = {
    {"a pair of one colour on turn", 5, {"Red1", "Red2"}, "Red", "InPairMode", 1, {}, {}, "2"},
    {"a pair of the only colour, not on turn", 5, {"Red1", "Red2"}, "Blue", "InPairMode", 1, {}, {}, "2"},
    {"a pair on a star keeps its tag", 9, {"Red1", "Red2"}, "Red", "Safe", 1, {}, {}, "2"},
    {"two Red and a Blue, Blue on turn",
     5,
     {"Red1", "Blue1", "Red2"},
     "Blue",
     "InPairMode",
     2,
     {"Red1", "Red2"},
     {"2", std::nullopt, std::nullopt, std::nullopt},
     std::nullopt},
    {"two Red and a Blue, Red on turn",
     5,
     {"Red1", "Blue1", "Red2"},
     "Red",
     "InPairMode",
     2,
     {"Blue1"},
     {std::nullopt, "", std::nullopt, std::nullopt},
     "2"},
    {"three colours, none on turn",
     30,
     {"Red1", "Blue1", "Blue2", "Yellow1"},
     "Green",
     "InPairMode",
     3,
     {"Red1", "Blue1", "Blue2", "Yellow1"},
     {"", "2", "", std::nullopt},
     std::nullopt},
    {"a start cell shared by its owner and a rival",
     14,
     {"Green1", "Yellow1"},
     "Yellow",
     "Safe",
     2,
     {"Green1"},
     {std::nullopt, std::nullopt, std::nullopt, ""},
     std::nullopt},
};

TEST_F(BoardCells, CrowdedCellsShowTheColourOnTurnWithAMarkerForTheOthersAndABadgeForItsStack) {
  for (const Crowd& c : kCrowds) {
    SCOPED_TRACE(c.what);
    for (const std::string& g : c.ghutis) place(g, c.cell);
    turnOf(c.onTurn);
    h.frame();

    eng::Object& cellObj = *h.find(std::to_string(c.cell));
    EXPECT_EQ(cellObj.tag(), c.tag);
    EXPECT_EQ(cell(c.cell).change_count, c.colours);
    for (const std::string& g : c.ghutis) {
      EXPECT_EQ(shown(g), c.hidden.count(g) == 0) << g;
      EXPECT_EQ(h.tap(g), c.hidden.count(g) == 0) << g << ": a hidden ghuti cannot be tapped";
    }
    // Even a pair of one colour has a marker, with all four dots off.
    ASSERT_TRUE(cell(c.cell)._globalAlert) << "every crowded cell gets a marker";
    eng::Object& marker = *cell(c.cell)._globalAlert;
    EXPECT_TRUE(marker.compareTag("Alert"));
    EXPECT_EQ(marker.parent(), h.find("Canvas"));
    EXPECT_LT((marker.worldPosition() - cellObj.worldPosition()).length(), 0.01f);
    for (int colour = 0; colour < 4; ++colour) EXPECT_EQ(dot(c.cell, colour), c.dots[colour]) << colour;
    if (c.badge) {
      ASSERT_TRUE(cell(c.cell)._globalCount);
      EXPECT_TRUE(cell(c.cell)._globalCount->compareTag("Count"));
      EXPECT_EQ(cell(c.cell)._globalCount->child(0)->text->text, *c.badge);
      EXPECT_LT((cell(c.cell)._globalCount->worldPosition() - cellObj.worldPosition()).length(), 0.01f);
    } else {
      EXPECT_FALSE(cell(c.cell)._globalCount);
    }
    // Finding exactly one marker also shows that the previous row left none behind.
    EXPECT_EQ(h.world().tagged("Alert").size(), 1u);

    // The rows share one board and reuse ghutis, so each clears up after itself. The cell has to
    // be emptied before the frame runs, or its update would put the display up again.
    turnChanges(c.onTurn);
    for (const std::string& g : c.ghutis) leave(g, c.cell);
    h.frame();
    EXPECT_TRUE(h.world().tagged("Alert").empty() && h.world().tagged("Count").empty());
  }
}

TEST_F(BoardCells, MarkerFollowsTheCountsWhileTheBadgeIsMadeOncePerTurn) {
  place("Red1", 20);
  place("Red2", 20);
  place("Blue1", 20);
  turnOf("Red");
  h.frame();
  // The addresses are kept to tell later whether the same objects are still in use or new ones
  // were made.
  eng::Object* marker = cell(20)._globalAlert.get();
  eng::Object* badge = cell(20)._globalCount.get();
  ASSERT_TRUE(marker && badge);
  place("Red3", 20);
  place("Blue2", 20);
  h.frames(3);
  EXPECT_EQ(cell(20)._globalAlert.get(), marker);
  EXPECT_EQ(cell(20)._globalCount.get(), badge);
  EXPECT_EQ(h.world().tagged("Alert").size(), 1u);
  EXPECT_EQ(h.world().tagged("Count").size(), 1u);
  EXPECT_EQ(dot(20, 1), "2") << "the marker counts again every frame";
  // Three Reds stand here by now, but the badge was made when there were two.
  EXPECT_EQ(badge->child(0)->text->text, "2") << "the badge keeps the count it was made with";

  size_t objects = h.world().objectCount();
  turnChanges("Blue");
  EXPECT_TRUE(h.world().tagged("Alert").empty() && h.world().tagged("Count").empty());
  // The objects are only switched off, which also takes them out of the search by tag; the cell
  // can show them again later.
  EXPECT_FALSE(marker->activeSelf() || badge->activeSelf()) << "gone from the board at the turn change";
  h.frames(2);
  ASSERT_TRUE(cell(20)._globalAlert && cell(20)._globalCount) << "rebuilt for the new colour on turn";
  EXPECT_TRUE(cell(20)._globalAlert.is(marker) && cell(20)._globalCount.is(badge)) << "the cell's own, shown again";
  EXPECT_EQ(h.world().objectCount(), objects) << "nothing is made for a turn change";
  const std::vector<eng::Object*>& drawn = SceneManagementGame::SceneManagement()->Canvas->children();
  ASSERT_GE(drawn.size(), 2u);
  // Later children are drawn over earlier ones, so the last two places put both above everything
  // else on the canvas.
  EXPECT_EQ(drawn[drawn.size() - 2], marker) << "drawn above the rest, the badge above the marker";
  EXPECT_EQ(drawn.back(), badge);
  // The roles have swapped: the three Reds are now a dot, while Blue, being on turn, has none and
  // gets the badge for its two ghutis.
  EXPECT_EQ(dot(20, 0), "3");
  EXPECT_EQ(dot(20, 1), std::nullopt);
  EXPECT_EQ(cell(20)._globalCount->child(0)->text->text, "2");
  EXPECT_FALSE(shown("Red1") || shown("Red2") || shown("Red3"));
  EXPECT_TRUE(shown("Blue1") && shown("Blue2"));
}

// Changes the turn's display as a frame starts, before any cell's update in that frame.
class TurnChangeAtStart : public eng::ComponentOf<TurnChangeAtStart> {
 public:
  // Does the clearing half of a turn change only; the test sets the colour itself beforehand.
  void Start() override {
    DiceAndTurn::turn()->SetActiveAllSafe();
    DiceAndTurn::turn()->FlushAlertAndCount();
  }
};

// The markers a turn change takes are gone at the end of its frame, and the crowded cells show
// theirs again from the next frame on, even when the cells update after the change in its frame.
TEST_F(BoardCells, AfterATurnChangeEarlyInAFrameTheMarkersComeBackOnTheNextFrame) {
  place("Red1", 20);
  place("Blue1", 20);
  turnOf("Red");
  h.frame();
  ASSERT_TRUE(cell(20)._globalAlert);
  // Only the colour changes here. The display is cleared inside the next frame by the component
  // added below, which is the order under test.
  turnOf("Blue");
  h.world().create("TurnChange").addComponent<TurnChangeAtStart>();
  h.frame();
  EXPECT_TRUE(h.world().tagged("Alert").empty()) << "no marker in the frame of the turn change";
  EXPECT_FALSE(cell(20)._globalAlert);
  EXPECT_TRUE(shown("Blue1") && !shown("Red1")) << "the ghutis are shown for the new colour at once";
  h.frame();
  ASSERT_TRUE(cell(20)._globalAlert);
  EXPECT_EQ(dot(20, 0), "");
  EXPECT_EQ(dot(20, 1), std::nullopt);
}

TEST_F(BoardCells, ACellLeftWithOneGhutiKeepsItsDisplayUntilTheTurnChanges) {
  place("Red1", 44);
  place("Blue1", 44);
  place("Red2", 44);
  turnOf("Red");
  h.frame();
  ASSERT_FALSE(shown("Blue1"));
  // Both Reds go and Blue1 stays alone, so the cell is no longer crowded.
  leave("Red1", 44);
  leave("Red2", 44);
  h.frame();
  EXPECT_EQ(h.find("44")->tag(), "Untagged");
  // The count is 0 and not 1, although Blue1 is still there: a lone ghuti is not counted as a
  // colour.
  EXPECT_EQ(cell(44).change_count, 0);
  EXPECT_TRUE(cell(44)._globalAlert && cell(44)._globalCount);
  EXPECT_EQ(dot(44, 1), "");
  EXPECT_FALSE(shown("Blue1")) << "stays hidden until the turn changes";

  turnChanges("Blue");
  h.frame();
  EXPECT_TRUE(shown("Blue1"));
  EXPECT_FALSE(cell(44)._globalAlert || cell(44)._globalCount);
  // A marker returns one frame after a turn change at the latest, so a second frame is needed to
  // be sure that none is coming.
  h.frame();
  EXPECT_FALSE(cell(44)._globalAlert) << "a lone ghuti makes no marker";
}

// A cell with nothing to show rests between changes; it still answers every change on the next frame.
TEST_F(BoardCells, AQuietCellAnswersAChangeToItsListOrItsTagOnTheNextFrame) {
  turnOf("Red");
  place("Blue1", 20);
  h.frame();
  // The first frame handles the arrival of Blue1; after the second, with nothing new to do, the
  // cell is asleep.
  h.frame();
  EXPECT_TRUE(cell(20).asleep());
  h.find("20")->setTag("InPairMode");  // told from outside that it holds a pair
  h.frame();
  // The cell woke, found a single ghuti in its list and put the tag right.
  EXPECT_EQ(h.find("20")->tag(), "Untagged");

  place("Blue2", 20);
  h.frame();
  EXPECT_EQ(h.find("20")->tag(), "InPairMode");
  EXPECT_EQ(cell(20).blue_count, 2);
  ASSERT_TRUE(cell(20)._globalCount);
  EXPECT_EQ(cell(20)._globalCount->child(0)->text->text, "2");
  leave("Blue2", 20);
  h.frame();
  EXPECT_EQ(h.find("20")->tag(), "Untagged");
  // Blue1 is still on the cell, yet the count drops from 2 to 0, as a lone ghuti is not counted.
  EXPECT_EQ(cell(20).blue_count, 0);
}

TEST_F(BoardCells, AfterGameOverCellsNoLongerChangeTagsVisibilityOrMarkers) {
  place("Yellow1", 33);
  place("Yellow2", 33);
  turnOf("Yellow");
  h.frame();
  // Set only after a frame has run, so cell 33 already holds the results for two Yellows and any
  // later change to them would show.
  WinnerList::GetWinner()->GameOver = true;
  place("Green1", 33);
  place("Red1", 34);
  place("Red2", 34);
  turnOf("Green");
  h.frames(2);
  EXPECT_TRUE(shown("Yellow1") && shown("Yellow2")) << "not hidden for the new colour on turn";
  // With Green on turn in a running game, the Yellows would be hidden and this dot would be on.
  EXPECT_EQ(dot(33, 2), std::nullopt);
  EXPECT_EQ(cell(33).yellow_count, 2);
  EXPECT_EQ(cell(33).green_count, 0);
  // Two Reds stand on cell 34, but they arrived after the end and get neither a tag nor a marker.
  EXPECT_EQ(h.find("34")->tag(), "Untagged");
  EXPECT_FALSE(cell(34)._globalAlert);
}

TEST_F(BoardCells, AGhutiOnItsFinalCellFinishesOnTheNextFrameAndCannotBeTappedAgain) {
  place("Green1", 75);
  place("Green2", 76);
  data("Green1").AboutToRipe = data("Green2").AboutToRipe = true;
  // Being placed on the last cell is not enough; the finish is noticed in the next update.
  EXPECT_FALSE(data("Green2").GotOver);
  h.frame();
  EXPECT_TRUE(data("Green2").GotOver);
  // Finishing switches the button off, and that is why the tap below has no effect.
  EXPECT_FALSE(h.find("Green2")->button->interactable);
  EXPECT_FALSE(h.tap("Green2"));
  EXPECT_FALSE(data("Green1").GotOver) << "one cell short of home";
  EXPECT_TRUE(h.tap("Green1"));
  EXPECT_TRUE(data("Green1").AboutToRipe) << "on the board its home-column mark stays";
}

TEST_F(BoardCells, AGhutiBackInItsBaseLosesItsHomeColumnMark) {
  // Blue3 was never placed, so it is still in its base, where the mark does not belong. The next
  // update clears it without counting the ghuti as finished.
  data("Blue3").AboutToRipe = true;
  h.frame();
  EXPECT_FALSE(data("Blue3").AboutToRipe);
  EXPECT_FALSE(data("Blue3").GotOver);
}

}  // namespace
