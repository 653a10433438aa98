#include <gtest/gtest.h>

#include <string>

#include "frontend/Letterbox.h"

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
    frontend::Letterbox box;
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
  frontend::Letterbox box;
  box.fit(1280, 1280);
  for (frontend::PaintPoint p : {frontend::PaintPoint{-107, -281}, {0, 0}, {355, 630}, {-359, -639}}) {
    frontend::PaintPoint back = box.toReference(box.pixelX(p.x), box.pixelY(p.y));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
  }
  frontend::PaintPoint bar = box.toReference(100, 640);
  EXPECT_LT(bar.x, -360) << "a point on the left bar lies outside the frame";
}

}  // namespace
