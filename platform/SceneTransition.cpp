/*
 * Steps a fade through darkening, loading and clearing, one advance call at a time.
 */
#include "platform/SceneTransition.h"

#include "platform/World.h"

namespace eng {

bool SceneTransition::request(const std::string& scene, float rate) {
  if (busy()) return false;
  target_ = scene;
  // A rate of 0 would never finish the fade, and busy would then refuse later requests.
  rate_ = rate > 0 ? rate : 1;
  phase_ = Phase::Darkening;
  alpha_ = 0;
  return true;
}

void SceneTransition::advance(double dt) {
  switch (phase_) {
    case Phase::Idle:
      return;
    case Phase::Darkening:
      alpha_ += static_cast<float>(rate_ * dt);
      if (alpha_ >= 1) {
        alpha_ = 1;
        // Set before the load, so a request made during it is still refused.
        phase_ = Phase::Clearing;
        world_.loadScene(target_);
      }
      return;
    case Phase::Clearing:
      alpha_ -= static_cast<float>(rate_ * dt);
      if (alpha_ <= 0) {
        alpha_ = 0;
        phase_ = Phase::Idle;
      }
      return;
  }
}

}  // namespace eng
