#pragma once

#include <cstdint>
#include <vector>

#include "platform/Routine.h"

namespace eng {

class Component;

// The world's running routines: starts them, resumes those whose wait is over once per frame,
// and stops them (also when their component goes). A routine stopped while it runs ends at its
// next wait.
class RoutineQueue {
 public:
  RoutineQueue() = default;
  RoutineQueue(const RoutineQueue&) = delete;
  RoutineQueue& operator=(const RoutineQueue&) = delete;
  ~RoutineQueue();

  // Starts a routine for owner and runs it up to its first wait; returns its id.
  uint64_t start(Component* owner, Routine routine);
  // Stops the routine with this id (no effect once it has ended).
  void stop(uint64_t id);
  // Stops every routine of owner.
  void stopAll(Component* owner);
  // True while the routine exists and has not ended.
  bool isRunning(uint64_t id) const;
  // Resumes, once, every routine whose wait is over at game time now in frame.
  void resumeDue(double now, uint64_t frame);
  // Number of routines not yet ended.
  size_t count() const;
  // The earliest game time at which a waiting routine is due: minus infinity when one waits for the
  // next frame, infinity when none waits.
  double nextDue() const;

 private:
  struct Entry {
    uint64_t id;
    Component* owner;
    Routine::Handle handle;
    bool running = false;
    bool cancelled = false;
  };
  void run(size_t index);
  void finish(Entry& e);
  void compact();

  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
  int depth_ = 0;
  bool ended_ = false;  // a routine has ended since the entries were last compacted
};

}  // namespace eng
