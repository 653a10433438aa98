/*
 * Paints the snakes-and-ladders board: frame, cells, number plates, backdrop and the jumps between
 * cells. SnakesBoardArt::draw picks the painter from category and variant and returns false for
 * pairs it doesn't know. Ladders and snakes are drawn lying along the pen's x axis, with ctx.w as
 * their length and ctx.h as their width, so the pen's rotation decides how they lie on the board.
 * Nothing is stored or random: the varied looks are computed from the variant text or a loop
 * index, so repeated draws look alike.
 */
#include "frontend/SnakesBoardArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "frontend/Palette.h"
#include "frontend/Shapes.h"

namespace frontend {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr eng::Color kRail{150, 96, 48, 255};
constexpr eng::Color kRailEdge{92, 56, 26, 255};
constexpr eng::Color kRung{196, 140, 80, 255};

struct SnakeSkin {
  eng::Color body, band, edge;
};

constexpr std::array<SnakeSkin, 5> kSkins{{{{74, 160, 60, 255}, {240, 214, 70, 255}, {30, 80, 26, 255}},
                                           {{150, 70, 170, 255}, {250, 150, 200, 255}, {70, 26, 90, 255}},
                                           {{226, 120, 40, 255}, {110, 60, 30, 255}, {110, 50, 10, 255}},
                                           {{40, 130, 200, 255}, {140, 230, 240, 255}, {14, 60, 110, 255}},
                                           {{200, 50, 50, 255}, {40, 36, 40, 255}, {100, 16, 16, 255}}}};

// Hashes the text so that one jump keeps its skin from frame to frame: "1-2" runs through 266 and
// 8291 to 257071, and 257071 % 5 picks skin 1. The cast makes the result independent of whether
// char is signed.
size_t skinOf(const std::string& variant) {
  size_t h = 7;
  for (char ch : variant) h = h * 31 + static_cast<unsigned char>(ch);
  return h % kSkins.size();
}

// Asks for a dash with something on both sides: "17-4" passes, "-4" and "17-" don't. Whether the
// parts are numbers is not checked.
bool isJump(const std::string& variant) {
  size_t dash = variant.find('-');
  return dash != std::string::npos && dash > 0 && dash + 1 < variant.size();
}
}  // namespace

bool SnakesBoardArt::draw(const std::string& category, const std::string& variant, const Pen& pen,
                          const ArtContext& ctx) {
  // Handled ahead of the other cell variants because cell doesn't know "number" and would return
  // false.
  if (category == "cell" && variant == "number") {
    numberPlate(pen, ctx.w, ctx.h);
    return true;
  }
  if (category == "cell") return cell(variant, pen, std::min(ctx.w, ctx.h));
  if (category == "ladder" && isJump(variant)) {
    ladder(pen, ctx.w, ctx.h);
  } else if (category == "snake" && isJump(variant)) {
    snake(pen, variant, ctx.w, ctx.h);
  } else if (category == "snakes" && variant == "board") {
    frame(pen, ctx.w, ctx.h);
  } else if (category == "snakes" && variant == "background") {
    backdrop(pen, ctx.w, ctx.h);
  } else {
    return false;
  }
  return true;
}

// Returns before painting anything if the variant is unknown. The fill is 2 units smaller than the
// darker square beneath it, which leaves a border 1 unit wide on every side.
bool SnakesBoardArt::cell(const std::string& variant, const Pen& pen, float side) {
  eng::Color fill;
  if (variant == "light") {
    fill = {255, 248, 228, 255};
  } else if (variant == "dark") {
    fill = {178, 222, 206, 255};
  } else if (variant == "ladder") {
    fill = {196, 236, 160, 255};
  } else if (variant == "snake") {
    fill = {250, 192, 186, 255};
  } else if (variant == "final") {
    fill = {250, 210, 80, 255};
  } else {
    return false;
  }
  pen.rect(0, 0, side, side, Palette::mix(fill, {0, 0, 0, 255}, 0.12f));
  pen.rect(0, 0, side - 2, side - 2, fill);
  if (variant == "final")
    Shapes::star(pen, side * 0.1f, -side * 0.05f, side * 0.34f, side * 0.15f, 5, {255, 244, 190, 255});
  return true;
}

void SnakesBoardArt::numberPlate(const Pen& pen, float w, float h) {
  pen.roundRect(0, 0, w, h, h * 0.4f, {255, 252, 240, 225});
}

void SnakesBoardArt::ladder(const Pen& pen, float length, float width) {
  const float rail = width * 0.36f;
  const float half = length / 2;
  Pen shade = pen.at(3, -4);
  shade.line(-half, rail, half, rail, width * 0.2f, Palette::kShadow);
  shade.line(-half, -rail, half, -rail, width * 0.2f, Palette::kShadow);
  // Rungs come every 22 units, starting 14 from one end and stopping 6 before the other: a length
  // of 100 gives rungs at -36, -14, 8 and 30, and a length of 20 or less gives none.
  for (float x = -half + 14; x < half - 6; x += 22) {
    pen.line(x, -rail, x, rail, width * 0.2f, kRailEdge);
    pen.line(x, -rail, x, rail, width * 0.12f, kRung);
  }
  // Drawn after the rungs so that the rails cover their ends.
  for (float y : {-rail, rail}) {
    pen.line(-half, y, half, y, width * 0.22f, kRailEdge);
    pen.line(-half, y, half, y, width * 0.13f, kRail);
  }
}

