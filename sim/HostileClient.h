#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>

// A client that means harm, on a thread of its own while a run plays through a server: again and
// again it opens a connection and sends, in turn, text that is not JSON, messages of no known type,
// a frame far beyond the size limit, and a flood of messages faster than any connection may send.
// It counts what the server does about it (error answers, and closes by their code).
class HostileClient {
 public:
  // Starts working on the server at address (ws://HOST:PORT).
  explicit HostileClient(std::string address);
  HostileClient(const HostileClient&) = delete;
  HostileClient& operator=(const HostileClient&) = delete;
  ~HostileClient();

  // Stops and waits for the thread; returns a line telling what happened.
  std::string Stop();

 private:
  void Work();

  std::string address_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  long connections_ = 0, errors_ = 0;
  std::map<int, long> closes_;
};
