#pragma once

#include <string>
#include <vector>

namespace eng {
class World;
}

namespace app {

// Starts a scene the way the game reaches it, for the command line, screenshots and the terminal
// match: a board is entered through the menu, then set up as the menu would for a local match of
// all four colours, with the computer playing every colour that no person plays, and each colour
// given a name and an avatar.
class MatchSetup {
 public:
  // Loads scene into w; people are the colours played by a person on this device.
  static void load(eng::World& w, const std::string& scene, const std::vector<std::string>& people);
  // True for the two board scenes.
  static bool isBoard(const std::string& scene);
  // The name shown for a colour in a match started here.
  static std::string nameOf(const std::string& colour);

 private:
  static void configure(const std::string& scene, const std::vector<std::string>& people);
};

}  // namespace app
