#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../support/Harness.h"
#include "ludo/HoldingDatas.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"

namespace {

// Where each colour's waiting ghuti is drawn on the board of h, by the art drawn there: the ghuti
// itself when the board's rule shows it, its stand-in of the waiting row otherwise (a stand-in of a
// ghuti that has started would show it twice).
std::map<std::string, eng::Vec3> DrawnWaiting(Harness& h) {
  std::map<std::string, eng::Vec3> drawn;
  for (eng::Object* o : h.find("GhutiPos")->children())
    if (o->activeInHierarchy() && !o->getComponent<HoldingDatas>()->InBoard)
      drawn[o->image->sprite.art] = o->worldPosition();
  for (eng::Object* o : h.find("WaitingRow")->children())
    if (o->activeInHierarchy()) drawn[o->image->sprite.art] = o->worldPosition();
  return drawn;
}

int MarkersShown(Harness& h) {
  int n = 0;
  for (eng::Object* o : h.world().findAllWithTag("Alert")) n += o->activeInHierarchy();
  return n;
}

// Three colours wait to start: each is drawn in its own place beside the board whoever is on turn,
// with no mixed-colour marker on cell "1"; a ghuti that starts leaves its place.
TEST(SnakesWaitingRow, EveryWaitingGhutiIsDrawnInItsOwnPlaceWhoeverIsOnTurn) {
  Harness h;
  DiceAndTurnSnake::colors() = {"Red", "Blue", "Green"};
  h.load("GamePlaySnake");
  h.frames(2);
  const std::map<std::string, eng::Vec3> start = DrawnWaiting(h);
  ASSERT_EQ(start.size(), 3u);
  EXPECT_LT(start.at("ghuti/Red").x, start.at("ghuti/Blue").x) << "in turn order, side by side";
  EXPECT_LT(start.at("ghuti/Blue").x, start.at("ghuti/Green").x);
  EXPECT_LT(start.at("ghuti/Red").y, h.find("1")->worldPosition().y) << "beside the board, not on cell 1";
  EXPECT_EQ(MarkersShown(h), 0);
  for (int roll = 0; roll < 2; ++roll) {  // a 3 starts nobody: the turn passes on to Blue, then Green
    h.random().dice({3});
    ASSERT_TRUE(h.tap("Dice"));
    h.seconds(1.2);
    EXPECT_EQ(DrawnWaiting(h), start) << "after roll " << roll;
    EXPECT_EQ(MarkersShown(h), 0);
  }
  ASSERT_EQ(DiceAndTurnSnake::turn()->IsTurnOf, "Green");
  h.random().dice({1});
  ASSERT_TRUE(h.tap("Dice"));
  h.seconds(1.5);
  std::map<std::string, eng::Vec3> after = DrawnWaiting(h);
  EXPECT_EQ(after.count("ghuti/Green"), 0u) << "Green has started";
  EXPECT_EQ(after.at("ghuti/Red"), start.at("ghuti/Red"));
  EXPECT_EQ(after.at("ghuti/Blue"), start.at("ghuti/Blue"));
}

}  // namespace
