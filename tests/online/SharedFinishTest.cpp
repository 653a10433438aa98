#include <gtest/gtest.h>

#include "../ludo/LudoFixture.h"
#include "online/SharedFinish.h"

// A hidden ghuti on a crowded final cell is marked finished as it would mark itself if shown, also
// when it comes after the cell's others were all settled, and also when it is hidden only later.

namespace {

TEST(SharedFinishTest, AHiddenGhutiOnACrowdedFinalCellIsMarkedFinishedWheneverItComes) {
  LudoBoard b({"Red", "Blue"});
  eng::World& w = b.h.world();
  b.place("Red1", 58);
  b.data("Red1").GotOver = true;
  b.place("Red2", 58);
  b.h.find("Red2")->setActive(false);
  SharedFinish::Notice(w);
  EXPECT_TRUE(b.data("Red2").GotOver) << "hidden behind Red1";

  // Everything on the cell is finished: a later arrival is still seen.
  SharedFinish::Notice(w);
  b.place("Red3", 58);
  b.h.find("Red3")->setActive(false);
  SharedFinish::Notice(w);
  EXPECT_TRUE(b.data("Red3").GotOver) << "arrived after the cell was settled";

  // One still shown is left to mark itself; hidden later, with no list changed, it is marked then.
  b.place("Red4", 58);
  SharedFinish::Notice(w);
  EXPECT_FALSE(b.data("Red4").GotOver) << "shown: not marked from outside";
  b.h.find("Red4")->setActive(false);
  SharedFinish::Notice(w);
  EXPECT_TRUE(b.data("Red4").GotOver) << "hidden after the last look";
}

TEST(SharedFinishTest, AGhutiAloneOrOffTheFinalCellsIsLeftAlone) {
  LudoBoard b({"Red", "Blue"});
  b.place("Red1", 58);
  b.h.find("Red1")->setActive(false);
  b.place("Red2", 56);
  b.place("Red3", 56);
  b.h.find("Red3")->setActive(false);
  SharedFinish::Notice(b.h.world());
  EXPECT_FALSE(b.data("Red1").GotOver) << "alone on its final cell, it is shown by its cell";
  EXPECT_FALSE(b.data("Red3").GotOver) << "not a final cell";
}

}  // namespace
