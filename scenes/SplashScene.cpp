/*
 * Builds the splash screen: the title and subtitle are children of the full-frame background,
 * while the scene-management component and the audio sit on objects of their own, outside that
 * picture.
 */
#include "scenes/SplashScene.h"

#include "match/SceneManagementGame.h"
#include "platform/World.h"
#include "scenes/SceneKit.h"

void SplashScene::Build(eng::World& w) {
  eng::Object& bg = SceneKit::Panel(w, "Background", nullptr, {0, 0, 0}, {720, 1280, 0}, "splash/background");
  SceneKit::Label(w, "Title", &bg, {0, 120, 0}, {640, 120, 0}, "Ludo & Snakes", 72, {255, 255, 255, 255});
  SceneKit::Label(w, "Subtitle", &bg, {0, 20, 0}, {640, 60, 0}, "Ludo and Snakes and Ladders", 30,
                  {255, 240, 200, 255});
  eng::Object& controller = w.create("SceneManagement");
  controller.addComponent<SceneManagementGame>();
  SceneKit::Audio(w);
}
