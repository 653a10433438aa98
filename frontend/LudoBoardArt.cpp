/*
 * Paints the pieces of a Ludo board as stacks of simple shapes, each laid over the one before, so
 * the order of the pen calls makes the picture. draw() picks a painter from the category and
 * variant and answers false for names it does not know. Sizes are mostly fractions of the object's
 * shorter side, so the art scales with the object, while thin edges are fixed in units. No state
 * is kept between calls.
 */
#include "frontend/LudoBoardArt.h"

#include <algorithm>
#include <cmath>

#include "frontend/Palette.h"
#include "frontend/Shapes.h"

namespace frontend {

namespace {
constexpr eng::Color kGridLine{170, 170, 178, 255};
constexpr eng::Color kStarGrey{186, 186, 196, 255};
constexpr eng::Color kFrame{92, 60, 40, 255};

// Searching back from position 0 matches the prefix at the start alone: "start-Blue" leaves "Blue"
// and gives 1. An unknown colour name gives -1 just as a missing prefix does.
int colourAfter(const std::string& variant, const std::string& prefix) {
  return variant.rfind(prefix, 0) == 0 ? Palette::indexOf(variant.substr(prefix.size())) : -1;
}
}  // namespace

bool LudoBoardArt::draw(const std::string& category, const std::string& variant, const Pen& pen,
                        const ArtContext& ctx) {
  // The shorter side keeps the square pieces square in an oblong object; the backdrop takes the
  // full width and height instead.
  const float side = std::min(ctx.w, ctx.h);
  if (category == "cell") return cell(variant, pen, side);
  if (category == "board" && variant == "ludo") {
    frame(pen, side);
  } else if (category == "board" && variant == "centre") {
    centre(pen, side);
  } else if (category == "board" && variant == "background") {
    backdrop(pen, ctx);
  } else if (category == "base" && Palette::indexOf(variant) >= 0) {
    base(pen, Palette::indexOf(variant), side);
  } else if (category == "base" && variant == "inner") {
    yard(pen, side);
  } else if (category == "base" && variant == "spot") {
    spot(pen, side, ctx.tint);
  } else {
    return false;
  }
  return true;
}

bool LudoBoardArt::cell(const std::string& variant, const Pen& pen, float side) {
  const int start = colourAfter(variant, "start-");
  const int home = colourAfter(variant, "home-");
  // Unknown variants are turned down before anything is painted, so a false answer leaves the
  // surface untouched.
  if (variant != "plain" && variant != "safe" && start < 0 && home < 0) return false;
  // The full square in the line colour shows as a 1-unit edge around the fill, which is 2 units
  // smaller.
  pen.rect(0, 0, side, side, kGridLine);
  eng::Color fill = Palette::kWhite;
  if (start >= 0) fill = Palette::base(start);
  // Home cells are slightly paler than the base: Blue (41, 112, 214) becomes (67, 129, 219).
  if (home >= 0) fill = Palette::mix(Palette::base(home), Palette::kWhite, 0.12f);
  pen.rect(0, 0, side - 2, side - 2, fill);
  if (variant == "safe") Shapes::star(pen, 0, 0, side * 0.36f, side * 0.15f, 5, kStarGrey);
  if (start >= 0) {
    // The larger dark star sits a little lower and goes first, so it shows as an outline, heavier
    // below the white one.
    Shapes::star(pen, 0, -side * 0.02f, side * 0.38f, side * 0.16f, 5, Palette::dark(start));
    Shapes::star(pen, 0, 0, side * 0.36f, side * 0.15f, 5, Palette::kWhite);
  }
  if (home >= 0) pen.circle(0, 0, side * 0.1f, Palette::alpha(Palette::kWhite, 120));
  return true;
}

// The border lies outside the given side: for 600 it is 13.2, so the outer plate is 626.4 wide,
// the lighter one 613.2, and the white field exactly 600. Neighbouring art has to leave room for
// it.
void LudoBoardArt::frame(const Pen& pen, float side) {
  const float border = side * 0.022f;
  Shapes::shadow(pen, side + 2 * border, side + 2 * border, border * 1.5f, border * 0.9f);
  pen.roundRect(0, 0, side + 2 * border, side + 2 * border, border * 1.4f, kFrame);
  pen.roundRect(0, 0, side + border, side + border, border, {140, 98, 64, 255});
  pen.rect(0, 0, side, side, Palette::kWhite);
}

void LudoBoardArt::centre(const Pen& pen, float side) {
  const float h = side / 2;
  // With y up, colours 0 to 3 take the bottom, right, top and left edges, and all four triangles
  // meet at c.
  const PaintPoint c{0, 0};
  // Each colour's triangle points into the middle from the side its home column arrives from.
  pen.polygon({{-h, -h}, {h, -h}, c}, Palette::base(0));
  pen.polygon({{h, -h}, {h, h}, c}, Palette::base(1));
  pen.polygon({{h, h}, {-h, h}, c}, Palette::base(2));
  pen.polygon({{-h, h}, {-h, -h}, c}, Palette::base(3));
  // The diagonals cover the seams between triangles, and the disc then hides where they cross.
  pen.line(-h, -h, h, h, side * 0.012f, Palette::alpha(Palette::kWhite, 200));
  pen.line(-h, h, h, -h, side * 0.012f, Palette::alpha(Palette::kWhite, 200));
  pen.circle(0, 0, side * 0.16f, Palette::kWhite);
  Shapes::star(pen, 0, 0, side * 0.13f, side * 0.055f, 5, Palette::kGold);
}

void LudoBoardArt::base(const Pen& pen, int colour, float side) {
  pen.rect(0, 0, side, side, Palette::dark(colour));
  pen.rect(0, 0, side - 3, side - 3, Palette::base(colour));
  for (int i = 0; i < 4; ++i) {
    // The parity of i picks left or right and i < 2 picks the upper pair, so the dots go upper
    // left, upper right, lower left, lower right.
    float x = (i % 2 ? 1.0f : -1.0f) * side * 0.42f, y = (i < 2 ? 1.0f : -1.0f) * side * 0.42f;
    pen.circle(x, y, side * 0.03f, Palette::alpha(Palette::kWhite, 90));
  }
}

void LudoBoardArt::yard(const Pen& pen, float side) {
  pen.roundRect(0, -side * 0.015f, side, side, side * 0.1f, Palette::kShadow);
  pen.roundRect(0, 0, side, side, side * 0.1f, Palette::kWhite);
  pen.roundRect(0, 0, side * 0.94f, side * 0.94f, side * 0.08f, {246, 244, 238, 255});
}

void LudoBoardArt::spot(const Pen& pen, float d, eng::Color tint) {
  eng::Color ring = Palette::isPlain(tint) ? Palette::kInk : tint;
  pen.circle(0, 0, d * 0.5f, Palette::mix(ring, Palette::kWhite, 0.72f));
  // The stroke is centred on its radius, so it covers 0.40 d to 0.48 d and stays within the disc
  // of 0.5 d.
  pen.ring(0, 0, d * 0.44f, d * 0.08f, ring);
}

void LudoBoardArt::backdrop(const Pen& pen, const ArtContext& ctx) {
  // A white tint stands for no choice here, so it falls back to the night colour and cannot ask
  // for a white backdrop.
  eng::Color base = Palette::isPlain(ctx.tint) ? Palette::kNight : ctx.tint;
  Shapes::verticalGradient(pen, ctx.w, ctx.h, Palette::mix(base, Palette::kWhite, 0.12f),
                           Palette::mix(base, {0, 0, 0, 255}, 0.35f));
  for (int i = 0; i < 14; ++i) {
    const float r = 30.0f + static_cast<float>(i % 4) * 18;
    // The remainders scatter the circles without random numbers, so each redraw puts them in the
    // same places. For i = 4 in 720 x 1280, 788 leaves 68 and 1324 leaves 44, giving (-292, -596)
    // with radius 30.
    PaintPoint p = Shapes::inside(std::fmod(i * 197.0f, ctx.w) - ctx.w / 2,
                                  std::fmod(i * 331.0f, ctx.h) - ctx.h / 2, r, ctx.w, ctx.h);
    pen.circle(p.x, p.y, r, Palette::alpha(Palette::kWhite, 8));
  }
}

}  // namespace frontend
