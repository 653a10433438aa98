/*
 * Paints a countdown dial in layers: shadow, face, coloured wedges, a smaller disc over their
 * tips, and the rim. Everything comes from the digits in the variant, so no state is kept between
 * calls.
 */
#include "frontend/ClockArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "frontend/Palette.h"

namespace frontend {

namespace {
constexpr int kFullSeconds = 30;
constexpr int kSegments = 60;  // the dial's wedges, each small enough to stay convex
constexpr int kHurrySeconds = 10;
constexpr eng::Color kFace{40, 44, 60, 235};
constexpr eng::Color kPlenty{76, 190, 110, 255};
constexpr eng::Color kHurry{226, 70, 60, 255};
}  // namespace

bool ClockArt::draw(const std::string& category, const std::string& variant, const Pen& pen,
                    const ArtContext& ctx) {
  if (category != "clock") return false;
  const float r = std::min(ctx.w, ctx.h) / 2;
  int seconds = 0;
  // Characters other than digits are skipped, and no digits means 0. Capping at each step keeps a
  // long number from overflowing: "45" becomes 4, then 30.
  for (char c : variant)
    if (c >= '0' && c <= '9') seconds = std::min(kFullSeconds, seconds * 10 + (c - '0'));
  pen.circle(0, -r * 0.06f, r, Palette::kShadow);
  pen.circle(0, 0, r, kFace);
  // The time left, clockwise from the top, as the hand of a kitchen timer runs down.
  const int lit = kSegments * seconds / kFullSeconds;
  const eng::Color fill = seconds <= kHurrySeconds ? kHurry : kPlenty;
  const float inner = r * 0.86f;
  for (int i = 0; i < lit; ++i) {
    // Angles start at the top and decrease, which runs clockwise. Each wedge is 6 degrees, two per
    // second, so 7 seconds light 14.
    const double a0 = std::numbers::pi / 2 - 2 * std::numbers::pi * i / kSegments;
    const double a1 = std::numbers::pi / 2 - 2 * std::numbers::pi * (i + 1) / kSegments;
    pen.polygon({{0, 0},
                 {static_cast<float>(inner * std::cos(a0)), static_cast<float>(inner * std::sin(a0))},
                 {static_cast<float>(inner * std::cos(a1)), static_cast<float>(inner * std::sin(a1))}},
                fill);
  }
  // Covers the middle, leaving a coloured band from 0.58 r to 0.86 r.
  pen.circle(0, 0, r * 0.58f, kFace);
  pen.ring(0, 0, r * 0.95f, r * 0.08f, Palette::kWhite);
  return true;
}

}  // namespace frontend
