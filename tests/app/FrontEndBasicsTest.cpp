#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/PngWriter.h"
#include "app/RendererProbe.h"
#include "frontend/Letterbox.h"
#include "frontend/Synth.h"
#include "support/PngReader.h"

namespace {

struct WindowCase {
  int width, height;
  float scale, left, top;
};

// The frame fills the window's height or width, whichever runs out first, and sits centred.
TEST(Letterbox, FitsTheFrameCentredInAnyWindow) {
  const WindowCase cases[] = {
      {720, 1280, 1, 0, 0},       // exactly the frame
      {1440, 2560, 2, 0, 0},      // a high-density drawable
      {1280, 1280, 1, 280, 0},    // wide: bars left and right
      {720, 2000, 1, 0, 360},     // tall: bars above and below
      {360, 1280, 0.5f, 0, 320},  // narrow
  };
  for (const WindowCase& c : cases) {
    app::Letterbox box;
    box.fit(c.width, c.height);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_FLOAT_EQ(box.scale(), c.scale);
    EXPECT_FLOAT_EQ(box.left(), c.left);
    EXPECT_FLOAT_EQ(box.top(), c.top);
    EXPECT_FLOAT_EQ(box.pixelX(-360), c.left);
    EXPECT_FLOAT_EQ(box.pixelY(640), c.top);
    EXPECT_FLOAT_EQ(box.pixelX(0), c.width / 2.0f);
    EXPECT_FLOAT_EQ(box.pixelY(0), c.height / 2.0f);
  }
}

TEST(Letterbox, MapsPixelsBackToTheFrame) {
  app::Letterbox box;
  box.fit(1280, 1280);
  for (app::PaintPoint p : {app::PaintPoint{-107, -281}, {0, 0}, {355, 630}, {-359, -639}}) {
    app::PaintPoint back = box.toReference(box.pixelX(p.x), box.pixelY(p.y));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
  }
  app::PaintPoint bar = box.toReference(100, 640);
  EXPECT_LT(bar.x, -360) << "a point on the left bar lies outside the frame";
}

TEST(PngWriter, WritesPicturesThatDecodeToTheSamePixels) {
  const int w = 37, h = 23;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<uint8_t>(x * 7);
      p[1] = static_cast<uint8_t>(y * 11);
      p[2] = static_cast<uint8_t>((x * y) ^ 0x5a);
      p[3] = 255;
    }
  auto picture = PngReader::decode(app::PngWriter::encode(rgba, w, h));
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, w);
  ASSERT_EQ(picture->height, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto px = picture->at(x, y);
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      ASSERT_EQ(px[0], p[0]);
      ASSERT_EQ(px[1], p[1]);
      ASSERT_EQ(px[2], p[2]);
    }
  EXPECT_FALSE(app::PngWriter::write("/nonexistent-folder/x.png", rgba, w, h));
}

struct ClipCase {
  std::string name;
  double shortest, longest;  // seconds
};

double seconds(const std::vector<int16_t>& stereo) {
  return stereo.size() / 2.0 / app::Synth::kRate;
}

double rms(const std::vector<int16_t>& samples, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / std::max<size_t>(1, to - from));
}

// Effects are short and audible, nothing clips, and the same clip comes out the same every start.
TEST(Synth, MakesEveryClipAudibleShortAndRepeatable) {
  const ClipCase cases[] = {{"click", 0.02, 0.2},  {"dice", 0.3, 0.8}, {"bite", 0.2, 0.6}, {"end", 0.3, 1.0},
                            {"fanfare", 0.6, 1.5}, {"six", 0.3, 0.8},  {"music", 10, 40}};
  ASSERT_EQ(app::Synth::clipNames().size(), std::size(cases));
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> clip = app::Synth::render(c.name);
    EXPECT_GE(seconds(clip), c.shortest);
    EXPECT_LE(seconds(clip), c.longest);
    EXPECT_GT(rms(clip, 0, clip.size()), 500);
    int16_t peak = 0;
    for (int16_t s : clip) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    EXPECT_LT(peak, 32000);
    EXPECT_EQ(clip, app::Synth::render(c.name));
  }
  EXPECT_TRUE(app::Synth::render("no such clip").empty());
}

// The background tune loops: it is quiet at both ends, so the jump from its end to its start makes
// no click, and it keeps sounding all the way through.
TEST(Synth, MusicLoopsWithoutASeam) {
  std::vector<int16_t> music = app::Synth::render("music");
  ASSERT_FALSE(music.empty());
  EXPECT_LT(std::abs(music.front()), 300);
  EXPECT_LT(std::abs(music.back()), 300);
  const size_t second = 2 * app::Synth::kRate;
  for (size_t at = 0; at + second <= music.size(); at += second)
    EXPECT_GT(rms(music, at, at + second), 300) << at;
}

// Only a software rasteriser, or a display without direct rendering, sends the window to SDL's software
// renderer; a GPU's renderer, or no finding at all, keeps the accelerated one.
TEST(RendererProbe, TellsSoftwareRasterisersFromGpus) {
  const std::pair<const char*, bool> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 swrast", true},
      {"Software Rasterizer", true},
      {app::RendererProbe::kNoDirectRendering, true},
      {"SDL_RENDER_DRIVER=software", true},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
      {"SDL_RENDER_DRIVER=opengl", false},
      {"", false},
  };
  for (const auto& [finding, software] : cases)
    EXPECT_EQ(app::RendererProbe::namesSoftware(finding), software) << finding;
}

}  // namespace
