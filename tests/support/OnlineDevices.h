#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/InProcessHub.h"
#include "tests/support/Harness.h"
#include "tests/support/OnlineServers.h"

// The devices of an online match in one test (two, or three when a third player is needed): each is
// a headless game (a Harness) on a thread of its own, since the match state is per thread, all playing
// through the same OnlineServers (one in-process hub, one ludo-server, or two nodes sharing one Redis).
// Frames run on every device side by side, so that the hub's lockstep keeps them in step (over the
// network each frame also leaves the messages a moment to travel); any other work is handed to the
// device's own thread and waited for.
class OnlineDevices {
 public:
  enum Device { A = 0, B = 1, C = 2 };
  // What the devices play through.
  using Services = OnlineServers::Services;

  // count booted devices (random seeds 1, 2, 3) on a hub made from settings (A is the hub's device
  // 0), or on servers of their own when services is Network or SharedNodes.
  explicit OnlineDevices(int count = 2, eng::InProcessHub::Settings settings = {},
                         Services services = Services::InProcess);
  OnlineDevices(const OnlineDevices&) = delete;
  OnlineDevices& operator=(const OnlineDevices&) = delete;
  // Tears the games down, each on its own thread.
  ~OnlineDevices();

  // The shared hub (in-process devices only).
  eng::InProcessHub& hub() { return servers_.hub(); }
  // What the devices play through.
  Services services() const { return servers_.services(); }
  // The servers (or the hub) themselves.
  OnlineServers& servers() { return servers_; }

  // Runs fn(harness) on device d's thread and returns what it returns.
  template <class Fn>
  auto on(Device d, Fn fn) -> decltype(fn(std::declval<Harness&>())) {
    using R = decltype(fn(std::declval<Harness&>()));
    if constexpr (std::is_void_v<R>) {
      run(d, [&fn](Harness& h) { fn(h); });
    } else {
      R result{};
      run(d, [&fn, &result](Harness& h) { result = fn(h); });
      return result;
    }
  }
  // Sets the frame time every device steps with from now on (Harness::kFrame at first); a coarse one
  // plays whole matches in few frames.
  void setFrameTime(double dt) { frameTime_ = dt; }
  // The frame time every device steps with.
  double frameTime() const { return frameTime_; }
  // Runs n frames on every device at once.
  void frames(int n);
  // Runs frames on every device until at least seconds of game time have passed.
  void seconds(double seconds);
  // Runs frames on every device until done(harness) holds on device d, or maxSeconds of game time
  // have passed (over a network, and as much wall time too: on a phone the two clocks are one, and the
  // messages travel in wall time however fast the frames run here); true if it held.
  bool runUntil(Device d, const std::function<bool(Harness&)>& done, double maxSeconds);

 private:
  // One device: its thread, and the one task it is given at a time.
  struct Worker {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable cv;
    std::function<void(Harness&)> task;
    bool busy = false;
    bool quit = false;
    std::unique_ptr<Harness> harness;
  };

  void loop(Worker& w, uint64_t seed);
  // Starts task on every device, then waits for all of them.
  void everyDevice(const std::function<void(Harness&)>& task);
  void start(Device d, std::function<void(Harness&)> task);
  void wait(Device d);
  void run(Device d, std::function<void(Harness&)> task);

  OnlineServers servers_;
  std::vector<std::unique_ptr<Worker>> workers_;
  double frameTime_ = Harness::kFrame;
};
