#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>

// A client that means harm, on a thread of its own while a run plays through a server: again and
// again it opens connections and, round by round, sends text that is not JSON, messages of no known
// type, a frame far beyond the size limit, a flood of messages faster than any connection may send,
// hellos from many sockets dropped at once (the lockout), a master request for itself followed by
// turn records (the seizure), a chat text under another player's name and colour (the spoof), and
// endless empty fragments or pings (the frame flood). Every round is bounded in count and time. It
// counts what the server does about it.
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
  // One lockout round: hellos from many sockets, each dropped at once.
  void Lockout(int round);
  // One round of two hostile players in a room of their own: the joiner seizes the master client
  // and streams, or takes the creator's name and colour and chats in it.
  void Pair(int round, bool spoof);
  // One frame flood over a raw socket: empty continuation frames, or pings.
  void FrameFlood(bool pings);

  std::string address_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  long connections_ = 0, errors_ = 0;
  std::map<int, long> closes_;
  long lockoutHellos_ = 0, lockoutWelcomed_ = 0;
  long seizures_ = 0, seizuresRelayed_ = 0;
  long spoofs_ = 0, spoofsWithActor_ = 0;
  long floods_ = 0, floodsCut_ = 0;
};
