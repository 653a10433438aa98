#pragma once

#include <string>

#include "app/LaunchOptions.h"

namespace eng {
class World;
}

namespace app {

// Renders one scene to a PNG file: the scene is started with a seeded random source (the computer
// playing every colour no person plays), game time runs in frames of 1/60 s for the asked seconds
// and then on until a named object shows, the asked objects are tapped in order (and the scene runs
// one second more for what they start), and the frame is drawn off screen in a hidden window and read
// back.
class ScreenshotMode {
 public:
  // Takes the screenshot options ask for (SDL's video must be initialised); the exit code.
  static int run(const LaunchOptions& options);
  // Starts options' scene in w and runs its frames as the screenshot would, without drawing.
  static void prepare(eng::World& w, const LaunchOptions& options);
  // The seed of a screenshot when none is given.
  static constexpr uint64_t kSeed = 1;

 private:
  static bool shows(const eng::World& w, const std::string& nameOrTag);
};

}  // namespace app
