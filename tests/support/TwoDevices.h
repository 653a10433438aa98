#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/InProcessHub.h"
#include "tests/support/Harness.h"

// Two devices of an online match in one test: each is a headless game (a Harness) on a thread of
// its own, since the match state is per thread, and both share one in-process hub. Frames run on
// both devices side by side, so that the hub's lockstep keeps them in step; any other work is handed
// to the device's own thread and waited for.
class TwoDevices {
 public:
  enum Device { A = 0, B = 1 };

  // Two booted devices (random seeds seedA and seedB) on a hub made from settings.
  explicit TwoDevices(eng::InProcessHub::Settings settings = {}, uint64_t seedA = 1, uint64_t seedB = 2);
  TwoDevices(const TwoDevices&) = delete;
  TwoDevices& operator=(const TwoDevices&) = delete;
  // Tears both games down, each on its own thread.
  ~TwoDevices();

  // The shared hub.
  eng::InProcessHub& hub() { return hub_; }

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
  // Runs n frames on both devices at once.
  void frames(int n);
  // Runs frames on both devices until at least seconds of game time have passed.
  void seconds(double seconds);
  // Runs frames on both devices until done(harness) holds on device d, or maxSeconds have passed;
  // true if it held.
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

  void loop(Worker& w, uint64_t seed, std::function<void(Harness&)> boot);
  void start(Device d, std::function<void(Harness&)> task);
  void wait(Device d);
  void run(Device d, std::function<void(Harness&)> task);

  eng::InProcessHub hub_;
  Worker workers_[2];
};
