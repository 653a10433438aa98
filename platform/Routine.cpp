/*
 * Destroys coroutine frames a Routine still owns, and notes in the promise what a suspended
 * routine waits for, which the queue reads later.
 */
#include "platform/Routine.h"

#include "platform/World.h"

namespace eng {

Routine& Routine::operator=(Routine&& other) noexcept {
  // Without this test a self-move would destroy the frame and keep its dangling handle.
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  World& w = *World::current();
  h.promise().wait = Routine::Wait::Seconds;
  h.promise().until = w.time() + seconds;
  // Keeps even a zero-second wait from ending in this same frame.
  h.promise().suspendedFrame = w.frameCount();
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  World& w = *World::current();
  h.promise().wait = Routine::Wait::Frame;
  h.promise().suspendedFrame = w.frameCount();
}

bool RoutineHandle::running() const {
  World* w = World::current();
  return id_ != 0 && w && w->routines().isRunning(id_);
}

}  // namespace eng
