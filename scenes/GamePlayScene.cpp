#include "scenes/GamePlayScene.h"

#include "platform/World.h"

// Placeholder until the Ludo board is laid out.
void GamePlayScene::Build(eng::World&) {}
