#include "platform/Component.h"

#include "platform/Object.h"
#include "platform/World.h"

namespace eng {

World& Component::world() const {
  return object_->world();
}

void Component::sleep() {
  if (asleep_) return;
  asleep_ = true;
  if (object_) ++object_->worldChanges_->slept;
}

void Component::wake() {
  if (!asleep_) return;
  asleep_ = false;
  // Still listed by the frame loop's schedule (it went to sleep since the schedule was made), the
  // component is simply updated again when its turn comes; between the frames' updates it is taken
  // into the schedule. Otherwise the frame loop looks again at who is updated, from the component
  // after the one running.
  // Listed from before its object was hidden (hiding an object whose components all sleep leaves the
  // schedule as it is), it must not be updated: the frame loop looks again.
  if (!object_) return;
  World& w = object_->world();
  if (w.lists(*this)) {
    if (!object_->activeInHierarchy()) ++object_->worldChanges_->schedule;
    return;
  }
  if (!w.reschedule(*this)) ++object_->worldChanges_->schedule;
}

size_t Component::UpdateEach(Component* const* run, size_t count, const uint64_t& changes,
                             uint64_t expected) {
  for (size_t i = 0; i < count; ++i) {
    if (run[i]->enabled && !run[i]->asleep_) run[i]->Update();
    // The update just made changed the schedule, so the run ends early; the count includes this
    // component, so if i is 2 the result is 3.
    if (changes != expected) return i + 1;
  }
  return count;
}

ObjRef Component::objectRef() const {
  return ObjRef(object_);
}

RoutineHandle Component::startRoutine(Routine routine) {
  return RoutineHandle(world().routines().start(this, std::move(routine)));
}

void Component::stopRoutine(RoutineHandle& handle) {
  if (!handle.none()) world().routines().stop(handle.id());
  handle.reset();
}

TimerHandle Component::invoke(double seconds, std::function<void()> fn) {
  World& w = world();
  // The interval of 0 stands for a single call, where invokeRepeating passes its own interval.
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
