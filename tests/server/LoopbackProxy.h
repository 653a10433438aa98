#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// A TCP relay on a free loopback port to another loopback port, which a test can cut off (every
// connection closed, new ones refused) and bring back on the same port: a network outage between a
// node and its Redis that loses no data.
class LoopbackProxy {
 public:
  // Relays a free loopback port to 127.0.0.1:target.
  explicit LoopbackProxy(int target);
  // Closes everything and stops the relay's thread.
  ~LoopbackProxy();
  LoopbackProxy(const LoopbackProxy&) = delete;
  LoopbackProxy& operator=(const LoopbackProxy&) = delete;

  // The port it listens on.
  int port() const { return port_; }
  // Closes every connection and refuses new ones until restore.
  void cut();
  // Listens again on the same port.
  void restore();

 private:
  void loop();
  // Applies the wanted state (on the relay's thread).
  void apply();
  bool listen();
  void closeAll();

  int target_;
  int port_ = 0;
  int listener_ = -1;
  std::vector<std::pair<int, int>> pairs_;  // client side, target side
  std::mutex mutex_;
  std::condition_variable changed_;
  bool wantOpen_ = true;
  bool isOpen_ = false;
  bool running_ = true;
  std::thread thread_;
};
