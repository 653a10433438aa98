/*
 * Checks the GamePlay scene as it stands after loading: the geometry of the board, the ghutis on
 * their bases, the panels and the objects its controllers refer to, then what a few buttons do.
 * The fixture gives each test its own Harness with the scene loaded and one frame run; the tests
 * then find objects by name or through the controllers' static accessors. Where a colour is
 * handled by index, that index picks its entry in MatchColors::All(), in the start, turn-in and
 * final cell lists and in DiceAndTurn's Initials, so these lists must keep one order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "../support/Harness.h"
#include "ai/MachineAI.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"

namespace {

// The last ring cell each colour steps on before its home column. Index 1, for example, starts on
// 40, leaves the ring at 38 and goes on through 59 to 64.
const std::array<int, 4> kTurnIn{51, 38, 25, 12};
// The last cell of each home column, which is also the max of that colour's ghutis. The column is
// the six cells ending here, so 58 stands for 53 to 58.
const std::array<int, 4> kFinal{58, 64, 70, 76};

class GamePlayScene : public ::testing::Test {
 protected:
  void SetUp() override {
    h.load("GamePlay");
    h.frame();
  }
  eng::Object& obj(const std::string& name) {
    eng::Object* o = h.find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  eng::Object& cell(int n) { return obj(std::to_string(n)); }
  float distance(eng::Object& a, eng::Object& b) { return (a.worldPosition() - b.worldPosition()).length(); }
  // True when the rectangles of a and b overlap by more than a hair.
  static bool overlap(const eng::Object& a, const eng::Object& b) {
    // Both positions are taken as the centres of the rectangles, which overlap only if they do so
    // on both axes. The 0.5 lets neighbours touch: two cells 46 wide and 46 apart give 46.5 < 46,
    // which is no overlap.
    eng::Vec3 d = a.worldPosition() - b.worldPosition();
    return std::fabs(d.x) + 0.5f < (a.size.x + b.size.x) / 2 &&
           std::fabs(d.y) + 0.5f < (a.size.y + b.size.y) / 2;
  }

  Harness h;
};

TEST_F(GamePlayScene, HasSeventySixNumberedCellsWithSafeAndFinalCellsWhereTheRulesExpectThem) {
  std::set<std::string> safe;
  std::set<int> final;
  for (int n = 1; n <= 76; ++n) {
    eng::Object& c = cell(n);
    EXPECT_EQ(std::to_string(std::stoi(c.name())), c.name()) << "cell names are plain decimal numbers";
    auto* info = c.getComponent<CellHoldingInfo>();
    ASSERT_NE(info, nullptr) << n;
    EXPECT_EQ(info->cellHolding.get(), info) << "set before the first frame";
    EXPECT_TRUE(info->Ghutis.empty());
    if (info->OverType) final.insert(n);
  }
  // Together with the loop above, this pins the numbering to exactly 1 to 76.
  EXPECT_EQ(h.find("77"), nullptr);
  EXPECT_EQ(h.find("0"), nullptr);
  for (eng::Object* o : h.world().tagged("Safe")) safe.insert(o->name());
  // These are the four start cells 1, 14, 27 and 40, and the cells eight further on: 9, 22, 35 and
  // 48.
  EXPECT_EQ(safe, (std::set<std::string>{"1", "9", "14", "22", "27", "35", "40", "48"}));
  EXPECT_EQ(final, (std::set<int>{58, 64, 70, 76}));
}

TEST_F(GamePlayScene, EachColourWalksNeighbouringSquaresFromItsStartPastItsTurnInCellIntoItsHomeColumn) {
  DiceAndTurn& turn = *DiceAndTurn::turn().get();
  const std::array<std::string, 4> starts{"1", "40", "27", "14"};
  std::set<std::pair<int, int>> squares;
  for (int n = 1; n <= 76; ++n) {
    eng::Vec3 p = cell(n).worldPosition();
    // Rounding to whole units keeps float noise from making two cells on one square look
    // different. The set drops repeats, so it reaches 76 entries only if every cell has its own
    // square.
    squares.insert({static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))});
  }
  EXPECT_EQ(squares.size(), 76u) << "no two cells share a square";

  for (int colour = 0; colour < 4; ++colour) {
    ASSERT_TRUE(turn.Initials[colour]) << colour;
    ASSERT_EQ(turn.Initials[colour]->name(), starts[colour]);
    int n = std::stoi(starts[colour]);
    int steps = 0;
    std::vector<int> path{n};
    while (n != kTurnIn[colour]) {
      // The ring is cells 1 to 52 and closes from 52 back to 1; higher numbers belong to the home
      // columns.
      n = n == 52 ? 1 : n + 1;
      // Ends the test if the turn-in cell is never met, since the walk would otherwise go round
      // the ring for ever.
      ASSERT_NE(std::to_string(n), starts[colour]) << "came back to the start before the turn-in cell";
      path.push_back(n);
      ++steps;
    }
    // Fifty steps touch 51 of the 52 ring cells. The one left out lies just behind the start: from
    // 40 the walk goes 12 steps to 52, one to 1 and 37 more to 38, and never enters 39.
    EXPECT_EQ(steps, 50) << MatchColors::All()[colour] << " walks the whole ring but one cell";
    // The home column follows the turn-in cell directly in the path, so the loop below also checks
    // the jump between them, such as 51 to 53.
    for (int home = kFinal[colour] - 5; home <= kFinal[colour]; ++home) path.push_back(home);
    for (size_t i = 1; i < path.size(); ++i) {
      float d = distance(cell(path[i - 1]), cell(path[i]));
      // Squares are 46 apart. A step may go to a side neighbour (46) or across a corner (about
      // 65.05), each within half a unit; skipping a square would give 92 and fail.
      bool side = std::fabs(d - 46) < 0.5f, corner = std::fabs(d - 46 * std::sqrt(2.0f)) < 0.5f;
      EXPECT_TRUE(side || corner) << path[i - 1] << " -> " << path[i] << " is " << d << " apart";
    }
  }
}

TEST_F(GamePlayScene, StartCellsLieBesideTheirOwnBaseAndBasesLieInTheirCorners) {
  for (int colour = 0; colour < 4; ++colour) {
    const std::string& name = MatchColors::All()[colour];
    eng::Object& start = *DiceAndTurn::turn()->Initials[colour];
    for (int other = 0; other < 4; ++other) {
      if (other == colour) continue;
      EXPECT_LT(distance(start, obj(name + "Area")), distance(start, obj(MatchColors::All()[other] + "Area")))
          << name;
    }
  }
  eng::Vec3 centre = obj("Board").worldPosition();
  // Measured from the board's centre, so the signs of x and y alone tell which quarter an area
  // lies in, wherever the board stands in the frame.
  auto corner = [&](const std::string& area) { return obj(area).worldPosition() - centre; };
  EXPECT_TRUE(corner("RedArea").x < 0 && corner("RedArea").y < 0);
  EXPECT_TRUE(corner("BlueArea").x > 0 && corner("BlueArea").y < 0);
  EXPECT_TRUE(corner("YellowArea").x > 0 && corner("YellowArea").y > 0);
  EXPECT_TRUE(corner("GreenArea").x < 0 && corner("GreenArea").y > 0);
  // 690 is fifteen squares of 46, so the board's size and the spacing of the cells have to change
  // together.
  EXPECT_NEAR(obj("Board").size.x, 690, 1) << "the board fills the frame's width";
}

TEST_F(GamePlayScene, SixteenGhutisWaitOnTheirOwnBaseSpotsReadyToBeTapped) {
  std::set<std::string> names;
  for (int colour = 0; colour < 4; ++colour) {
    const std::string& tag = MatchColors::All()[colour];
    ASSERT_EQ(h.world().tagged(tag).size(), 4u) << tag;
    for (eng::Object* g : h.world().tagged(tag)) {
      names.insert(g->name());
      auto* data = g->getComponent<HoldingDatas>();
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(data->max, kFinal[colour]);
      // A waiting ghuti has no cell and none of its progress flags set; one that is true fails the
      // check.
      EXPECT_FALSE(data->InBoard || data->AboutToRipe || data->GotOver || data->CurrentCell);
      // Each ghuti's spot is found by its name plus "pos", as in "Red1pos", so renaming one
      // without the other breaks this.
      eng::Object& spot = obj(g->name() + "pos");
      EXPECT_LT(distance(*g, spot), 0.01f);
      EXPECT_LT(distance(spot, obj(tag + "Area")), 3 * 46) << "the spot lies in its base";
      ASSERT_TRUE(g->button && g->animator);
      EXPECT_TRUE(g->button->interactable);
      EXPECT_FALSE(g->animator->getBool("Blink"));
      // The hit test must return the ghuti itself, not the base area or spot that shares its
      // place.
      EXPECT_EQ(h.world().input().hitTest(g->worldPosition()), g) << "nothing above a ghuti takes its tap";
    }
  }
  // The set merges equal names, so sixteen entries also prove that no two ghutis share one.
  EXPECT_EQ(names, (std::set<std::string>{"Red1", "Red2", "Red3", "Red4", "Blue1", "Blue2", "Blue3", "Blue4",
                                          "Yellow1", "Yellow2", "Yellow3", "Yellow4", "Green1", "Green2",
                                          "Green3", "Green4"}));
}

TEST_F(GamePlayScene, EachColoursDiceSeatLiesOnTheBoardClearOfCellsAndBaseSpots) {
  DiceAndTurn& turn = *DiceAndTurn::turn().get();
  eng::Object& dice = *turn.Dice;
  for (const std::string& colour : MatchColors::All()) {
    // The one dice object is moved from seat to seat, so the reference taken above stays good and
    // the checks below see its new place at once, with no frame in between.
    turn.SetDicePos(colour);
    EXPECT_TRUE(overlap(dice, obj(colour + "Area"))) << colour << "'s dice sits by its base";
    for (int n = 1; n <= 76; ++n) EXPECT_FALSE(overlap(dice, cell(n))) << colour << " dice over cell " << n;
    // The ghutis have not moved since loading, so they stand in for their base spots here.
    for (eng::Object* g : h.world().tagged(colour)) EXPECT_FALSE(overlap(dice, *g)) << g->name();
    EXPECT_EQ(h.world().input().hitTest(dice.worldPosition()), &dice);
  }
}

TEST_F(GamePlayScene, PanelsAndControlsFitTheFrameAroundTheBoardWithoutOverlapping) {
  std::vector<std::string> names{"LeaveButton", "SoundButton", "ConsoleButton",
                                 "TurnOffText", "DiceAmt",     "cahcha"};
  for (const std::string& colour : MatchColors::All()) names.push_back(colour + "Panel");
  for (size_t i = 0; i < names.size(); ++i) {
    eng::Object& o = obj(names[i]);
    eng::Vec3 p = o.worldPosition();
    // The frame is centred on the origin and reaches 360 to each side and 640 up and down. An
    // object may touch the edge but not cross it.
    EXPECT_TRUE(std::fabs(p.x) + o.size.x / 2 <= 360 && std::fabs(p.y) + o.size.y / 2 <= 640) << names[i];
    EXPECT_FALSE(overlap(o, obj("Board"))) << names[i];
    // Comparing only with earlier names tests each pair once and never an object with itself.
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(o, obj(names[j]))) << names[i] << " and " << names[j];
  }
}

TEST_F(GamePlayScene, ControllersAreCreatedInTheOrderTheirUpdatesMustRun) {
  // The first and last cell and ghuti stand for their whole groups. Comparing neighbours in the
  // list is enough, because rising serials carry the order through to the end.
  const std::vector<std::string> order{"SceneManagement", "DiceAndTurn", "1",         "76",     "Red1",
                                       "Green4",          "WinnerList",  "MachineAI", "CutOff", "Audio"};
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_LT(obj(order[i - 1]).serial(), obj(order[i]).serial()) << order[i - 1] << " before " << order[i];
}

TEST_F(GamePlayScene, PanelsCarryAvatarNameBubbleAndAHiddenChatControl) {
  for (const std::string& colour : MatchColors::All()) {
    eng::Object& panel = obj(colour + "Panel");
    // The parts of a panel are told apart by child position: 0 avatar, 1 name, 2 bubble, 3 chat
    // control. Inserting a child before the last of these would shift the others.
    ASSERT_GE(panel.childCount(), 4u);
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix "avatar/".
    EXPECT_TRUE(panel.child(0)->image && panel.child(0)->image->sprite.art.rfind("avatar/", 0) == 0);
    EXPECT_TRUE(panel.child(1)->text);
    EXPECT_FALSE(panel.child(2)->activeSelf());
    ASSERT_NE(panel.child(2)->child(0), nullptr);
    EXPECT_TRUE(panel.child(2)->child(0)->text);
    EXPECT_FALSE(panel.child(3)->activeSelf());
    EXPECT_TRUE(panel.child(3)->button);
  }
}

TEST_F(GamePlayScene, FillsTheSceneValuesOfEveryController) {
  DiceAndTurn& turn = *DiceAndTurn::turn().get();
  ASSERT_TRUE(turn.Dice);
  EXPECT_EQ(turn.Dice->name(), "Dice");
  eng::Object* face = turn.Dice->child(0);
  ASSERT_TRUE(face && face->image && face->animator);
  EXPECT_EQ(face->name(), "DiceFace");
  // Faces are stored from index 0, so a roll of n shows DiceFaces[n - 1]: index 0 holds "dice/1"
  // and index 5 "dice/6".
  for (int i = 0; i < 6; ++i) EXPECT_EQ(turn.DiceFaces[i].name, "dice/" + std::to_string(i + 1));
  EXPECT_TRUE(turn.DiceAmt && turn.DiceAmt->text);
  EXPECT_TRUE(turn.TurnOffText && turn.TurnOffText->text);
  EXPECT_TRUE(turn.cahcha.is(h.find("cahcha")));
  EXPECT_TRUE(turn.Canvas.is(h.find("Canvas")));
  EXPECT_EQ(turn.Canvas->parent(), nullptr);

  SceneManagementGame& scene = *SceneManagementGame::SceneManagement().get();
  EXPECT_TRUE(scene.WarningBox.is(h.find("WarningBox")) && !scene.WarningBox->activeSelf());
  EXPECT_TRUE(scene.ChatBox.is(h.find("ChatBox")) && !scene.ChatBox->activeSelf());
  ASSERT_TRUE(scene.AlertPrefab && scene.countPrefab);
  EXPECT_TRUE(scene.AlertPrefab->isTemplate() && scene.AlertPrefab->compareTag("Alert"));
  ASSERT_EQ(scene.AlertPrefab->childCount(), 4u);
  // All four variants of the alert start hidden, each with its text in its own first child.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(scene.AlertPrefab->child(i)->activeSelf());
    EXPECT_TRUE(scene.AlertPrefab->child(i)->child(0)->text);
  }
  EXPECT_TRUE(scene.countPrefab->isTemplate() && scene.countPrefab->compareTag("Count"));
  EXPECT_TRUE(scene.countPrefab->child(0)->text);

  WinnerList& results = *WinnerList::GetWinner().get();
  EXPECT_TRUE(results.WinnerPanel.is(h.find("WinnerPanel")) && !results.WinnerPanel->activeSelf());
  EXPECT_TRUE(results.SpawnPanel.is(h.find("SpawnPanel")) && results.SpawnPanel->layout);
  ASSERT_TRUE(results.ListInfo && results.Badge);
  EXPECT_TRUE(results.ListInfo->child(0)->image && results.ListInfo->child(0)->child(0)->image);
  EXPECT_TRUE(results.ListInfo->child(1)->text);
  EXPECT_TRUE(results.Badge->child(0)->text);
  // The pictures follow the order of MatchColors::All(), so an index found for a colour also fits
  // here.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(results.ghutis[i].name, "ghuti/" + MatchColors::All()[i]);
  EXPECT_GE(results.rankBadge.size(), 3u);
  EXPECT_EQ(results.avatrs.size(), 6u);
  for (const std::string& colour : MatchColors::All()) EXPECT_TRUE(obj(colour + "Area").layout);

  MachineAI& computer = *h.find("MachineAI")->getComponent<MachineAI>();
  EXPECT_TRUE(computer.Dconsole.is(h.find("Dconsole")) && !computer.Dconsole->activeSelf());
  EXPECT_TRUE(computer.ContainerDconsole && computer.ContainerDconsole->layout);
  EXPECT_TRUE(computer.dconsoleText && computer.dconsoleText->isTemplate() && computer.dconsoleText->text);
}

TEST_F(GamePlayScene, LeaveButtonPausesBehindAWarningThatBlocksTheBoard) {
  ASSERT_TRUE(h.tap("LeaveButton"));
  EXPECT_EQ(h.world().timeScale(), 0.0f);
  EXPECT_TRUE(obj("WarningBox").activeSelf());
  // Before the tap this same point hit Red1; now the box lies above it and takes the tap.
  EXPECT_EQ(h.world().input().hitTest(obj("Red1").worldPosition())->name(), "WarningBox");
  // The tap has to work while the time scale is 0, or the pause could not be ended.
  ASSERT_TRUE(h.tap("No"));
  EXPECT_EQ(h.world().timeScale(), 1.0f);
  EXPECT_FALSE(obj("WarningBox").activeSelf());
}

TEST_F(GamePlayScene, SoundButtonShowsItsOffIconAndResultPanelLeadsToTheMenu) {
  ASSERT_TRUE(h.tap("SoundButton"));
  EXPECT_TRUE(obj("SoundOffIcon").activeSelf());
  // The same button is tapped again once its panel is active, which shows that only the hidden
  // panel held back the first tap.
  EXPECT_FALSE(h.tap("MenuButton")) << "hidden with its panel";
  obj("WinnerPanel").setActive(true);
  ASSERT_TRUE(h.tap("MenuButton"));
  // Looks at where the transition is heading and does not wait for the Menu scene to load.
  EXPECT_EQ(h.world().transition().target(), "Menu");
}

}  // namespace
