#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class Component;

// Names a one-shot or repeating timer so that it can be cancelled.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(uint64_t id) : id_(id) {}
  // The timer's identity in its world's queue (0 for none).
  uint64_t id() const { return id_; }
  // True when the handle names no timer.
  bool none() const { return id_ == 0; }

 private:
  uint64_t id_ = 0;
};

// Calls delayed or repeated by seconds of game time. A timer fires in a frame after the one that
// set it, at most once per frame, in order of due time.
class TimerQueue {
 public:
  // Schedules fn at game time due (repeating every interval when interval > 0); returns its id.
  uint64_t add(Component* owner, double due, double interval, uint64_t frame, std::function<void()> fn);
  // Cancels one timer.
  void cancel(uint64_t id);
  // Cancels every timer of owner.
  void cancelAll(Component* owner);
  // Fires the timers due at game time now in frame.
  void fireDue(double now, uint64_t frame);
  // True when some timer is waiting.
  bool pending() const;
  // The earliest due time of a waiting timer (or a huge value).
  double nextDue() const;

 private:
  struct Entry {
    uint64_t id;
    Component* owner;
    double due;
    double interval;
    uint64_t frame;
    std::function<void()> fn;
    bool dead = false;
  };
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
};

}  // namespace eng
