#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DisplayRun.h"
#include "TempFolders.h"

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

// A test's folders, with what the game wrote in them, are gone once it has passed; a failed test's
// folders stay and the run says where.
TEST(DisplayRun, RemovesAPassedTestsFoldersAndKeepsAFailedOnesSayingWhere) {
  const std::string kept = DisplayRun::tempFolder(), other = DisplayRun::tempFolder();
  ASSERT_FALSE(kept.empty());
  ASSERT_NE(kept, other);
  std::filesystem::create_directories(kept + "/data");
  std::ofstream(kept + "/data/trace.txt") << "roll 6\n";
  std::ostringstream said;
  EXPECT_EQ(TempFolders::settle(true, said), (std::vector<std::string>{kept, other}));
  EXPECT_TRUE(std::filesystem::exists(kept + "/data/trace.txt"));
  EXPECT_NE(said.str().find(kept), std::string::npos) << said.str();

  const std::string passed = DisplayRun::tempFolder();
  std::ofstream(passed + "/shot.png") << "picture";
  std::ostringstream quiet;
  EXPECT_TRUE(TempFolders::settle(false, quiet).empty());
  EXPECT_FALSE(std::filesystem::exists(passed));
  EXPECT_TRUE(std::filesystem::exists(kept)) << "a kept folder is settled once";
  EXPECT_EQ(quiet.str(), "");
  std::filesystem::remove_all(kept);
  std::filesystem::remove_all(other);
}

}  // namespace
