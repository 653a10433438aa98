/*
 * Runs two games on worker threads, each taking one task at a time from a slot guarded by a mutex.
 * start fills the slot and marks the worker busy, loop runs the task with the mutex released and
 * then clears busy, and wait blocks until that happens. A worker must be idle before start is
 * called on it again, since the slot holds a single task.
 */
#include "tests/support/TwoDevices.h"

#include "platform/InProcessServices.h"

TwoDevices::TwoDevices(eng::InProcessHub::Settings settings, uint64_t seedA, uint64_t seedB) : hub_(settings) {
  // The devices join the hub one after the other, so that A is always the hub's device 0.
  for (Device d : {A, B}) {
    Worker& w = workers_[d];
    // Raised before the thread starts, so that the wait below holds until boot has connected this
    // device to the hub.
    w.busy = true;
    w.thread = std::thread(&TwoDevices::loop, this, std::ref(w), d == A ? seedA : seedB,
                           [this](Harness& h) { h.world().setServices(hub_.connectDevice()); });
    wait(d);
  }
}

TwoDevices::~TwoDevices() {
  for (Worker& w : workers_) {
    {
      std::lock_guard<std::mutex> lock(w.mutex);
      w.quit = true;
    }
    w.cv.notify_all();
    w.thread.join();
  }
}

void TwoDevices::loop(Worker& w, uint64_t seed, std::function<void(Harness&)> boot) {
  w.harness = std::make_unique<Harness>(seed);
  boot(*w.harness);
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
    // Cleared only after the task returns, so a result that on() captured by reference is complete
    // once wait comes back.
    w.busy = false;
    w.cv.notify_all();
  }
  lock.unlock();
  w.harness.reset();
}

void TwoDevices::start(Device d, std::function<void(Harness&)> task) {
  Worker& w = workers_[d];
  std::lock_guard<std::mutex> lock(w.mutex);
  w.task = std::move(task);
  w.busy = true;
  w.cv.notify_all();
}

void TwoDevices::wait(Device d) {
  Worker& w = workers_[d];
  std::unique_lock<std::mutex> lock(w.mutex);
  w.cv.wait(lock, [&w] { return !w.busy; });
}

void TwoDevices::run(Device d, std::function<void(Harness&)> task) {
  start(d, std::move(task));
  wait(d);
}

void TwoDevices::frames(int n) {
  for (Device d : {A, B}) start(d, [n](Harness& h) { h.frames(n); });
  for (Device d : {A, B}) wait(d);
}

void TwoDevices::seconds(double seconds) {
  for (Device d : {A, B}) start(d, [seconds](Harness& h) { h.seconds(seconds); });
  for (Device d : {A, B}) wait(d);
}

bool TwoDevices::runUntil(Device d, const std::function<bool(Harness&)>& done, double maxSeconds) {
  // The 1e-9 absorbs rounding in the summed t. With maxSeconds 0, done is checked, one frame runs,
  // and done is checked once more.
  for (double t = 0; t <= maxSeconds + 1e-9; t += Harness::kFrame) {
    if (on(d, done)) return true;
    frames(1);
  }
  return on(d, done);
}
