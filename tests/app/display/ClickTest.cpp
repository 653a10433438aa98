#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "../../support/Harness.h"
#include "DisplayRun.h"
#include "app/MatchSetup.h"
#include "frontend/Letterbox.h"

namespace {

// The game in a real window of a known size, with its dice trace, played by a person on Red.
class WindowRun : public ::testing::Test {
 protected:
  void open(const std::string& scene) {
    folder_ = DisplayRun::tempFolder();
    trace_ = folder_ + "/trace.txt";
    pid_ = DisplayRun::start({DisplayRun::binary(), "--scene", scene, "--people", "Red", "--window",
                              "360x640", "--trace", trace_, "--data", folder_});
    ASSERT_GT(pid_, 0);
    ASSERT_FALSE(DisplayRun::waitForLine(trace_, "frame=", 20).empty()) << "the game never drew a frame";
    window_ = DisplayRun::findWindow(pid_, 20);
    ASSERT_FALSE(window_.empty()) << "no visible window of the game within 20 s";
    box_.fit(360, 640);
    Harness h;
    app::MatchSetup::load(h.world(), scene, {"Red"});
    positions_.clear();
    for (const char* name : {"Dice", "RedName"})
      if (const eng::Object* o = h.find(name)) positions_[name] = o->worldPosition();
  }

  void TearDown() override { DisplayRun::stop(pid_); }

  // Resizes the window to w x h screen points and waits for the game to fit its frame to it.
  void resize(int w, int h) {
    ASSERT_EQ(DisplayRun::run({"xdotool", "windowsize", window_, std::to_string(w), std::to_string(h)}), 0);
    const std::string size = "window " + std::to_string(w) + "x" + std::to_string(h);
    ASSERT_FALSE(DisplayRun::waitForLine(trace_, size, 10).empty()) << "the game did not see the new size";
    box_.fit(w, h);
  }

  // Clicks the middle of the object called name with the real mouse.
  void click(const std::string& name) {
    ASSERT_TRUE(positions_.count(name)) << name;
    eng::Vec3 p = positions_[name];
    const std::string x = std::to_string(static_cast<int>(std::lround(box_.pixelX(p.x))));
    const std::string y = std::to_string(static_cast<int>(std::lround(box_.pixelY(p.y))));
    ASSERT_EQ(DisplayRun::run({"xdotool", "mousemove", "--window", window_, x, y, "click", "1"}), 0);
  }

  std::string trace_;
  std::string window_;

 private:
  std::string folder_;
  pid_t pid_ = -1;
  frontend::Letterbox box_;
  std::map<std::string, eng::Vec3> positions_;
};

TEST_F(WindowRun, AClickOnTheDiceRollsIt) {
  open("GamePlay");
  const std::vector<std::string> before = DisplayRun::lines(trace_);
  ASSERT_GE(before.size(), 2u);
  EXPECT_EQ(before[0], "window 360x640 pixels 360x640");
  const auto still = std::find_if(before.begin(), before.end(),
                                  [](const std::string& l) { return l.find("shake=") != std::string::npos; });
  ASSERT_NE(still, before.end());
  EXPECT_NE(still->find("shake=0 amount= "), std::string::npos) << *still;
  click("Dice");
  const std::string rolled = DisplayRun::waitForLine(trace_, "shake=1", 5);
  ASSERT_FALSE(rolled.empty()) << "the dice did not roll";
  EXPECT_NE(rolled.find("turn=Turn for:Red"), std::string::npos) << rolled;
  EXPECT_NE(DisplayRun::waitForLine(trace_, "shake=0 amount=", 5).find("amount="), std::string::npos);
}

// A wide window gets bars left and right; a click on the dice still lands on it through the bars'
// offset, and a click on a bar does nothing.
TEST_F(WindowRun, AClickFindsTheDiceAfterTheWindowIsResized) {
  open("GamePlay");
  resize(900, 640);
  ASSERT_EQ(DisplayRun::run({"xdotool", "mousemove", "--window", window_, "20", "600", "click", "1"}), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(DisplayRun::waitForLine(trace_, "shake=1", 0.2).empty())
      << "a click on the bar rolled the dice";
  click("Dice");
  EXPECT_FALSE(DisplayRun::waitForLine(trace_, "shake=1", 5).empty()) << "the dice did not roll";
}

TEST_F(WindowRun, TypingGoesIntoTheClickedNameField) {
  open("Menu");
  click("RedName");
  ASSERT_FALSE(DisplayRun::waitForLine(trace_, "field=RedName:", 5).empty()) << "the field took no focus";
  ASSERT_EQ(DisplayRun::run({"xdotool", "type", "--window", window_, "Zoe"}), 0);
  EXPECT_FALSE(DisplayRun::waitForLine(trace_, "field=RedName:Zoe", 5, true).empty());
  ASSERT_EQ(DisplayRun::run({"xdotool", "key", "--window", window_, "BackSpace"}), 0);
  EXPECT_FALSE(DisplayRun::waitForLine(trace_, "field=RedName:Zo", 5, true).empty());
}

// A virtual X display offers no direct rendering, so OpenGL there could only be a software
// rasteriser: the window draws with SDL's own software renderer instead.
TEST_F(WindowRun, WithoutAGpuTheWindowDrawsWithTheSoftwareRenderer) {
  open("Menu");
  const std::string renderer = DisplayRun::waitForLine(trace_, "renderer ", 5);
  EXPECT_EQ(renderer.rfind("renderer software (", 0), 0u) << renderer;
}

}  // namespace
