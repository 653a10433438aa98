/*
 * Steps several games in turn on one thread, making each world current before working in it. Waits
 * count game time; over a network, each round also sleeps briefly and runUntil adds a wall-clock
 * allowance.
 */
#include "tests/support/OnlineDevices.h"

#include <chrono>
#include <thread>

OnlineDevices::OnlineDevices(int count, net::InProcessServer::Settings settings, Services services)
    : servers_(services, settings) {
  // The devices join one after the other, so that device d is always the server's device d.
  for (int d = 0; d < count; ++d) {
    harnesses_.push_back(std::make_unique<Harness>(static_cast<uint64_t>(d + 1)));
    harnesses_.back()->world().setServices(servers_.connectDevice(d));
  }
}

OnlineDevices::~OnlineDevices() {
  for (auto& h : harnesses_) {
    h->world().makeCurrent();
    h.reset();
  }
}

void OnlineDevices::restart(Device d, uint64_t seed) {
  Harness& h = *harnesses_[d];
  h.restart(seed);
  h.world().setServices(servers_.connectDevice(d));
}

void OnlineDevices::frames(int n) {
  for (int i = 0; i < n; ++i) {
    for (size_t d = 0; d < harnesses_.size(); ++d) {
      auto& h = harnesses_[d];
      if (d < 3 && paused_[d]) {
        // A paused device gathers the time of each round it misses, to be handed over in one step
        // when it wakes.
        pausedFor_[d] += frameTime_;
        continue;
      }
      h->world().makeCurrent();
      if (d < 3 && pausedFor_[d] > 0) {
        // After 30 missed rounds of 1/60 s, game time advances by 1/60 s while the second argument
        // is about 0.517 s.
        h->world().step(frameTime_, frameTime_ + pausedFor_[d]);
        pausedFor_[d] = 0;
        continue;
      }
      h->frame(frameTime_);
    }
    if (servers_.networked()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void OnlineDevices::seconds(double seconds) {
  for (double t = 0; t + 1e-9 < seconds; t += frameTime_) frames(1);
}

bool OnlineDevices::runUntil(Device d, const std::function<bool(Harness&)>& done, double maxSeconds) {
  const auto start = std::chrono::steady_clock::now();
  auto wallLeft = [&] {
    return servers_.networked() &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
               OnlineServers::wallBound(maxSeconds);
  };
  // Over a network the loop ends only when both clocks have run out: for maxSeconds 4 the wall
  // bound is max(12, 24) = 24 s.
  for (double t = 0; t <= maxSeconds + 1e-9 || wallLeft(); t += frameTime_) {
    if (on(d, done)) return true;
    frames(1);
  }
  // Checks once more, since the last round of frames may have met the condition.
  return on(d, done);
}
