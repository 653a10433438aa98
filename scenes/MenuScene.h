#pragma once

namespace eng {
class World;
}

// The menu scene.
class MenuScene {
 public:
  // Builds the scene's objects and components.
  static void Build(eng::World& w);
};
