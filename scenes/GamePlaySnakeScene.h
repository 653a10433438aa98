#pragma once

namespace eng {
class World;
}

// The snakes-and-ladders board scene.
class GamePlaySnakeScene {
 public:
  // Builds the scene's objects and components.
  static void Build(eng::World& w);
};
