/*
 * Lowers its object's rotation in proportion to elapsed time.
 */
#include "menu/WaitingSpinner.h"

#include <cmath>

#include "platform/World.h"

void WaitingSpinner::Update() {
  float& rotation = object().transform.rotation;
  // Wrapping keeps the sign: -358 less 4.5 gives -2.5.
  rotation = std::fmod(rotation - degreesPerSecond * world().deltaTime(), 360.0f);
}
