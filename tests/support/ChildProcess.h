#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A program the tests start as a process of its own (ludo-server, redis-server), its standard output
// and error read through one pipe. The process is killed, if still running, when this goes.
class ChildProcess {
 public:
  // Starts args[0] (looked up on PATH when it has no slash) with the rest as its arguments.
  explicit ChildProcess(std::vector<std::string> args);
  // Kills the process with SIGKILL if it still runs and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads the output until it matches pattern or timeout seconds pass; the first group, the whole
  // match when the pattern has none, or empty.
  std::string waitFor(const std::string& pattern, double timeout = 5);
  // Reads the output until the process closes it or timeout seconds pass.
  void readToEnd(double timeout = 10);
  // Sends the process signal.
  void signal(int signal);
  // Sends the process signal, reads what it still writes and waits for it to end.
  void stop(int signal);
  // Waits for the process to end, reading what it writes; its exit status, or -1 if a signal ended it.
  int exitStatus();
  // The process id, 0 once it has ended.
  pid_t pid() const { return running() ? pid_ : 0; }
  // All it has written so far.
  const std::string& text() const { return text_; }

 private:
  // Waits up to 50 ms for output and keeps it; false once the output has ended.
  bool readSome();
  // True until the process has been waited for.
  bool running() const { return pid_ != 0 && !ended_; }
  // Waits for the process (blocking or not) and keeps its status; true once it has ended.
  bool reap(bool block);

  pid_t pid_ = 0;
  int out_ = -1;
  bool ended_ = false;
  int status_ = 0;
  std::string text_;
};
