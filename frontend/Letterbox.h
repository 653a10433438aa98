#pragma once

#include "frontend/Painter.h"

namespace frontend {

// Fits the portrait reference frame (720 x 1280 units) into a drawable of some pixel size, as large
// as it goes without distortion, centred in the part of the drawable that is safe to tap (a phone's
// notch and rounded corners give insets at its edges); the margins left over show the backdrop.
// Maps points both ways.
class Letterbox {
 public:
  static constexpr float kWidth = 720;
  static constexpr float kHeight = 1280;

  // Pixels along each edge of the drawable that a notch, rounded corners or a system bar may cover.
  struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
  };

  // Fits the frame into a drawable of pixelWidth x pixelHeight pixels, inside its safe area.
  void fit(int pixelWidth, int pixelHeight, Insets insets);
  // Fits the frame into a drawable of pixelWidth x pixelHeight pixels that has no insets.
  void fit(int pixelWidth, int pixelHeight) { fit(pixelWidth, pixelHeight, Insets{}); }
  // The whole drawable in reference-frame units (centre and size): the frame and its margins.
  PaintRect visibleArea() const;
  // Pixels per unit.
  float scale() const { return scale_; }
  // The pixel x of a reference-frame x.
  float pixelX(float x) const { return offsetX_ + (x + kWidth / 2) * scale_; }
  // The pixel y of a reference-frame y.
  float pixelY(float y) const { return offsetY_ + (kHeight / 2 - y) * scale_; }
  // The reference-frame point shown at pixel (px, py).
  PaintPoint toReference(float px, float py) const;
  // The pixel x of the frame's left edge.
  float left() const { return offsetX_; }
  // The pixel y of the frame's top edge.
  float top() const { return offsetY_; }
  // The frame's width in pixels.
  float width() const { return kWidth * scale_; }
  // The frame's height in pixels.
  float height() const { return kHeight * scale_; }
  // The drawable's width in pixels.
  int pixelWidth() const { return pixelWidth_; }
  // The drawable's height in pixels.
  int pixelHeight() const { return pixelHeight_; }

 private:
  int pixelWidth_ = static_cast<int>(kWidth);
  int pixelHeight_ = static_cast<int>(kHeight);
  float scale_ = 1;
  float offsetX_ = 0;
  float offsetY_ = 0;
};

}  // namespace frontend
