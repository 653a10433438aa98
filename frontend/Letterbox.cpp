/*
 * Reduces the fit to one uniform scale and one offset, which the conversions both ways share, so
 * fit must run again whenever the drawable or its insets change.
 */
#include "frontend/Letterbox.h"

#include <algorithm>
#include <utility>

namespace frontend {

void Letterbox::fit(int pixelWidth, int pixelHeight, Insets insets) {
  pixelWidth_ = std::max(pixelWidth, 1);
  pixelHeight_ = std::max(pixelHeight, 1);
  // Insets that would leave less than half the drawable are not believed: the frame keeps its size.
  const auto sane = [](float a, float b, int whole) {
    a = std::max(a, 0.0f), b = std::max(b, 0.0f);
    return a + b <= whole / 2.0f ? std::pair{a, b} : std::pair{0.0f, 0.0f};
  };
  const auto [left, right] = sane(insets.left, insets.right, pixelWidth_);
  const auto [top, bottom] = sane(insets.top, insets.bottom, pixelHeight_);
  const float safeWidth = pixelWidth_ - left - right, safeHeight = pixelHeight_ - top - bottom;
  // The tighter direction wins: 1080 x 2400 pixels without insets give min(1.5, 1.875) = 1.5, and
  // the 480 pixels left over in height put offsetY_ at 240.
  scale_ = std::min(safeWidth / kWidth, safeHeight / kHeight);
  offsetX_ = left + (safeWidth - kWidth * scale_) / 2;
  offsetY_ = top + (safeHeight - kHeight * scale_) / 2;
}

PaintRect Letterbox::visibleArea() const {
  const PaintPoint topLeft = toReference(0, 0);
  const PaintPoint bottomRight =
      toReference(static_cast<float>(pixelWidth_), static_cast<float>(pixelHeight_));
  // Pixel y grows downward and reference y upward, so the height is top minus bottom.
  return {(topLeft.x + bottomRight.x) / 2, (topLeft.y + bottomRight.y) / 2, bottomRight.x - topLeft.x,
          topLeft.y - bottomRight.y};
}

PaintPoint Letterbox::toReference(float px, float py) const {
  return {(px - offsetX_) / scale_ - kWidth / 2, kHeight / 2 - (py - offsetY_) / scale_};
}

}  // namespace frontend
