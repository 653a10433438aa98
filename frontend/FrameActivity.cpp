/*
 * Works out how long the program can wait before it needs another frame. idleTime hashes the
 * active objects and the pending routines and timers, compares the result with that of its
 * previous call, and allows a wait once enough calls in a row have matched. The wait then lasts
 * until the next routine or timer is due.
 */
#include "frontend/FrameActivity.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "frontend/SceneDrawer.h"
#include "platform/World.h"

namespace frontend {

namespace {
constexpr uint64_t kPrime = 1099511628211ull;

// Each byte is xored in before the multiplication, so the order of the bytes matters. Overflow
// simply wraps, as the type is unsigned.
void mix(uint64_t& h, const void* data, size_t n) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * kPrime;
}

void mixText(uint64_t& h, const std::string& s) {
  // The extra byte is the terminating zero, which keeps "ab" followed by "c" distinct from "a"
  // followed by "bc".
  mix(h, s.data(), s.size() + 1);
}

// Whatever should count as a change to an object has to be mixed in here.
void mixObject(uint64_t& h, const eng::Object& o) {
  const uint64_t serial = o.serial();
  mix(h, &serial, sizeof serial);
  const eng::Vec3 p = o.worldPosition();
  const float values[4] = {p.x, p.y, o.transform.rotation, o.worldScale().x};
  mix(h, values, sizeof values);
  if (o.image) mixText(h, o.image->sprite.art);
  if (o.text) mixText(h, o.text->text);
  if (o.input) {
    mixText(h, o.input->text);
    mix(h, &o.input->focused, 1);
  }
  if (o.toggle) mix(h, &o.toggle->isOn, 1);
}
}  // namespace

uint64_t FrameActivity::signature(const eng::World& w) {
  uint64_t h = 14695981039346656037ull;
  const std::vector<eng::Object*> roots = w.roots();
  std::vector<const eng::Object*> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    const eng::Object* o = stack.back();
    stack.pop_back();
    // Skipping an inactive object skips its children too, so testing activeSelf is enough.
    if (!o->activeSelf()) continue;
    mixObject(h, *o);
    const auto& kids = o->children();
    // Pushed in reverse so that the first child is popped first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return h;
}

uint64_t FrameActivity::waiting(eng::World& w) {
  uint64_t h = 14695981039346656037ull;
  const double values[3] = {static_cast<double>(w.routines().count()), w.routines().nextDue(),
                            w.timers().pending() ? w.timers().nextDue() : -1.0};
  mix(h, values, sizeof values);
  return h;
}

double FrameActivity::idleTime(eng::World& w) {
  const uint64_t now = signature(w) ^ waiting(w);
  if (now != last_) {
    last_ = now;
    quietFrames_ = 0;
  } else if (quietFrames_ < kSettleFrames) {
    ++quietFrames_;
  }
  // The count goes back to 0 on a change, so a wait needs kSettleFrames matching calls after it.
  if (quietFrames_ < kSettleFrames || w.transition().busy() || SceneDrawer::animating(w)) return 0;
  constexpr double kNever = std::numeric_limits<double>::infinity();
  const double routineDue = w.routines().nextDue();
  if (routineDue == -kNever) return 0;  // a routine waits for the next frame
  // This comes after the test for a waiting routine, which needs its frame even while game time
  // stands still.
  if (w.timeScale() <= 0) return kNever;
  const double due = std::min(routineDue, w.timers().pending() ? w.timers().nextDue() : kNever);
  if (due == kNever) return kNever;
  // Turns game time into real seconds: due at 12, with the time at 10 and a scale of 2, gives 1.
  // Anything overdue gives 0.
  return std::max(0.0, (due - w.time()) / w.timeScale());
}

}  // namespace frontend
