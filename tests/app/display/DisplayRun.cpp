#include "DisplayRun.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace {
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
  std::string pattern = (std::filesystem::temp_directory_path() / "ludo-display-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

int DisplayRun::run(const std::vector<std::string>& args, std::string* output) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = 0;
  std::vector<char*> argv = argvOf(args);
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t DisplayRun::start(const std::vector<std::string>& args) {
  pid_t pid = 0;
  std::vector<char*> argv = argvOf(args);
  return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

void DisplayRun::stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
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
  for (int c = 0; c < 3; ++c)
    if (std::abs(rgb[c] - expected[c]) > tolerance) return false;
  return true;
}
