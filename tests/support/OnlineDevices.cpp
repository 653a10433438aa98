#include "tests/support/OnlineDevices.h"

#include "platform/InProcessServices.h"

OnlineDevices::OnlineDevices(int count, eng::InProcessHub::Settings settings) : hub_(settings) {
  // The devices join the hub one after the other, so that device d is always the hub's device d.
  for (int d = 0; d < count; ++d) {
    workers_.push_back(std::make_unique<Worker>());
    Worker& w = *workers_.back();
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
}

void OnlineDevices::loop(Worker& w, uint64_t seed) {
  w.harness = std::make_unique<Harness>(seed);
  w.harness->world().setServices(hub_.connectDevice());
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
  for (size_t d = 0; d < workers_.size(); ++d) start(static_cast<Device>(d), task);
  for (size_t d = 0; d < workers_.size(); ++d) wait(static_cast<Device>(d));
}

void OnlineDevices::frames(int n) {
  everyDevice([n](Harness& h) { h.frames(n); });
}

void OnlineDevices::seconds(double seconds) {
  everyDevice([seconds](Harness& h) { h.seconds(seconds); });
}

bool OnlineDevices::runUntil(Device d, const std::function<bool(Harness&)>& done, double maxSeconds) {
  for (double t = 0; t <= maxSeconds + 1e-9; t += Harness::kFrame) {
    if (on(d, done)) return true;
    frames(1);
  }
  return on(d, done);
}
