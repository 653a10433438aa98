/*
 * Encodes a generated picture with PngWriter, decodes it with PngReader and compares size and
 * colours, then hands renderer descriptions to RendererProbe and checks which count as software.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/PngWriter.h"
#include "app/RendererProbe.h"
#include "support/PngReader.h"

namespace {

TEST(PngWriter, WritesPicturesThatDecodeToTheSamePixels) {
  const int w = 37, h = 23;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Rows follow one another, four bytes a pixel: pixel (2, 1) starts at byte (1 * 37 + 2) * 4
      // = 156.
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      // Red and green stay below 256 (36 * 7 = 252, 22 * 11 = 242), so a shifted or mirrored
      // picture shows up; blue wraps in the cast.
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

// Only a software rasteriser, or a display without direct rendering, sends the window to SDL's software
// renderer; a GPU's renderer, or no finding at all, keeps the accelerated one.
TEST(RendererProbe, TellsSoftwareRasterisersFromGpus) {
  // The AMD entry mentions LLVM as llvmpipe does, so that word alone must not decide.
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
