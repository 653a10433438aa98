#include "TempFolders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <system_error>

namespace {

std::vector<std::string>& made() {
  static std::vector<std::string> folders;
  return folders;
}

// Settles the folders at the end of every test, and once more at the end of the run for any made
// outside a test.
class Settler : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& test) override {
    TempFolders::settle(test.result()->Failed(), std::cerr);
  }
  void OnTestProgramEnd(const testing::UnitTest& run) override {
    TempFolders::settle(run.Failed(), std::cerr);
  }
};

void listenOnce() {
  // The test program's listeners own what is appended to them.
  static const bool listening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new Settler);
    return true;
  }();
  (void)listening;
}

}  // namespace

std::string TempFolders::make() {
  listenOnce();
  std::string pattern = (std::filesystem::temp_directory_path() / "ludo-display-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return "";
  made().push_back(pattern);
  return pattern;
}

std::vector<std::string> TempFolders::settle(bool failed, std::ostream& out) {
  std::vector<std::string> folders;
  folders.swap(made());
  if (failed) {
    for (const std::string& folder : folders) out << "kept the failed test's files in " << folder << "\n";
    return folders;
  }
  for (const std::string& folder : folders) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  return {};
}
