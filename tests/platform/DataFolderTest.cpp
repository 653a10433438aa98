/*
 * Exercises DataFolder against a real temporary folder, since its promises concern what the file
 * system shows. The tests put files, links, a folder and a pipe in place, then check how a first
 * line is read and which paths count as files. The last two check that writing replaces a file as
 * a whole, even with two processes saving over each other while a third reads.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "platform/DataFolder.h"

namespace {

namespace fs = std::filesystem;
using eng::DataFolder;

// A fresh temporary folder, removed with everything in it at the end of the test.
class DataFolderFiles : public ::testing::Test {
 protected:
  // mkdtemp replaces the X characters in place, so it needs the writable buffer of pattern;
  // folder_ takes the finished name only after the call succeeded.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ludo-data-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  // The stream is a temporary that closes at the end of the statement, so the bytes can be read
  // back as soon as put returns.
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // Directory order is unspecified. The callers compare against a single name, so they need no
  // sorting.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path().filename());
    return found;
  }

  std::string folder_;
};

TEST_F(DataFolderFiles, FirstLineEndsAtALineFeedACarriageReturnTheEndOrTheBound) {
  // A line of exactly the bound, for the rows that sit on the limit and one byte past it.
  const std::string big(DataFolder::MaxLineBytes, 'x');
  struct Case {
    std::string bytes;
    std::optional<std::string> line;
  } cases[] = {
      {"Ace`0`PLAYER;\n", "Ace`0`PLAYER;"},
      {"one\r\ntwo\n", "one"},
      {"one\rtwo", "one"},
      {"no terminator", "no terminator"},
      {"", ""},
      {"\nsecond", ""},
      {big, big},  // as long as a line may be
      {big + "\n", big},
      {big + "y\n", big},                                // one byte over the bound
      {"short\n" + std::string(3 << 20, 'z'), "short"},  // a huge rest is never read
      {std::string(3 << 20, 'z'), std::string(DataFolder::MaxLineBytes, 'z')},
  };
  for (const Case& c : cases) {
    put("f.txt", c.bytes);
    EXPECT_EQ(DataFolder::readFirstLine(path("f.txt")), c.line) << c.bytes.substr(0, 20);
  }
  EXPECT_EQ(DataFolder::readFirstLine(path("missing.txt")), std::nullopt);
}

TEST_F(DataFolderFiles, OnlyRegularFilesAreRead) {
  put("seats.txt", "kept\n");
  fs::create_symlink(path("seats.txt"), path("link-to-file"));
  // The link leads to a device that never ends, so the kind of the target has to decide, not the
  // fact that the path is a link.
  fs::create_symlink("/dev/zero", path("link-to-zero"));
  fs::create_directory(path("folder"));
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);

  EXPECT_EQ(DataFolder::readFirstLine(path("link-to-file")), "kept");
  EXPECT_TRUE(DataFolder::exists(path("link-to-file")));
  for (const char* name : {"link-to-zero", "folder", "pipe"}) {
    EXPECT_FALSE(DataFolder::exists(path(name))) << name;
    // Read on a thread, so that a read that blocks on the pipe fails the test instead of hanging it.
    auto read = std::async(std::launch::async, [&] { return DataFolder::readFirstLine(path(name)); });
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << name << ": the read blocked";
      // Opening and closing the write end releases a reader stuck on the pipe. Without that,
      // read.get() below would wait forever. O_NONBLOCK makes the open fail when nobody is
      // reading, instead of blocking here too.
      int writer = ::open(path(name).c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
    EXPECT_EQ(read.get(), std::nullopt) << name;
  }
}

TEST_F(DataFolderFiles, WritingReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(DataFolder::writeLine(path("seats.txt"), "first"));
  ASSERT_TRUE(DataFolder::writeLine(path("seats.txt"), "second"));
  std::ifstream in(path("seats.txt"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second\n");
  EXPECT_EQ(names(), std::vector<std::string>{"seats.txt"});
  EXPECT_FALSE(DataFolder::writeLine(path("no-such-folder/seats.txt"), "x"));
}

TEST_F(DataFolderFiles, TwoCopiesSavingIntoOneFolderNeverFailAndAReaderSeesAWholeLine) {
  const std::string file = path("LocalPlayerDet.txt");
  const std::string lines[] = {"Ace`0`PLAYER;`1`COMPUTER;`2`NONE;Star`5`PLAYER;",
                               "Bo`3`COMPUTER;Cy`4`PLAYER;`6`NONE;`1`PLAYER;"};
  // The file has to exist before the fork, or the reader's first pass could find nothing.
  ASSERT_TRUE(DataFolder::writeLine(file, lines[0]));
  pid_t copies[2];
  for (int c = 0; c < 2; ++c) {
    copies[c] = ::fork();
    ASSERT_GE(copies[c], 0);
    if (copies[c] == 0) {
      // The child leaves through _exit, so it never returns into the test framework and never runs
      // TearDown, which would delete the folder under the others. Its exit status is the only
      // report it gives.
      int failed = 0;
      for (int i = 0; i < 300; ++i) failed += DataFolder::writeLine(file, lines[c]) ? 0 : 1;
      ::_exit(failed == 0 ? 0 : 1);
    }
  }
  for (int i = 0; i < 300; ++i) {
    std::optional<std::string> line = DataFolder::readFirstLine(file);
    // Both lines are known in full, so a mixture, a cut line or a missing file all fail here.
    ASSERT_TRUE(line == lines[0] || line == lines[1]) << "read " << line.value_or("(nothing)");
  }
  for (pid_t copy : copies) {
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  EXPECT_EQ(names(), std::vector<std::string>{"LocalPlayerDet.txt"});
}

}  // namespace
