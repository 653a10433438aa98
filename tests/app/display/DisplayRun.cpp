/*
 * Starts child processes and watches them under deadlines. run collects a command's output through
 * a pipe and waits for its end, while start leaves the game in the background and returns the pid
 * that findWindow and stop take. What the game does is followed by rereading its trace file:
 * waitForLine calls lines on every pass until a line matches or time runs out.
 */
#include "DisplayRun.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "TempFolders.h"

// Passed to each spawn so that children get the test's environment, DISPLAY included.
extern char** environ;

namespace {
constexpr int kStopSeconds = 5;

// Waits for pid to end until the deadline; true with its status when it ended.
bool waitUntil(pid_t pid, int& status, std::chrono::steady_clock::time_point until) {
  for (;;) {
    // WNOHANG returns 0 while the process still runs. Asking before looking at the clock means a
    // process that has already ended is reaped even if the deadline has passed.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    // Errors other than an interrupted call, such as pid not being a child of this process, would
    // not change by waiting.
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The pointers borrow the strings in args, which must stay alive and unchanged until the spawn
// returns. The closing null marks the end of the list.
std::vector<char*> argvOf(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}
}  // namespace

std::string DisplayRun::binary() {
  return LUDO_BINARY;
}

std::string DisplayRun::tempFolder() {
  return TempFolders::make();
}

int DisplayRun::run(const std::vector<std::string>& args, std::string* output, double seconds) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  // The command runs in a process group of its own, so that a command stopped for its time takes
  // whatever it started along with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered like the child's pid, which is what lets kill(-pid) below
  // reach the whole group.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  std::vector<char*> argv = argvOf(args);
  int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, read cannot report the end of the output, and every
  // command would last until its timeout.
  close(pipeFds[1]);
  // The command's output is read until it closes it or its time is up; a command still running
  // then (an X call waiting for something that never comes) is killed.
  const auto until =
      std::chrono::steady_clock::now() +
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  std::string text;
  char buffer[4096];
  bool timedOut = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd readable{pipeFds[0], POLLIN, 0};
    int ready = poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // Only a poll result of 0 means time is up; an error ends the reading, and the wait below
    // still settles how the command ended.
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  // After a failed spawn nobody holds the write end, so the loop above has already ended on an
  // empty read.
  if (spawned != 0) return -1;
  if (timedOut) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::cerr << args[0] << " was still running after " << seconds << " s and was stopped\n";
    return -1;
  }
  int status = 0;
  // A command can close its output and go on running, so its end is awaited separately, under the
  // same deadline.
  if (!waitUntil(pid, status, until)) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::cerr << args[0] << " closed its output but did not end within " << seconds << " s\n";
    return -1;
  }
  // A nonzero exit code still delivers the output; the early returns above leave it untouched.
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t DisplayRun::start(const std::vector<std::string>& args) {
  pid_t pid = 0;
  std::vector<char*> argv = argvOf(args);
  return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

void DisplayRun::stop(pid_t pid) {
  // A failed start gives -1, and kill with -1 or 0 would signal many processes, this test among
  // them.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  if (waitUntil(pid, status, std::chrono::steady_clock::now() + std::chrono::seconds(kStopSeconds))) return;
  std::cerr << "the game did not end within " << kStopSeconds << " s of SIGTERM and was killed\n";
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

std::string DisplayRun::findWindow(pid_t pid, double seconds) {
  // xdotool's own --sync waits without end; this asks again every 100 ms until seconds have passed.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The search runs at least once, even with seconds at 0.
  do {
    std::string ids;
    if (run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, &ids, 5) == 0 &&
        !ids.empty())
      return ids.substr(0, ids.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (std::chrono::steady_clock::now() < until);
  return "";
}

std::vector<std::string> DisplayRun::lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string DisplayRun::waitForLine(const std::string& path, const std::string& text, double seconds,
                                    bool atEnd) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    // The search starts at the top each time, so a line written before the call also counts. With
    // atEnd, "field=RedName:Zo" does not match a line ending in "Zoe".
    for (const std::string& line : lines(path))
      if (atEnd
              ? line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0
              : line.find(text) != std::string::npos)
        return line;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

bool DisplayRun::near(std::array<uint8_t, 3> rgb, std::array<int, 3> expected, int tolerance) {
  // The bytes widen to int before subtracting, so differences may be negative. With tolerance 40
  // and 255 expected, 215 passes and 214 fails.
  for (int c = 0; c < 3; ++c)
    if (std::abs(rgb[c] - expected[c]) > tolerance) return false;
  return true;
}
