/*
 * Moves the screen one step per update towards the place its animator flag selects, switching the
 * content on before a glide in and off once the screen is within kArrived of the away place.
 */
#include "menu/ScreenSlide.h"

#include "platform/World.h"

namespace {
// Closer than this the screen counts as arrived.
constexpr float kArrived = 1.0f;
}  // namespace

bool ScreenSlide::Showing() const {
  const eng::Object& screen = object();
  // Without an animator the flag counts as clear, so the default shownWhenChanged leaves the
  // screen shown.
  bool changed = screen.animator && screen.animator->getBool("Change");
  return changed == shownWhenChanged;
}

void ScreenSlide::Update() {
  eng::Object& screen = object();
  bool showing = Showing();
  eng::Vec3 target = showing ? shownAt : awayAt;
  if (showing && content) content->setActive(true);
  screen.transform.position = eng::approach(screen.transform.position, target, speed * world().deltaTime());
  if (!showing && content && (target - screen.transform.position).length() < kArrived)
    content->setActive(false);
}
