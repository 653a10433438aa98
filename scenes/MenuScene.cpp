#include "scenes/MenuScene.h"

#include "online/MultiPlayer.h"
#include "platform/World.h"
#include "scenes/SceneKit.h"

// A placeholder menu until the seat setup is in place: the background and the multiplayer object.
void MenuScene::Build(eng::World& w) {
  SceneKit::Panel(w, "Background", nullptr, {0, 0, 0}, {720, 1280, 0}, "menu/background");
  eng::Object& multi = w.create("MultiPlayer");
  multi.setTag("Multi");
  multi.addComponent<MultiPlayer>();
  SceneKit::Audio(w);
}
