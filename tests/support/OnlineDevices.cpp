/*
 * Runs each game on a worker thread and hands it one task at a time through a slot guarded by a
 * mutex. start fills the slot and raises busy, loop takes the task out, runs it and lowers busy,
 * and wait blocks until then. frames, seconds and runUntil build on that handshake and add a pace
 * in wall time when the servers are networked. A device must be waited for before it gets another
 * task, as start overwrites the slot.
 */
#include "tests/support/OnlineDevices.h"

#include <chrono>

OnlineDevices::OnlineDevices(int count, eng::InProcessHub::Settings settings, Services services)
    : servers_(services, settings) {
  // The devices join the hub one after the other, so that device d is always the hub's device d.
  for (int d = 0; d < count; ++d) {
    workers_.push_back(std::make_unique<Worker>());
    Worker& w = *workers_.back();
    // Raised before the thread exists, so that the wait below lasts until loop has booted the
    // harness and connected the device.
    w.busy = true;
    w.thread = std::thread(&OnlineDevices::loop, this, std::ref(w), static_cast<uint64_t>(d + 1));
    wait(static_cast<Device>(d));
  }
}

OnlineDevices::~OnlineDevices() {
  for (auto& w : workers_) {
    {
      std::lock_guard<std::mutex> lock(w->mutex);
      w->quit = true;
    }
    w->cv.notify_all();
    w->thread.join();
  }
  workers_.clear();
}

void OnlineDevices::loop(Worker& w, uint64_t seed) {
  w.harness = std::make_unique<Harness>(seed);
  // The seed is d + 1, so seed 1 connects as device 0.
  w.harness->world().setServices(servers_.connectDevice(static_cast<int>(seed - 1)));
  std::unique_lock<std::mutex> lock(w.mutex);
  w.busy = false;
  w.cv.notify_all();
  for (;;) {
    w.cv.wait(lock, [&w] { return w.quit || (w.busy && w.task); });
    if (w.quit) break;
    std::function<void(Harness&)> task = std::move(w.task);
    w.task = nullptr;
    lock.unlock();
    w.harness->world().makeCurrent();
    task(*w.harness);
    lock.lock();
    w.busy = false;
    w.cv.notify_all();
  }
  lock.unlock();
  w.harness.reset();
}

void OnlineDevices::start(Device d, std::function<void(Harness&)> task) {
  Worker& w = *workers_[d];
  std::lock_guard<std::mutex> lock(w.mutex);
  w.task = std::move(task);
  w.busy = true;
  w.cv.notify_all();
}

void OnlineDevices::wait(Device d) {
  Worker& w = *workers_[d];
  std::unique_lock<std::mutex> lock(w.mutex);
  w.cv.wait(lock, [&w] { return !w.busy; });
}

void OnlineDevices::run(Device d, std::function<void(Harness&)> task) {
  start(d, std::move(task));
  wait(d);
}

void OnlineDevices::everyDevice(const std::function<void(Harness&)>& task) {
  // Waiting inside this loop would run the devices one after the other instead of side by side.
  for (size_t d = 0; d < workers_.size(); ++d) start(static_cast<Device>(d), task);
  for (size_t d = 0; d < workers_.size(); ++d) wait(static_cast<Device>(d));
}

void OnlineDevices::frames(int n) {
  const double dt = frameTime_;
  if (!servers_.networked()) return everyDevice([n, dt](Harness& h) { h.frames(n, dt); });
  for (int i = 0; i < n; ++i) {
    everyDevice([dt](Harness& h) { h.frames(1, dt); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void OnlineDevices::seconds(double seconds) {
  const double dt = frameTime_;
  if (!servers_.networked()) return everyDevice([seconds, dt](Harness& h) { h.seconds(seconds, dt); });
  // Rounds up to whole frames: 1 second at 0.3 a frame gives 3.33 + 0.999 = 4.33, so 4 frames.
  frames(static_cast<int>(seconds / dt + 0.999));
}

bool OnlineDevices::runUntil(Device d, const std::function<bool(Harness&)>& done, double maxSeconds) {
  const auto start = std::chrono::steady_clock::now();
  auto wallLeft = [&] {
    return servers_.networked() &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
               OnlineServers::wallBound(maxSeconds);
  };
  // Over a network both limits must run out: for maxSeconds 2 the wall bound is max(6, 22) = 22
  // seconds, however much game time has passed by then.
  for (double t = 0; t <= maxSeconds + 1e-9 || wallLeft(); t += frameTime_) {
    if (on(d, done)) return true;
    frames(1);
  }
  return on(d, done);
}
