#include <gtest/gtest.h>

#include "../support/Harness.h"
#include "app/MatchSetup.h"
#include "frontend/FeelCues.h"
#include "ludo/HoldingDatas.h"
#include "platform/World.h"

namespace {

using Cue = frontend::FeelCues::Cue;

// A ghuti that stood on the Ludo board and is back in its base is a capture, once; one that reaches
// its end is none; the result panel coming up is a win, once; nothing counts off the boards.
TEST(FeelCues, FeelsACaptureAndAWinOnceEach) {
  Harness h;
  app::MatchSetup::load(h.world(), "GamePlay", {"Red", "Blue", "Yellow", "Green"});
  frontend::FeelCues cues;
  EXPECT_EQ(cues.look(h.world()), Cue::None);
  HoldingDatas& red = *h.find("Red1")->getComponent<HoldingDatas>();
  HoldingDatas& blue = *h.find("Blue2")->getComponent<HoldingDatas>();
  red.InBoard = true;
  blue.InBoard = true;
  EXPECT_EQ(cues.look(h.world()), Cue::None) << "entering the board is no capture";
  red.InBoard = false;
  EXPECT_EQ(cues.look(h.world()), Cue::Capture);
  EXPECT_EQ(cues.look(h.world()), Cue::None) << "felt once";
  blue.GotOver = true;
  blue.InBoard = false;
  EXPECT_EQ(cues.look(h.world()), Cue::None) << "a ghuti that finished was not captured";

  eng::Object& results = *h.find("WinnerPanel");
  results.setActive(true);
  EXPECT_EQ(cues.look(h.world()), Cue::Win);
  EXPECT_EQ(cues.look(h.world()), Cue::None);

  Harness menu;
  app::MatchSetup::load(menu.world(), "Menu", {});
  EXPECT_EQ(cues.look(menu.world()), Cue::None);
}

}  // namespace
