/*
 * Loads each match scene and compares the boxes of its objects as drawn, from world position, size
 * and scale. Bubbles are checked against the frame, panels, controls and ghutis, then against the
 * dice at each seat, and last the chat box against the frame and its own parts.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "../support/Harness.h"
#include "ludo/DiceAndTurn.h"
#include "match/MatchColors.h"
#include "snakes/DiceAndTurnSnake.h"

namespace {

// The drawn box of an object: centre and half sizes.
std::array<float, 4> Box(const eng::Object& o) {
  // A mirrored object has a negative scale, so the absolute value keeps its half sizes positive: a
  // size of 100 at scale -2 gives 100.
  eng::Vec3 p = o.worldPosition(), s = o.worldScale();
  return {p.x, p.y, std::abs(o.size.x * s.x) / 2, std::abs(o.size.y * s.y) / 2};
}

// Boxes overlap only if they do so on both axes. The comparison is strict, so boxes that just
// touch are clear of each other.
bool Overlaps(const eng::Object& a, const eng::Object& b) {
  auto [ax, ay, aw, ah] = Box(a);
  auto [bx, by, bw, bh] = Box(b);
  return std::abs(ax - bx) < aw + bw && std::abs(ay - by) < ah + bh;
}

// The chat box and every chat bubble, shown at once, stay inside the frame and clear of the panels,
// the controls, every seat of the dice and the ghutis waiting at the start; the chat box keeps its
// field and buttons inside it.
TEST(ChatLayout, BubblesAndTheChatBoxFitTheFrameAndKeepClearOfPanelsControlsDiceSeatsAndWaitingGhutis) {
  for (const std::string& scene : {MatchColors::LudoScene, MatchColors::SnakeScene}) {
    Harness h;
    h.load(scene);
    h.frame();
    const auto& colours = MatchColors::All();
    for (const std::string& colour : colours) {
      eng::Object& bubble = *h.find(colour + "Bubble");
      bubble.setActive(true);
      auto [x, y, hw, hh] = Box(bubble);
      // The frame is centred on the origin, 720 wide and 1280 high, so an edge may reach 360
      // sideways and 640 up or down.
      EXPECT_LE(std::abs(x) + hw, 360) << scene << " " << colour;
      EXPECT_LE(std::abs(y) + hh, 640) << scene << " " << colour;
      for (const std::string& other : colours)
        EXPECT_FALSE(Overlaps(bubble, *h.find(other + "Panel"))) << scene << " " << colour << " on " << other;
      for (const char* control : {"LeaveButton", "SoundButton", "ConsoleButton", "cahcha"})
        EXPECT_FALSE(Overlaps(bubble, *h.find(control))) << scene << " " << colour << " on " << control;
      for (eng::Object* ghuti : h.world().tagged(colour))
        for (const std::string& other : colours)
          EXPECT_FALSE(Overlaps(*h.find(other + "Bubble"), *ghuti))
              << scene << " " << other << " on " << ghuti->name();
    }
    eng::Object& dice = *h.find("Dice");
    // One dice object serves all colours and moves from seat to seat, so each seat needs its own
    // pass over the bubbles.
    for (const std::string& seat : colours) {
      if (scene == MatchColors::LudoScene)
        DiceAndTurn::turn()->SetDicePos(seat);
      else
        DiceAndTurnSnake::turn()->SetDicePos(seat);
      for (const std::string& colour : colours)
        EXPECT_FALSE(Overlaps(*h.find(colour + "Bubble"), dice))
            << scene << " " << colour << ", dice at " << seat;
    }
    eng::Object& box = *h.find("ChatBox");
    box.setActive(true);
    auto [bx, by, bw, bh] = Box(box);
    EXPECT_LE(std::abs(bx) + bw, 360) << scene;
    EXPECT_LE(std::abs(by) + bh, 640) << scene;
    for (const char* part : {"ChatInput", "SendButton", "CloseChat"}) {
      // A part is inside when its distance from the box's centre plus its own half size stays
      // within the box's half size.
      auto [px, py, pw, ph] = Box(*h.find(part));
      EXPECT_LE(std::abs(px - bx) + pw, bw) << scene << " " << part;
      EXPECT_LE(std::abs(py - by) + ph, bh) << scene << " " << part;
    }
    EXPECT_FALSE(Overlaps(*h.find("SendButton"), *h.find("CloseChat"))) << scene;
    EXPECT_FALSE(Overlaps(*h.find("SendButton"), *h.find("ChatInput"))) << scene;
  }
}

}  // namespace
