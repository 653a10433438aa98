/*
 * Owns the started coroutines and runs them in slices: start takes one to its first wait, and
 * resumeDue, given the game time and frame number, continues those whose wait is over. A routine
 * may start or stop others while it runs, so ended entries keep their place, with an empty handle,
 * until depth_ is back at 0 and compact can erase them.
 */
#include "platform/RoutineQueue.h"

#include <algorithm>
#include <limits>

namespace eng {

RoutineQueue::~RoutineQueue() {
  for (Entry& e : entries_)
    if (e.handle) e.handle.destroy();
}

uint64_t RoutineQueue::start(Component* owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return 0;
  uint64_t id = nextId_++;
  entries_.push_back(Entry{id, owner, h});
  // The routine may run to its end here; the returned id then already reads as not running.
  run(entries_.size() - 1);
  return id;
}

void RoutineQueue::run(size_t index) {
  ++depth_;
  entries_[index].running = true;
  Routine::Handle h = entries_[index].handle;
  h.resume();
  // The vector may have grown while the routine ran; index stays valid because nothing is
  // erased while any routine runs.
  Entry& e = entries_[index];
  e.running = false;
  // A coroutine must not be destroyed while it executes, so a stop from inside only sets cancelled
  // and the destruction happens here, once resume has returned.
  if (h.done() || e.cancelled) finish(e);
  --depth_;
  if (depth_ == 0) compact();
}

void RoutineQueue::finish(Entry& e) {
  if (e.handle) e.handle.destroy();
  e.handle = {};
  e.cancelled = true;
  ended_ = true;
}

void RoutineQueue::stop(uint64_t id) {
  for (Entry& e : entries_) {
    if (e.id != id || !e.handle) continue;
    if (e.running)
      e.cancelled = true;  // ends when it next waits
    else
      finish(e);
  }
  if (depth_ == 0) compact();
}

void RoutineQueue::stopAll(Component* owner) {
  for (Entry& e : entries_) {
    if (e.owner != owner || !e.handle) continue;
    if (e.running)
      e.cancelled = true;
    else
      finish(e);
  }
  if (depth_ == 0) compact();
}

bool RoutineQueue::isRunning(uint64_t id) const {
  for (const Entry& e : entries_)
    if (e.id == id) return e.handle && !e.cancelled;
  return false;
}

void RoutineQueue::resumeDue(double now, uint64_t frame) {
  // Holding depth_ above 0 for the whole pass keeps run from compacting, which would shift the
  // entries under i.
  ++depth_;
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (!e.handle || e.cancelled || e.running) continue;
    const auto& p = e.handle.promise();
    // A wait lasts into a later frame even when its time is already up: a Seconds wait of 0 begun
    // in frame 7 resumes in frame 8 at the earliest.
    if (p.suspendedFrame >= frame) continue;
    bool due = p.wait == Routine::Wait::Frame || (p.wait == Routine::Wait::Seconds && now >= p.until);
    if (due) run(i);
  }
  --depth_;
  if (depth_ == 0) compact();
}

size_t RoutineQueue::count() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const Entry& e) { return e.handle && !e.cancelled; }));
}

double RoutineQueue::nextDue() const {
  double best = std::numeric_limits<double>::infinity();
  for (const Entry& e : entries_) {
    if (!e.handle || e.cancelled) continue;
    const auto& p = e.handle.promise();
    if (p.wait == Routine::Wait::Seconds) {
      best = std::min(best, p.until);
    } else if (p.wait == Routine::Wait::Frame) {
      return -std::numeric_limits<double>::infinity();
    }
  }
  return best;
}

void RoutineQueue::compact() {
  // Only a routine that ended leaves a place to take out.
  if (!ended_) return;
  ended_ = false;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
                 entries_.end());
}

}  // namespace eng
