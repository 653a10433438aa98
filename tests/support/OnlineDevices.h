#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "net/InProcessServer.h"
#include "tests/support/Harness.h"
#include "tests/support/OnlineServers.h"

// The devices of an online match in one test (two, or three when a third player is needed): each is
// a headless game (a Harness), all on the test's thread and all playing through the same
// OnlineServers (ludo-server's rules in this process, one ludo-server, or two nodes sharing one
// Redis). Frames run on every device in turn, device A first (over the network each round of frames
// also leaves the messages a moment to travel); any other work is done inside one device's world.
class OnlineDevices {
 public:
  enum Device { A = 0, B = 1, C = 2 };
  // What the devices play through.
  using Services = OnlineServers::Services;

  // count booted devices (random seeds 1, 2, 3) on an in-process server made from settings (A is its
  // device 0), or on servers of their own when services is Network or SharedNodes.
  explicit OnlineDevices(int count = 2, net::InProcessServer::Settings settings = OnlineServers::InProcessSettings(),
                         Services services = Services::InProcess);
  OnlineDevices(const OnlineDevices&) = delete;
  OnlineDevices& operator=(const OnlineDevices&) = delete;
  // Tears the games down, each inside its own world.
  ~OnlineDevices();

  // The in-process server (in-process devices only).
  net::InProcessServer& inProcess() { return servers_.inProcess(); }
  // What the devices play through.
  Services services() const { return servers_.services(); }
  // The servers themselves.
  OnlineServers& servers() { return servers_; }

  // Runs fn(harness) inside device d's world and returns what it returns.
  template <class Fn>
  auto on(Device d, Fn fn) -> decltype(fn(std::declval<Harness&>())) {
    Harness& h = *harnesses_[d];
    h.world().makeCurrent();
    return fn(h);
  }
  // Sets the frame time every device steps with from now on (Harness::kFrame at first); a coarse one
  // plays whole matches in few frames.
  void setFrameTime(double dt) { frameTime_ = dt; }
  // The frame time every device steps with.
  double frameTime() const { return frameTime_; }
  // Device d's game restarts (its world torn down without a goodbye, a new one booting from the same
  // data folder with the seed seed and fresh services to the same servers); nothing is loaded yet.
  void restart(Device d, uint64_t seed);
  // Stops (false) or resumes (true) the frames of device d, as a frozen app or a hidden tab would:
  // its game time stands still and nothing it receives is read meanwhile. Its first frame after
  // the pause sees the whole pause pass on the wall clock, as a page that wakes does.
  void setStepping(Device d, bool stepping) { paused_[d] = !stepping; }
  // Runs n frames on every device, a frame of each in turn.
  void frames(int n);
  // Runs frames on every device until at least seconds of game time have passed.
  void seconds(double seconds);
  // Runs frames on every device until done(harness) holds on device d, or maxSeconds of game time
  // have passed (over a network, and as much wall time too: on a phone the two clocks are one, and the
  // messages travel in wall time however fast the frames run here); true if it held.
  bool runUntil(Device d, const std::function<bool(Harness&)>& done, double maxSeconds);

 private:
  OnlineServers servers_;
  std::vector<std::unique_ptr<Harness>> harnesses_;
  double frameTime_ = Harness::kFrame;
  bool paused_[3] = {false, false, false};  // devices whose frames are stopped
  double pausedFor_[3] = {0, 0, 0};         // wall seconds each has missed since it stopped
};
