#include <gtest/gtest.h>

#include "DisplayRun.h"

namespace {

// Every wait of the display tests has an end: a command that outlives its time is stopped, and a
// window that never shows is given up on, so a display that misbehaves fails a test, not the run.
TEST(DisplayRun, ACommandThatOutlivesItsTimeIsStoppedAndAWindowThatNeverShowsIsGivenUp) {
  std::string output = "untouched";
  EXPECT_EQ(DisplayRun::run({"sh", "-c", "echo started; sleep 30"}, &output, 0.5), -1);
  EXPECT_EQ(output, "untouched") << "a stopped command reports no output";
  EXPECT_EQ(DisplayRun::run({"sh", "-c", "echo done"}, &output, 5), 0);
  EXPECT_EQ(output, "done\n");

  const pid_t windowless = DisplayRun::start({"sleep", "30"});
  ASSERT_GT(windowless, 0);
  EXPECT_EQ(DisplayRun::findWindow(windowless, 0.5), "");
  DisplayRun::stop(windowless);
}

}  // namespace
