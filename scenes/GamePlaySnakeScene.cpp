#include "scenes/GamePlaySnakeScene.h"

#include "platform/World.h"

// Placeholder until the snakes-and-ladders board is laid out.
void GamePlaySnakeScene::Build(eng::World&) {}
