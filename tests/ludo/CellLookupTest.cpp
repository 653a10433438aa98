#include <gtest/gtest.h>

#include <memory>

#include "ludo/CellLookup.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"

// The look-up answers as a find by name does, also after the cell it kept has gone or been renamed.
TEST(CellLookup, AnswersAsAFindByNameAfterDestroysAndRenames) {
  eng::World w("", std::make_unique<eng::SeededRandom>(1));
  eng::Object& five = w.create("5");
  eng::Object& other = w.create("5");
  CellLookup cells;
  EXPECT_EQ(cells.Find(w, 5), &five);
  EXPECT_EQ(cells.Find(w, 5), &five) << "the kept handle";
  EXPECT_EQ(cells.Find(w, 6), nullptr);
  EXPECT_EQ(cells.Find(w, -1), nullptr);

  five.setName("50");
  EXPECT_EQ(cells.Find(w, 5), &other) << "a renamed cell is no longer cell 5";
  EXPECT_EQ(cells.Find(w, 50), &five);

  w.destroy(&other);
  w.step(0.1);
  EXPECT_EQ(cells.Find(w, 5), nullptr);
  eng::Object& again = w.create("5");
  EXPECT_EQ(cells.Find(w, 5), &again);
}
