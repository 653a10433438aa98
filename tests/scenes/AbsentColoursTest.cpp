/*
 * Loads the Ludo and Snakes boards with some colours left out and checks which panels and ghutis
 * are shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/Harness.h"
#include "ludo/DiceAndTurn.h"
#include "snakes/DiceAndTurnSnake.h"

namespace {

// A missing object counts as not shown, the same as an inactive one.
bool shown(Harness& h, const std::string& name) {
  eng::Object* o = h.find(name);
  return o && o->activeSelf();
}

TEST(AbsentColours, ALudoBoardShowsOnlyThePanelsAndGhutisOfTheColoursPlaying) {
  Harness h;
  // The list is shared static state, so it is set before the load that builds the board from it.
  DiceAndTurn::colors() = {"Yellow", "Red"};
  h.load("GamePlay");
  for (const char* c : {"Red", "Yellow"}) {
    EXPECT_TRUE(shown(h, std::string(c) + "Panel")) << c;
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(shown(h, c + std::to_string(i))) << c << i;
  }
  for (const char* c : {"Blue", "Green"}) {
    EXPECT_FALSE(shown(h, std::string(c) + "Panel")) << c;
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(shown(h, c + std::to_string(i))) << c << i;
  }
  EXPECT_FALSE(h.tap("Blue1")) << "an absent colour's ghuti cannot be tapped";
}

TEST(AbsentColours, ASnakesBoardHidesThePanelsOfAbsentColours) {
  Harness h;
  // Three of the four colours play; only Yellow's panel must be hidden.
  DiceAndTurnSnake::colors() = {"Blue", "Green", "Red"};
  h.load("GamePlaySnake");
  EXPECT_TRUE(shown(h, "BluePanel"));
  EXPECT_TRUE(shown(h, "RedPanel"));
  EXPECT_FALSE(shown(h, "YellowPanel"));
}

}  // namespace
