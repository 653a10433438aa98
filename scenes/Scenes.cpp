/*
 * Pairs each scene name held in MatchColors with that scene's static Build function and registers
 * the pairs with the world; a new scene needs its own line in RegisterAll.
 */
#include "scenes/Scenes.h"

#include "match/MatchColors.h"
#include "platform/World.h"
#include "scenes/GamePlayScene.h"
#include "scenes/GamePlaySnakeScene.h"
#include "scenes/MenuScene.h"
#include "scenes/SplashScene.h"

void Scenes::RegisterAll(eng::World& w) {
  w.registerScene(MatchColors::SplashScene, SplashScene::Build);
  w.registerScene(MatchColors::MenuScene, MenuScene::Build);
  w.registerScene(MatchColors::LudoScene, GamePlayScene::Build);
  w.registerScene(MatchColors::SnakeScene, GamePlaySnakeScene::Build);
}
