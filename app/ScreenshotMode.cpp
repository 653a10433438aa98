/*
 * Runs a world without a window up to the wanted moment, then opens a hidden window, draws a
 * single frame and saves its pixels. The waiting goes in a fixed order: the set time, the awaited
 * object, the taps, the time after them. An object that never shows or a tap that fails is
 * reported but does not stop the picture; a window or file that fails makes run return 1.
 */
#include "app/ScreenshotMode.h"

#include <algorithm>
#include <iostream>

#include "app/GameWindow.h"
#include "app/MatchSetup.h"
#include "app/PngWriter.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"
#include "scenes/Scenes.h"

namespace app {

namespace {
constexpr double kFrame = 1.0 / 60;
// How long a screenshot waits for the object it waits for, in seconds of game time.
constexpr double kLongestWait = 3 * 3600;
}  // namespace

bool ScreenshotMode::shows(const eng::World& w, const std::string& nameOrTag) {
  // A named object that is not active does not settle it, as an active one may still carry the
  // same text as its tag.
  const eng::Object* named = w.find(nameOrTag);
  if (named && named->activeInHierarchy()) return true;
  for (const eng::Object* o : w.tagged(nameOrTag))
    if (o->activeInHierarchy()) return true;
  return false;
}

void ScreenshotMode::prepare(eng::World& w, const LaunchOptions& options) {
  Scenes::RegisterAll(w);
  MatchSetup::load(w, options.scene, options.people);
  // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number does not lose
  // one: 2 s is 120 frames.
  const long frames = static_cast<long>(options.after / kFrame + 0.5);
  for (long i = 0; i < frames; ++i) w.step(kFrame);
  const long most = static_cast<long>(kLongestWait / kFrame);
  // The test comes before each step, so an object already shown costs no frame. The limit is about
  // 648,000 frames.
  for (long i = 0; !options.until.empty() && !shows(w, options.until) && i < most; ++i) w.step(kFrame);
  for (const std::string& name : options.taps) {
    eng::Object* o = w.find(name);
    if (!o || !w.input().tap(*o)) std::cerr << "ludo: could not tap \"" << name << "\"\n";
    // A frame runs after each tap, so the next name is looked up in the scene as that tap left it.
    w.step(kFrame);
  }
  // What the taps start (a screen sliding in, a match) runs on for a while.
  const long afterTaps = static_cast<long>(std::clamp(options.afterTaps, 0.0, kLongestWait) / kFrame + 0.5);
  for (long i = 0; !options.taps.empty() && i < afterTaps; ++i) w.step(kFrame);
}

int ScreenshotMode::run(const LaunchOptions& options) {
  // Without a chosen seed a fixed one is used, so the same options draw the same random numbers.
  eng::World world(options.dataFolder, std::make_unique<eng::SeededRandom>(options.seed.value_or(kSeed)));
  if (options.verbose) world.log().echoTo(&std::cout);
  prepare(world, options);
  if (!options.until.empty() && !shows(world, options.until))
    std::cerr << "ludo: \"" << options.until << "\" did not show within " << world.time() << " s\n";
  GameWindow::Options shape;
  shape.width = options.shotWidth;
  shape.height = options.shotHeight;
  shape.hidden = true;
  shape.offscreenWidth = options.shotWidth;
  shape.offscreenHeight = options.shotHeight;
  std::string error;
  auto window = GameWindow::open(shape, error);
  if (!window) {
    std::cerr << "ludo: " << error << '\n';
    return 1;
  }
  // The window is declared after the world and so destroyed before it, which keeps this log
  // pointer valid for as long as the window lives.
  window->art().setLog(&world.log());
  window->render(world, world.time());
  int width = 0, height = 0;
  auto pixels = window->readPixels(width, height);
  // The order matters: pixels is tested before it is dereferenced, and width and height are set by
  // readPixels above.
  if (!pixels || !PngWriter::write(options.screenshot, *pixels, width, height)) {
    std::cerr << "ludo: cannot write the screenshot to " << options.screenshot << '\n';
    return 1;
  }
  std::cout << "wrote " << options.screenshot << " (" << width << "x" << height << ", scene "
            << world.activeScene() << ", " << world.time() << " s of game time)\n";
  return 0;
}

}  // namespace app
