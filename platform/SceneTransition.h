#pragma once

#include <string>

namespace eng {

class World;

// Loads a scene behind a full-screen fade to black: the screen darkens at the given rate (alpha per
// second of game time), the scene loads while it is black, then it clears at the same rate. A
// request made while a fade runs is ignored.
class SceneTransition {
 public:
  explicit SceneTransition(World& world) : world_(world) {}
  // Starts a fade to scene at rate; false (and nothing happens) while a fade runs.
  bool request(const std::string& scene, float rate);
  // Advances the fade by dt seconds of game time.
  void advance(double dt);
  // True while a fade runs.
  bool busy() const { return phase_ != Phase::Idle; }
  // How dark the screen is, from 0 (clear) to 1 (black): for the front-end to draw.
  float alpha() const { return alpha_; }
  // The scene the running fade leads to.
  const std::string& target() const { return target_; }

 private:
  enum class Phase { Idle, Darkening, Clearing };
  World& world_;
  Phase phase_ = Phase::Idle;
  float alpha_ = 0;
  float rate_ = 1;
  std::string target_;
};

}  // namespace eng
