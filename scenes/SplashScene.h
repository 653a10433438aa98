#pragma once

namespace eng {
class World;
}

// The first screen: the title over the background, moving on to the menu after 2 s.
class SplashScene {
 public:
  // Builds the scene's objects and components.
  static void Build(eng::World& w);
};
