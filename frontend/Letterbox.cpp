/*
 * Works out one scale and two bar offsets for a drawable, and turns pixels back into frame points
 * with them.
 */
#include "frontend/Letterbox.h"

#include <algorithm>

namespace frontend {

void Letterbox::fit(int pixelWidth, int pixelHeight) {
  // At least one pixel each way keeps scale_ above zero, since toReference() divides by it.
  pixelWidth_ = std::max(pixelWidth, 1);
  pixelHeight_ = std::max(pixelHeight, 1);
  // The tighter side decides: 1440 x 1280 gives min(2, 1) = 1, leaving offsetX_ at 360 and
  // offsetY_ at 0.
  scale_ = std::min(pixelWidth_ / kWidth, pixelHeight_ / kHeight);
  offsetX_ = (pixelWidth_ - kWidth * scale_) / 2;
  offsetY_ = (pixelHeight_ - kHeight * scale_) / 2;
}

PaintPoint Letterbox::toReference(float px, float py) const {
  return {(px - offsetX_) / scale_ - kWidth / 2, kHeight / 2 - (py - offsetY_) / scale_};
}

}  // namespace frontend
