#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "TestClient.h"

extern char** environ;

namespace {

// The ludo-server program run with args, its standard error read through a pipe.
class Program {
 public:
  explicit Program(std::vector<std::string> args) {
    args.insert(args.begin(), LUDO_SERVER_PROGRAM);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Program() {
    if (pid_ && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }
  // Reads the output until it matches pattern or timeout seconds pass; the first group, or empty.
  std::string waitFor(const std::string& pattern, double timeout = 5) {
    std::regex re(pattern);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (true) {
      std::smatch m;
      if (std::regex_search(text_, m, re)) return m.size() > 1 ? m[1].str() : m[0].str();
      if (std::chrono::steady_clock::now() >= deadline || !readSome()) return "";
    }
  }
  // Reads the output until the program closes it or timeout seconds pass.
  void readToEnd(double timeout = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < deadline && readSome()) {
    }
  }
  // Sends the program signal.
  void signal(int signal) { kill(pid_, signal); }
  // Waits for the program to end, reading what it writes; its exit status, or -1.
  int exitStatus() {
    readToEnd();
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& text() const { return text_; }

 private:
  // Waits up to 50 ms for output and keeps it; false once the output has ended.
  bool readSome() {
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) return true;
    char buffer[4096];
    ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    text_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = 0;
  int out_ = -1;
  bool exited_ = false;
  std::string text_;
};

}  // namespace

TEST(ServerProgram, HelpListsEveryLimitWithItsDefault) {
  Program help({"--help"});
  help.waitFor("--replay-limit.*\\n.*");
  EXPECT_EQ(help.exitStatus(), 0);
  for (const char* option :
       {"--bind TEXT=127.0.0.1", "--port UINT=7357", "--log-level", "--max-message-bytes UINT=4096",
        "--resume-grace FLOAT=20", "--idle-timeout FLOAT=10", "--max-connections UINT=20000"})
    EXPECT_NE(help.text().find(option), std::string::npos) << option;
}

TEST(ServerProgram, RefusesAnUnknownLevelOrAnAddressItCannotBind) {
  Program level({"--log-level", "loud"});
  EXPECT_NE(level.exitStatus(), 0);
  Program address({"--bind", "not-an-address", "--port", "0"});
  EXPECT_NE(address.exitStatus(), 0);
  EXPECT_NE(address.text().find("cannot serve"), std::string::npos) << address.text();
}

TEST(ServerProgram, SigtermSendsCloseFramesAndExitsCleanly) {
  Program server({"--port", "0", "--log-level", "info"});
  std::string port = server.waitFor("listening on 127\\.0\\.0\\.1 port ([0-9]+)");
  ASSERT_FALSE(port.empty()) << server.text();
  TestClient client(static_cast<unsigned short>(std::stoi(port)));
  EXPECT_TRUE(client.hello().is_object());
  server.signal(SIGTERM);
  ASSERT_TRUE(client.waitEnded());
  EXPECT_EQ(client.closeCode(), 1001);
  EXPECT_EQ(server.exitStatus(), 0);
  EXPECT_NE(server.text().find("shutting down"), std::string::npos);
}
