/*
 * Starts a program with its output and error joined in one pipe and follows it until it ends. A
 * nonzero pid_ means the start succeeded, and ended_ means waitpid has collected the process.
 * Output is gathered in text_ by readSome, which waitFor and readToEnd repeat until their
 * deadline; stop and exitStatus read first and wait afterwards, because a process blocked on a
 * full pipe could not end.
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>

extern char** environ;

ChildProcess::ChildProcess(std::vector<std::string> args) {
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
  if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    ADD_FAILURE() << "cannot start " << args.front();
    pid_ = 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  // While this process kept its own write end open, reading would never report the end of the
  // output.
  close(fds[1]);
  out_ = fds[0];
}

ChildProcess::~ChildProcess() {
  if (running()) {
    kill(pid_, SIGKILL);
    reap(true);
  }
  close(out_);
}

std::string ChildProcess::waitFor(const std::string& pattern, double timeout) {
  std::regex re(pattern);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  while (true) {
    std::smatch m;
    // Searches everything kept since the start, so output that was read earlier can match at once,
    // even with a timeout of 0.
    if (std::regex_search(text_, m, re)) return m.size() > 1 ? m[1].str() : m[0].str();
    if (std::chrono::steady_clock::now() >= deadline || !readSome()) return "";
  }
}

void ChildProcess::readToEnd(double timeout) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  while (std::chrono::steady_clock::now() < deadline && readSome()) {
  }
}

void ChildProcess::signal(int signal) {
  if (running()) kill(pid_, signal);
}

void ChildProcess::stop(int signal) {
  if (!running()) return;
  kill(pid_, signal);
  readToEnd();
  reap(true);
}

int ChildProcess::exitStatus() {
  readToEnd();
  if (!reap(true)) return -1;
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

bool ChildProcess::readSome() {
  pollfd p{out_, POLLIN, 0};
  // With no output within 50 ms, reading goes on only while the process lives; if it has ended,
  // reap keeps its status for exitStatus.
  if (poll(&p, 1, 50) <= 0) return running() && !reap(false);
  char buffer[4096];
  ssize_t n = read(out_, buffer, sizeof buffer);
  if (n <= 0) return false;
  text_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool ChildProcess::reap(bool block) {
  if (pid_ == 0) return false;
  // A process can be collected only once, so later calls answer from the kept result.
  if (ended_) return true;
  pid_t r = waitpid(pid_, &status_, block ? 0 : WNOHANG);
  if (r == pid_) ended_ = true;
  return ended_;
}
