#pragma once

#include <memory>

#include "net/InProcessServer.h"
#include "net/Transport.h"

namespace net {

// One device's network to an InProcessServer: its connections carry the protocol's text through
// memory, and its clock is the device's game clock, moved on by the device's services before each
// pump. Polling it lets the server take what has reached it and hands this device what has reached
// it, all on the calling thread.
class InProcessTransport : public Transport {
 public:
  // Device number device of server, its clock starting at clock.
  InProcessTransport(InProcessServer& server, int device, double clock)
      : server_(server), device_(device), clock_(clock) {}

  std::unique_ptr<Link> open(const ServerAddress& address, LinkListener& listener) override;
  void poll() override { server_.poll(device_, clock_); }

  // Lets dt seconds of the device's clock pass.
  void pass(double dt) { clock_ += dt; }
  // The device's clock.
  double clock() const { return clock_; }
  // The device's number on the server.
  int device() const { return device_; }

 private:
  InProcessServer& server_;
  int device_;
  double clock_;
};

}  // namespace net
