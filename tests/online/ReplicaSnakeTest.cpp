/*
 * Feeds another device's rolls to the snakes board through ReplicaSnake::DiceCheck and checks, by
 * advancing simulated time, how the dice, Red's ghuti and the turn react. Each test builds its own
 * ReplicaSnakeBoard, may put Red's ghuti on a cell first, and then sends rolls. The face is the
 * only input: once the shake ends, the board itself walks the ghuti or passes the turn.
 */
#include <gtest/gtest.h>

#include "../support/Harness.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "online/ReplicaSnake.h"
#include "snakes/DiceAndTurnSnake.h"

namespace {

// An online snakes board on Blue's device, Red on turn: Red's rolls arrive through the replica.
class ReplicaSnakeBoard {
 public:
  // The static flags are written after MultiPlayer's first frame, so nothing done in that frame
  // can overwrite them, and before the load, so the board comes up with them in place.
  ReplicaSnakeBoard() {
    SceneManagementGame::GameType() = MatchColors::Snake;
    eng::Object& multi = h.world().create("Multi");
    multi.setTag("Multi");
    multi.addComponent<MultiPlayer>();
    h.frame();
    DiceAndTurnSnake::colors() = {"Red", "Blue"};
    MultiPlayer::IsMultiplayer() = true;
    MultiPlayer::MineIs() = "Blue";
    h.load(MatchColors::SnakeScene);
    h.frame();
  }

  DiceAndTurnSnake& turn() { return *DiceAndTurnSnake::turn().get(); }
  ReplicaSnake& replica() { return *ReplicaSnake::replica().get(); }
  HoldingDatas& red() { return *h.world().findWithTag("Red")->getComponent<HoldingDatas>(); }
  // Cells are named by their number. A ghuti still waiting to start reads 1 too, so only InBoard
  // tells whether it has entered.
  int redCell() { return std::stoi(red().CurrentCell->name()); }
  // Keeps the cell's list and the ghuti's CurrentCell in step; the removal must come first, while
  // CurrentCell still names the old cell.
  void place(int n) {
    eng::Object& g = *h.world().findWithTag("Red");
    red().CurrentCell->getComponent<CellHoldingInfo>()->Ghutis.remove(g);
    red().CurrentCell = h.find(std::to_string(n));
    red().InBoard = true;
    red().CurrentCell->getComponent<CellHoldingInfo>()->Ghutis.push_back(g.ref());
  }

  Harness h;
};

TEST(ReplicaSnake, AReplayedOneEntersTheGhutiByItselfAndTheTurnPasses) {
  ReplicaSnakeBoard b;
  ASSERT_EQ(b.turn().IsTurnOf, "Red");
  b.replica().DiceCheck(1);
  EXPECT_FALSE(b.turn().allowDice);
  EXPECT_FALSE(b.replica().DiceDone);
  b.h.seconds(0.2);
  b.replica().DiceCheck(5);
  EXPECT_EQ(b.turn().DestValue, 1) << "dropped while the first roll shakes";
  b.h.seconds(0.6);
  EXPECT_EQ(b.h.find("DiceFace")->image->sprite.name, "dice/1");
  EXPECT_TRUE(b.red().InBoard) << "no choice record is needed on this board";
  b.h.seconds(0.3);
  EXPECT_EQ(b.redCell(), 2);
  EXPECT_EQ(b.turn().IsTurnOf, "Blue");
  EXPECT_TRUE(b.replica().DiceDone);
  EXPECT_EQ(b.h.sound().effectCount("dice"), 0u) << "a replayed roll is silent";
}

TEST(ReplicaSnake, AnUnusableReplayedRollPassesTheTurnOneSecondAfterIt) {
  struct Case {
    const char* what;
    int cell;  // 0: still waiting to start
    int roll;
  };
  const Case cases[] = {{"a 4 before the start", 0, 4}, {"a 4 on cell 97", 97, 4}};
  // 0.95 s and then 1.05 s bracket the one-second pass; from 97 a 4 would need cell 101, beyond
  // the last cell, 100.
  for (const Case& c : cases) {
    ReplicaSnakeBoard b;
    if (c.cell) b.place(c.cell);
    b.replica().DiceCheck(c.roll);
    b.h.seconds(0.95);
    EXPECT_EQ(b.turn().IsTurnOf, "Red") << c.what;
    b.h.seconds(0.1);
    EXPECT_EQ(b.turn().IsTurnOf, "Blue") << c.what;
    EXPECT_EQ(b.redCell(), c.cell ? c.cell : 1) << c.what;
    EXPECT_TRUE(b.replica().DiceDone) << c.what;
  }
}

TEST(ReplicaSnake, AReplayedRollOnTheBoardWalksAndPassesTheTurnOnce) {
  ReplicaSnakeBoard b;
  b.place(97);
  b.replica().DiceCheck(3);
  ASSERT_TRUE(b.h.runUntil([&] { return b.turn().IsTurnOf == "Blue"; }, 3));
  EXPECT_EQ(b.redCell(), 100);
  // With two colours a second pass would hand the turn back to Red, which this extra second would
  // reveal.
  b.h.seconds(1);
  EXPECT_EQ(b.turn().IsTurnOf, "Blue") << "nothing else passes it on";
}

}  // namespace
