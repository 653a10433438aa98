#pragma once

namespace eng {
class World;
}

// The Ludo board scene.
class GamePlayScene {
 public:
  // Builds the scene's objects and components.
  static void Build(eng::World& w);
};
