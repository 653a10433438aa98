#pragma once

namespace eng {
class World;
}

// The registry of the game's four scenes: "Splash", "Menu", "GamePlay" and "GamePlaySnake".
class Scenes {
 public:
  // Registers the builder of every scene with the world.
  static void RegisterAll(eng::World& w);
};
