#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace app {

// What the command line asked for.
struct LaunchOptions {
  std::string scene = "Splash";     // the first scene
  std::vector<std::string> people;  // colours a person plays when a board is started directly
  std::string trace;                // file for the dice trace (empty: none)
  std::string dataFolder;           // the saved seats' folder (empty: the app's preference folder)
  int windowWidth = 0;              // window size in screen points (0: fit the display)
  int windowHeight = 0;
  std::optional<uint64_t> seed;   // the random seed (none: from the system's random device)
  std::string screenshot;         // write a screenshot here and quit (empty: play)
  double after = 0;               // seconds of game time before the screenshot
  std::vector<std::string> taps;  // objects tapped, in order, once the wait is over
  double afterTaps = 1;           // seconds of game time run after the taps
  std::string until;              // after that, run on until an object of this name or tag is shown
  int shotWidth = 720;            // the screenshot's size in pixels
  int shotHeight = 1280;
  bool headless = false;                       // play the terminal match even with a display
  bool verbose = false;                        // echo the game's debug log to the terminal
  std::string server = "ws://127.0.0.1:7357";  // the ludo-server of online play
  std::string join;                            // a named room to join at once (an invite passed on)

  // The chosen seed, or one drawn from the system's random device.
  uint64_t seedOrRandom() const {
    if (seed) return *seed;
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }
};

}  // namespace app
