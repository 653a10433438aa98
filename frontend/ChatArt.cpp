#include "frontend/ChatArt.h"

#include <algorithm>
#include <vector>

#include "frontend/Palette.h"
#include "frontend/Shapes.h"

namespace frontend {

namespace {
constexpr eng::Color kBorder{196, 192, 204, 255};

// A tail: its base half wide on the line y = base, its tip at (x, tip).
std::vector<PaintPoint> tail(float x, float base, float tip, float half) {
  return {{x - half, base}, {x + half, base}, {x, tip}};
}
}  // namespace

bool ChatArt::draw(const std::string& category, const std::string& variant, const Pen& pen,
                   const ArtContext& ctx) {
  if (category != "speech") return false;
  const bool down = variant == "down-left" || variant == "down-right";
  const bool up = variant == "up-left" || variant == "up-right";
  if (!down && !up) return false;
  const float w = ctx.w, h = ctx.h;
  const float radius = std::min(h * 0.45f, 24.0f);
  const float side = variant.ends_with("left") ? -w * 0.28f : w * 0.28f;
  // The tail leaves the bubble's bottom edge (down) or top edge (up) by 16 units.
  const float out = down ? -1.0f : 1.0f;
  const float edge = out * h / 2;
  Shapes::shadow(pen, w, h, radius, 3);
  pen.polygon(tail(side, edge - out * 4, edge + out * 18, 13), kBorder);
  pen.roundRect(0, 0, w, h, radius, kBorder);
  pen.roundRect(0, 0, w - 4, h - 4, radius - 2, Palette::kWhite);
  pen.polygon(tail(side, edge - out * 4, edge + out * 15, 10), Palette::kWhite);
  return true;
}

}  // namespace frontend