void SnakesBoardArt::snake(const Pen& pen, const std::string& variant, float length, float width) {
  const SnakeSkin& skin = kSkins[skinOf(variant)];
  const float half = length / 2;
  // About one wave per 190 units, and at least one: a length of 500 gives 3. Its sway would be 45
  // but is capped at 34.
  const float waves = std::max(1.0f, std::round(length / 190));
  const float sway = std::min(length * 0.09f, 34.0f);
  const float thick = width * 0.62f;
  auto centre = [&](float t) {
    // t runs from the head at -half to the tail at +half. The second sine is zero at t = 0, which
    // holds the head on the axis, and about zero from t = 0.625 on, where the tail runs straight.
    return PaintPoint{-half + length * t,
                      sway * std::sin(2 * kPi * waves * t) * std::sin(kPi * std::min(t * 1.6f, 1.0f))};
  };
  // Tapers from the full half-thickness at the head to 28% of it at the tail.
  auto radius = [&](float t) { return thick / 2 * (1.0f - 0.72f * t); };
  // One circle per 5 units of length, and never fewer than 24 steps, so that the circles merge
  // into a body.
  const int steps = std::max(24, static_cast<int>(length / 5));
  // Shadow, outline and skin take separate passes; in a single pass the outline of one circle
  // would be painted over the skin of its neighbour. Going from tail to head leaves the thicker
  // end on top.
  for (int pass = 0; pass < 3; ++pass) {
    for (int i = steps; i >= 0; --i) {
      float t = static_cast<float>(i) / steps;
      PaintPoint p = centre(t);
      float r = radius(t);
      // Every second circle is enough for the shadow, whose translucent discs darken where they
      // overlap.
      if (pass == 0 && i % 2 == 0) pen.circle(p.x + 3, p.y - 4, r + 1.5f, {0, 0, 0, 34});
      if (pass == 1) pen.circle(p.x, p.y, r + 1.6f, skin.edge);
      if (pass == 2) {
        bool band = static_cast<int>(t * length / 16) % 2 == 0;
        pen.circle(p.x, p.y, r, band ? skin.body : skin.band);
      }
    }
  }
  PaintPoint next = centre(0.03f);
  // Direction from a point slightly down the body to the head, so the face looks away from the
  // body; for a straight start that is half a turn, towards -x.
  float heading = std::atan2(-next.y, -half - next.x);
  snakeHead(pen, -half, 0, thick * 0.62f, heading, skin.body);
}

void SnakesBoardArt::snakeHead(const Pen& pen, float x, float y, float r, float heading, eng::Color skin) {
  const float deg = heading * 180 / kPi;
  Pen head = pen.at(x, y, deg);
  // The tongue is drawn first and the snout, which ends at 1.07r, covers its root.
  head.line(r * 0.9f, 0, r * 1.6f, 0, r * 0.12f, {220, 30, 40, 255});
  head.line(r * 1.6f, 0, r * 1.85f, r * 0.2f, r * 0.1f, {220, 30, 40, 255});
  head.line(r * 1.6f, 0, r * 1.85f, -r * 0.2f, r * 0.1f, {220, 30, 40, 255});
  // Extends 1.6 past the skin, like the body's outline, so the two run into each other.
  head.circle(0, 0, r + 1.6f, Palette::mix(skin, {0, 0, 0, 255}, 0.55f));
  head.circle(0, 0, r, skin);
  head.circle(r * 0.45f, 0, r * 0.62f, skin);
  for (float side : {-1.0f, 1.0f}) {
    head.circle(r * 0.35f, side * r * 0.48f, r * 0.26f, Palette::kWhite);
    head.circle(r * 0.42f, side * r * 0.5f, r * 0.13f, {20, 20, 20, 255});
  }
}

void SnakesBoardArt::frame(const Pen& pen, float w, float h) {
  Shapes::shadow(pen, w, h, 8, 6);
  pen.rect(0, 0, w, h, {60, 100, 60, 255});
}

void SnakesBoardArt::backdrop(const Pen& pen, float w, float h) {
  Shapes::verticalGradient(pen, w, h, {44, 112, 88, 255}, {18, 52, 46, 255});
  for (int i = 0; i < 18; ++i) {
    const float length = 90.0f + static_cast<float>(i % 3) * 30;
    // fmod scatters the leaves by index without randomness, so they stay put between frames; w and
    // h must not be zero. The rounded ends keep a leaf within half its length of its centre at any
    // angle, which is the reach handed to inside.
    PaintPoint at =
        Shapes::inside(std::fmod(i * 173.0f, w) - w / 2, std::fmod(i * 389.0f, h) - h / 2, length / 2, w, h);
    Pen leaf = pen.at(at.x, at.y, static_cast<float>(i * 47));
    leaf.roundRect(0, 0, length, 34, 17, {140, 220, 150, 22});
  }
}

}  // namespace frontend
