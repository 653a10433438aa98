/*
 * Paints the interface's own pictures: panels, menu parts, chat bubbles, text fields, result rows,
 * alert boxes and the splash screen. A request enters through draw, which picks by category and
 * passes panels and menu parts on to a second choice by variant; an unknown name comes back as
 * false with nothing painted. Nothing is remembered between calls: size and tint arrive in the
 * context, and the random-looking decoration is computed from loop counters, so equal input gives
 * an equal picture. Shapes are centred on the pen's origin with y growing upward, and are laid
 * from back to front, so the order of the calls matters.
 */
#include "frontend/UiArt.h"

#include <algorithm>
#include <cmath>

#include "frontend/Palette.h"
#include "frontend/PieceArt.h"
#include "frontend/Shapes.h"

namespace frontend {

namespace {
constexpr eng::Color kCream{250, 246, 236, 255};
constexpr eng::Color kBorder{196, 192, 204, 255};

// A tint replaces the fallback whole, alpha included, so a tinted "dim" panel takes its opacity
// from the tint and not from the 170 given there.
eng::Color tintOr(eng::Color tint, eng::Color fallback) {
  return Palette::isPlain(tint) ? fallback : tint;
}
}  // namespace

bool UiArt::draw(const std::string& category, const std::string& variant, const Pen& pen,
                 const ArtContext& ctx) {
  if (category == "panel") return panel(variant, pen, ctx);
  if (category == "menu") return menu(variant, pen, ctx);
  // Either order of the two words gives the bubble, whereas category "panel" with variant "chat"
  // has already returned a plain card above.
  if ((category == "bubble" && variant == "chat") || (category == "chat" && variant == "bubble")) {
    bubble(pen, ctx.w, ctx.h);
  } else if (category == "field" && variant == "text") {
    field(pen, ctx.w, ctx.h);
  } else if (category == "row" && variant == "result") {
    Shapes::shadow(pen, ctx.w, ctx.h, 18, 3);
    pen.roundRect(0, 0, ctx.w, ctx.h, 18, kBorder);
    pen.roundRect(0, 0, ctx.w - 4, ctx.h - 4, 16, Palette::kWhite);
  } else if (category == "alert" && variant == "box") {
    alertBox(pen, ctx.w, ctx.h, ctx.tint);
  } else if (category == "splash" && variant == "background") {
    splash(pen, ctx);
  } else {
    return false;
  }
  return true;
}

bool UiArt::panel(const std::string& variant, const Pen& pen, const ArtContext& ctx) {
  // A fifth of the shorter side, capped at 28: a panel 100 high gets 20, and from 140 up the
  // corners stop growing.
  const float radius = std::min(28.0f, std::min(ctx.w, ctx.h) * 0.2f);
  if (variant == "player") {
    playerPanel(pen, ctx.w, ctx.h, tintOr(ctx.tint, Palette::kInk));
  } else if (Palette::indexOf(variant) >= 0) {
    lightPanel(pen, ctx.w, ctx.h, Palette::indexOf(variant));
  } else if (variant == "dim") {
    pen.rect(0, 0, ctx.w, ctx.h, tintOr(ctx.tint, {0, 0, 0, 170}));
  } else if (variant == "card" || variant == "warning" || variant == "chat") {
    Shapes::card(pen, ctx.w, ctx.h, radius, tintOr(ctx.tint, kCream));
  } else if (variant == "results") {
    Shapes::card(pen, ctx.w, ctx.h, radius, tintOr(ctx.tint, kCream));
    pen.roundRect(0, ctx.h / 2 - 60, ctx.w - 40, 8, 4, Palette::kGold);
  } else if (variant == "console") {
    pen.roundRect(0, 0, ctx.w, ctx.h, 16, tintOr(ctx.tint, {10, 14, 20, 225}));
  } else if (variant == "note") {
    // A dark pill that keeps a short white note readable on a panel of any colour.
    pen.roundRect(0, 0, ctx.w, ctx.h, ctx.h / 2, tintOr(ctx.tint, {0, 0, 0, 150}));
  } else {
    return false;
  }
  return true;
}

bool UiArt::menu(const std::string& variant, const Pen& pen, const ArtContext& ctx) {
  if (variant == "background") {
    menuBackdrop(pen, ctx.w, ctx.h);
  } else if (variant == "seat") {
    Shapes::card(pen, ctx.w, ctx.h, 22, tintOr(ctx.tint, kCream));
  } else if (variant == "strip") {
    pen.roundRect(0, 0, ctx.w, ctx.h, ctx.h / 2, {0, 0, 0, 26});
  } else if (variant == "colorBar") {
    // The radius is half the width, which suits an upright bar; the strip above lies flat and so
    // uses half its height.
    pen.roundRect(0, 0, ctx.w, ctx.h, ctx.w / 2, tintOr(ctx.tint, Palette::kInk));
  } else if (variant == "field") {
    field(pen, ctx.w, ctx.h);
  } else {
    return false;
  }
  return true;
}

void UiArt::playerPanel(const Pen& pen, float w, float h, eng::Color c) {
  const float radius = h * 0.5f;
  Shapes::shadow(pen, w, h, radius, 4);
  pen.roundRect(0, 0, w, h, radius, Palette::mix(c, {0, 0, 0, 255}, 0.35f));
  // Raised by 2 and 6 shorter, the face leaves 1 unit of the dark rim at the top but 5 at the
  // bottom, which makes the panel look thick.
  pen.roundRect(0, 2, w - 4, h - 6, radius, c);
  // The highlight stops 0.6 h short of each end, clear of the round caps, so the panel must be
  // wider than 1.2 h.
  pen.roundRect(0, h * 0.34f, w - h * 1.2f, h * 0.07f, h * 0.035f, Palette::alpha(Palette::kWhite, 36));
}

void UiArt::lightPanel(const Pen& pen, float w, float h, int colour) {
  const float radius = std::min(w, h) * 0.28f;
  Shapes::shadow(pen, w, h, radius, 4);
  pen.roundRect(0, 0, w, h, radius, Palette::base(colour));
  // Taking 8 off the size and 4 off the radius keeps the coloured border an even 4 wide round the
  // corners.
  pen.roundRect(0, 0, w - 8, h - 8, radius - 4, Palette::mix(Palette::light(colour), Palette::kWhite, 0.45f));
}

void UiArt::bubble(const Pen& pen, float w, float h) {
  const float radius = std::min(h * 0.45f, 24.0f);
  Shapes::shadow(pen, w, h, radius, 3);
  pen.polygon({{-w * 0.2f, -h * 0.4f}, {-w * 0.3f, -h * 0.72f}, {-w * 0.06f, -h * 0.4f}}, kBorder);
  pen.roundRect(0, 0, w, h, radius, kBorder);
  pen.roundRect(0, 0, w - 4, h - 4, radius - 2, Palette::kWhite);
  // The white tail comes last and starts inside the white face, wiping out the border where the
  // two join. With h = 100 the outer tip is at -72, 22 below the box.
  pen.polygon({{-w * 0.19f, -h * 0.38f}, {-w * 0.27f, -h * 0.64f}, {-w * 0.08f, -h * 0.38f}},
              Palette::kWhite);
}

void UiArt::field(const Pen& pen, float w, float h) {
  const float radius = std::min(h * 0.3f, 14.0f);
  pen.roundRect(0, 0, w, h, radius, kBorder);
  pen.roundRect(0, 0, w - 4, h - 4, radius - 2, Palette::kWhite);
  pen.roundRect(0, h / 2 - 5, w - 2 * radius, 3, 1.5f, {0, 0, 0, 14});
}

void UiArt::alertBox(const Pen& pen, float w, float h, eng::Color tint) {
  const eng::Color body = tintOr(tint, {40, 40, 48, 235});
  Shapes::shadow(pen, w, h, h / 2, 4);
  pen.roundRect(0, 0, w, h, h / 2, body);
  const float x = -w / 2 + h * 0.3f;
  pen.circle(x, 0, h * 0.2f, Palette::kGold);
  // The exclamation mark is drawn in the body's colour over the gold disc, so it follows the tint.
  pen.roundRect(x, h * 0.04f, h * 0.05f, h * 0.19f, h * 0.025f, body);
  pen.circle(x, -h * 0.11f, h * 0.033f, body);
}

void UiArt::splash(const Pen& pen, const ArtContext& ctx) {
  Shapes::verticalGradient(pen, ctx.w, ctx.h, {92, 56, 170, 255}, {24, 18, 64, 255});
  for (int i = 0; i < 26; ++i) {
    const float r = 6.0f + static_cast<float>(i % 5) * 5;
    // The remainders scatter the dots without a random source; at width 1080, dot 1 lands at 211 -
    // 540 = -329 before it is kept inside.
    PaintPoint p = Shapes::inside(std::fmod(i * 211.0f, ctx.w) - ctx.w / 2,
                                  std::fmod(i * 367.0f, ctx.h) - ctx.h / 2, r, ctx.w, ctx.h);
    pen.circle(p.x, p.y, r, Palette::alpha(Palette::base(i % 4), 38));
  }
  const float s = 250;
  // The emblem, dice and pieces have fixed places and sizes, unlike the gradient and dots: the
  // turned square reaches about 565 above the centre whatever the height.
  Pen emblem = pen.at(0, 390, 45);
  emblem.roundRect(0, -6, s + 16, s + 16, 34, {0, 0, 0, 60});
  emblem.roundRect(0, 0, s + 16, s + 16, 34, Palette::kWhite);
  const float h = s / 2;
  emblem.polygon({{-h, -h}, {h, -h}, {0, 0}}, Palette::base(0));
  emblem.polygon({{h, -h}, {h, h}, {0, 0}}, Palette::base(1));
  emblem.polygon({{h, h}, {-h, h}, {0, 0}}, Palette::base(2));
  emblem.polygon({{-h, h}, {-h, -h}, {0, 0}}, Palette::base(3));
  // Covers the point where the four triangles meet, and uses the unturned pen so that the star
  // stands upright.
  pen.circle(0, 390, 42, Palette::kWhite);
  Shapes::star(pen, 0, 390, 32, 13, 5, Palette::kGold);
  PieceArt::dice(pen.at(-80, -230, 14), 6, 110);
  PieceArt::dice(pen.at(80, -250, -18), 3, 110);
  for (int c = 0; c < 4; ++c) PieceArt::ghuti(pen.at(-150 + 100.0f * c, -420), c, 64);
}

void UiArt::menuBackdrop(const Pen& pen, float w, float h) {
  Shapes::verticalGradient(pen, w, h, {70, 60, 170, 255}, {26, 22, 70, 255});
  for (int i = 0; i < 22; ++i) {
    const float side = 60.0f + static_cast<float>(i % 3) * 20;
    PaintPoint at = Shapes::inside(std::fmod(i * 239.0f, w) - w / 2, std::fmod(i * 313.0f, h) - h / 2,
                                   side * 0.71f, w, h);
    Pen p = pen.at(at.x, at.y, static_cast<float>(i * 29));
    p.roundRect(0, 0, side, side, 14, Palette::alpha(Palette::kWhite, 10));
  }
}

}  // namespace frontend
