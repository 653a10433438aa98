/*
 * Paints the pictures of online play from plain shapes around the object's centre. draw picks the
 * painter by variant and hands round pictures a radius or diameter taken from the shorter side, so
 * they stay round in an oblong box. An unknown variant returns false with nothing painted.
 */
#include "frontend/OnlineArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frontend/Palette.h"
#include "frontend/Shapes.h"

namespace frontend {

namespace {
constexpr eng::Color kRowEdge{196, 192, 204, 255};
constexpr eng::Color kEmpty{214, 210, 222, 255};
constexpr eng::Color kButton{96, 84, 206, 255};
constexpr int kSpinnerDots = 10;
}  // namespace

bool OnlineArt::draw(const std::string& category, const std::string& variant, const Pen& pen,
                     const ArtContext& ctx) {
  if (category != "online") return false;
  const float d = std::min(ctx.w, ctx.h);
  if (variant == "row") {
    row(pen, ctx.w, ctx.h);
  } else if (variant == "noAvatar") {
    noAvatar(pen, d / 2);
  } else if (variant == "computer") {
    computer(pen, d / 2);
  } else if (variant == "noColor") {
    noColor(pen, ctx.w, ctx.h);
  } else if (variant == "changeColor") {
    changeColor(pen, d);
  } else if (variant == "spinner") {
    spinner(pen, d / 2);
  } else {
    return false;
  }
  return true;
}

void OnlineArt::row(const Pen& pen, float w, float h) {
  Shapes::shadow(pen, w, h, 20, 3);
  pen.roundRect(0, 0, w, h, 20, kRowEdge);
  // Four units less in each direction leave an edge 2 units wide all round, and the radius drops
  // by the same 2 to keep the corners parallel.
  pen.roundRect(0, 0, w - 4, h - 4, 18, Palette::kPaper);
}

void OnlineArt::noAvatar(const Pen& pen, float r) {
  pen.circle(0, 0, r, kEmpty);
  pen.circle(0, r * 0.22f, r * 0.3f, Palette::kWhite);
  pen.roundRect(0, -r * 0.42f, r * 1.0f, r * 0.5f, r * 0.25f, Palette::kWhite);
}

void OnlineArt::computer(const Pen& pen, float r) {
  pen.circle(0, 0, r, kButton);
  pen.roundRect(0, -r * 0.05f, r * 1.2f, r * 0.95f, r * 0.22f, Palette::kWhite);
  pen.circle(-r * 0.27f, r * 0.05f, r * 0.14f, kButton);
  pen.circle(r * 0.27f, r * 0.05f, r * 0.14f, kButton);
  pen.roundRect(0, -r * 0.3f, r * 0.6f, r * 0.1f, r * 0.05f, kButton);
  // The stalk spans 0.44r to 0.66r, starting just above the head's top at 0.425r, and the ball
  // from 0.6r upward overlaps its end.
  pen.roundRect(0, r * 0.55f, r * 0.08f, r * 0.22f, r * 0.04f, Palette::kWhite);
  pen.circle(0, r * 0.7f, r * 0.1f, Palette::kWhite);
}

void OnlineArt::noColor(const Pen& pen, float w, float h) {
  pen.roundRect(0, 0, w, h, std::min(w, h) * 0.2f, kEmpty);
  pen.text("?", 0, 0, w, h, h * 0.6f, Palette::kWhite, eng::TextAlign::Centre, true);
}

void OnlineArt::changeColor(const Pen& pen, float d) {
  pen.circle(0, -d * 0.03f, d / 2, Palette::kShadow);
  pen.circle(0, 0, d / 2, kButton);
  // Four small swatches in the colours' order, one per quarter.
  const float s = d * 0.2f, off = d * 0.13f;
  // With y up, the order runs clockwise from the top left. Centres 0.26d apart and sides of 0.2d
  // leave a gap of 0.06d.
  const float xs[4] = {-off, off, off, -off}, ys[4] = {off, off, -off, -off};
  for (int c = 0; c < 4; ++c) pen.roundRect(xs[c], ys[c], s, s, s * 0.25f, Palette::base(c));
}

void OnlineArt::spinner(const Pen& pen, float r) {
  // The ring stands still here; its object turns on game time.
  const float turn = 0;
  for (int i = 0; i < kSpinnerDots; ++i) {
    const float a = 2 * std::numbers::pi_v<float> * (static_cast<float>(i) / kSpinnerDots - turn);
    // Opacity climbs along the ring from 60 at the first dot to 255 at the last; dot 3 gets 60 +
    // 585 / 9 = 125.
    const auto fade = static_cast<uint8_t>(60 + 195 * i / (kSpinnerDots - 1));
    pen.circle(r * 0.75f * std::cos(a), r * 0.75f * std::sin(a), r * 0.13f,
               Palette::alpha(Palette::base(1), fade));
  }
}

}  // namespace frontend
