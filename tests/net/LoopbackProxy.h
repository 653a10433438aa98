#pragma once

#include <memory>

// A TCP relay on a free loopback port to a server's port, run on a thread of its own, that a test
// uses to break the network between clients and the server: cutting every relayed connection at
// once (no close frames, as a phone losing its signal) or refusing new ones for a while.
class LoopbackProxy {
 public:
  // A relay to 127.0.0.1:target.
  explicit LoopbackProxy(unsigned short target);
  LoopbackProxy(const LoopbackProxy&) = delete;
  LoopbackProxy& operator=(const LoopbackProxy&) = delete;
  ~LoopbackProxy();

  // The port clients connect to.
  unsigned short port() const;
  // Closes every relayed connection on both sides.
  void cutAll();
  // While on, new connections are closed as soon as they are accepted.
  void setRefusing(bool refusing);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
