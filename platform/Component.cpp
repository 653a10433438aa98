#include "platform/Component.h"

#include "platform/World.h"

namespace eng {

World& Component::world() const { return object_->world(); }

ObjRef Component::objectRef() const { return ObjRef(object_); }

RoutineHandle Component::startRoutine(Routine routine) {
  return RoutineHandle(world().routines().start(this, std::move(routine)));
}

void Component::stopRoutine(RoutineHandle& handle) {
  if (!handle.none()) world().routines().stop(handle.id());
  handle.reset();
}

TimerHandle Component::invoke(double seconds, std::function<void()> fn) {
  World& w = world();
  return TimerHandle(w.timers().add(this, w.time() + seconds, 0, w.frameCount(), std::move(fn)));
}

TimerHandle Component::invokeRepeating(double first, double interval, std::function<void()> fn) {
  World& w = world();
  return TimerHandle(w.timers().add(this, w.time() + first, interval, w.frameCount(), std::move(fn)));
}

void Component::cancelInvoke(TimerHandle& handle) {
  if (!handle.none()) world().timers().cancel(handle.id());
  handle = TimerHandle();
}

}  // namespace eng
