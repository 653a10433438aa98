#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/GameWindow.h"
#include "app/MatchSetup.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"
#include "scenes/Scenes.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// How far two pictures of the same frame lie apart: the mean difference over all channels, and the
// share of pixels where some channel differs by more than a small step.
struct Difference {
  double mean = 0;
  double share = 0;
};

Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Difference d;
  size_t off = 0;
  const size_t pixels = a.size() / 4;
  for (size_t i = 0; i < a.size(); i += 4) {
    int most = 0;
    for (size_t k = 0; k < 3; ++k) {
      const int step = std::abs(a[i + k] - b[i + k]);
      d.mean += step;
      most = std::max(most, step);
    }
    off += most > 24;
  }
  d.mean /= 3.0 * static_cast<double>(pixels);
  d.share = static_cast<double>(off) / static_cast<double>(pixels);
  return d;
}

// A four-colour computer-only Ludo match, on its board.
std::unique_ptr<eng::World> match(uint64_t seed) {
  auto world = std::make_unique<eng::World>("", std::make_unique<eng::SeededRandom>(seed));
  Scenes::RegisterAll(*world);
  app::MatchSetup::load(*world, "GamePlay", {});
  EXPECT_EQ(world->activeScene(), "GamePlay");
  return world;
}

std::unique_ptr<app::GameWindow> offscreen(int w, int h, bool caching, bool software = true) {
  app::GameWindow::Options shape;
  shape.software = software;
  shape.width = w, shape.height = h, shape.hidden = true;
  shape.offscreenWidth = w, shape.offscreenHeight = h;
  std::string error;
  auto window = app::GameWindow::open(shape, error);
  EXPECT_TRUE(window) << error;
  if (window) window->setCaching(caching);
  return window;
}

struct Size {
  int w, h;
  bool software = true;  // SDL's software renderer, as where there is no GPU; else its default one
};

// A computer-only match drawn every frame through the kept layer and the sprites, most frames only
// where something changed, with pieces walking, entering, being captured and the turn going round,
// looks like the same frames drawn afresh shape by shape: in windows of the frame's shape, a phone's
// and a wide desktop's.
TEST(CachedDrawing, MatchesTheFramesDrawnAfreshThroughAWholeStretchOfPlay) {
  for (const Size size : {Size{720, 1280}, Size{450, 800}, Size{1000, 900}, Size{450, 800, false}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) +
                 (size.software ? "" : ", default renderer"));
    auto played = match(11);
    eng::World& world = *played;
    auto cached = offscreen(size.w, size.h, true, size.software);
    auto fresh = offscreen(size.w, size.h, false, size.software);
    ASSERT_TRUE(cached && fresh);
    int compared = 0, moved = 0;
    double worst = 0;
    std::vector<const eng::Object*> pieces;
    std::vector<eng::Vec3> starts;
    for (const char* colour : {"Red", "Blue", "Yellow", "Green"})
      for (const eng::Object* g : world.tagged(colour))
        pieces.push_back(g), starts.push_back(g->worldPosition());
    ASSERT_EQ(pieces.size(), 16u);
    for (int frame = 1; frame <= 60 * 15; ++frame) {
      world.step(kFrame);
      cached->render(world, world.time());
      if (frame % 100 != 0) continue;
      fresh->render(world, world.time());
      int w = 0, h = 0;
      auto a = cached->readPixels(w, h);
      auto b = fresh->readPixels(w, h);
      ASSERT_TRUE(a && b);
      const Difference d = compare(*a, *b);
      EXPECT_LT(d.mean, 0.6) << "at " << world.time() << " s";
      worst = std::max(worst, d.share);
      EXPECT_LT(d.share, 0.004) << "at " << world.time() << " s";
      ++compared;
      for (size_t i = 0; i < pieces.size(); ++i)
        moved += pieces[i]->worldPosition().x != starts[i].x || pieces[i]->worldPosition().y != starts[i].y;
    }
    EXPECT_EQ(compared, 9);
    EXPECT_GT(moved, 0) << "the pictures compared show a match under way";
    EXPECT_GT(cached->drawer().framesInPart(), 100u) << "most frames redraw only where something changed";
    RecordProperty("worst_share_" + std::to_string(size.w) + (size.software ? "" : "_default"),
                   std::to_string(worst));
  }
}

// The backdrop reaches every edge of a window of any shape: no corner shows the bare clear colour.
TEST(CachedDrawing, TheBackdropReachesEveryCornerOfAnyWindow) {
  for (const Size size : {Size{1000, 600}, Size{400, 1200}, Size{720, 1280}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    auto played = match(3);
    eng::World& world = *played;
    for (int i = 0; i < 60; ++i) world.step(kFrame);
    auto window = offscreen(size.w, size.h, true);
    ASSERT_TRUE(window);
    window->render(world, world.time());
    int w = 0, h = 0;
    auto pixels = window->readPixels(w, h);
    ASSERT_TRUE(pixels);
    for (const auto [x, y] : {std::pair{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}}) {
      const uint8_t* p = &(*pixels)[(static_cast<size_t>(y) * w + x) * 4];
      EXPECT_FALSE(p[0] == 12 && p[1] == 12 && p[2] == 16) << "a bar at corner " << x << "," << y;
      EXPECT_GT(p[0] + p[1] + p[2], 60) << "the backdrop's own colour at corner " << x << "," << y;
    }
  }
}

}  // namespace
