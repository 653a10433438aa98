/*
 * Paints the controls from simple pen shapes. A key's category and variant select one painter,
 * "button" keys go through a second choice of their own, and an unknown key returns false so that
 * the caller can try elsewhere. Shapes are laid from back to front, so the order of the calls
 * decides what covers what. The y axis points up, and moving art takes its phase from the time
 * passed in, so nothing is remembered between calls.
 */
#include "frontend/ButtonArt.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "frontend/Palette.h"
#include "frontend/PieceArt.h"
#include "frontend/Shapes.h"

namespace frontend {

namespace {
constexpr eng::Color kGreen{52, 168, 86, 255};
constexpr eng::Color kRed{214, 64, 60, 255};
constexpr eng::Color kViolet{96, 84, 206, 255};
constexpr eng::Color kSlate{92, 104, 140, 255};
constexpr eng::Color kOrange{240, 140, 30, 255};

// The keys also decide which button variants are drawn as pills; a variant missing here must be
// handled as an icon in button() or it is refused. The map is built once, on first use.
const std::map<std::string, eng::Color>& pillColours() {
  static const std::map<std::string, eng::Color> colours{
      {"green", kGreen},          {"yes", kGreen},   {"start", kGreen},
      {"stay", kGreen},           {"red", kRed},     {"no", kRed},
      {"leave-yes", kRed},        {"menu", kViolet}, {"count", kSlate},
      {"countSelected", kOrange}, {"type", kSlate},  {"again", kGreen},
      {"waiting", kSlate}};
  return colours;
}

// Maps the sine from -1..1 to 0..1. The speed is in radians per second, so a speed of 5 repeats
// about every 1.26 s (2π / 5).
float pulse(double time, double speed) {
  return 0.5f + 0.5f * static_cast<float>(std::sin(time * speed));
}
}  // namespace

bool ButtonArt::draw(const std::string& category, const std::string& variant, const Pen& pen,
                     const ArtContext& ctx) {
  // Round icons are sized by the shorter side, so they fit a rectangle that is not square.
  const float d = std::min(ctx.w, ctx.h);
  if (category == "button") return button(variant, pen, ctx);
  if (category == "icon" && (variant == "sound-off" || variant == "soundoff")) {
    soundOff(pen, d);
  } else if (category == "chat" && variant == "open") {
    iconButton(pen, d);
    Shapes::speech(pen, d * 0.6f, Palette::kWhite);
  } else if (category == "prompt" && variant == "roll") {
    rollPrompt(pen, ctx);
  } else if (category == "prompt" && variant == "arrow") {
    arrowPrompt(pen, ctx);
  } else if ((category == "swatch" || category == "swatchSelected") && Palette::indexOf(variant) >= 0) {
    swatch(pen, Palette::indexOf(variant), category == "swatchSelected", ctx.w, ctx.h);
  } else if (category == "game" && variant == "Ludo") {
    ludoCard(pen, ctx.w, ctx.h);
  } else if (category == "game" && variant == "Snake") {
    snakeCard(pen, ctx.w, ctx.h);
  } else if (category == "game" && variant == "highlight") {
    highlight(pen, ctx.w, ctx.h, ctx.time);
  } else {
    return false;
  }
  return true;
}

bool ButtonArt::button(const std::string& variant, const Pen& pen, const ArtContext& ctx) {
  const float d = std::min(ctx.w, ctx.h);
  auto it = pillColours().find(variant);
  if (it != pillColours().end()) {
    // Only "type" lets the image's tint replace its table colour, and only when that tint is not
    // plain.
    eng::Color c = variant == "type" && !Palette::isPlain(ctx.tint) ? ctx.tint : it->second;
    // Painted before the pill, so 5 units of white show on each side as a border.
    if (variant == "countSelected") pen.roundRect(0, 0, ctx.w + 10, ctx.h + 10, 30, Palette::kWhite);
    pill(pen, ctx.w, ctx.h, c);
  } else if (variant == "leave") {
    iconButton(pen, d);
    leaveIcon(pen, d);
  } else if (variant == "sound") {
    iconButton(pen, d);
    Shapes::speaker(pen.at(-d * 0.04f, 0), d * 0.62f, Palette::kWhite);
  } else if (variant == "vibrate") {
    iconButton(pen, d);
    vibrateIcon(pen, d);
  } else if (variant == "console") {
    iconButton(pen, d);
    pen.text(">_", 0, 0, ctx.w, ctx.h, d * 0.45f, {140, 255, 160, 255}, eng::TextAlign::Centre, true);
  } else if (variant == "chat") {
    iconButton(pen, d);
    Shapes::speech(pen, d * 0.6f, Palette::kWhite);
  } else {
    return false;
  }
  return true;
}

void ButtonArt::pill(const Pen& pen, float w, float h, eng::Color c) {
  // Low pills get fully round ends and tall ones stop at 26: a height of 40 gives 20, a height of
  // 80 gives 26.
  const float radius = std::min(h / 2, 26.0f);
  Shapes::shadow(pen, w, h, radius, 4);
  // The dark layer sits lower than the face, which leaves a lip at the bottom. For a height of 60
  // the dark layer spans -32 to 28 and the face -26 to 30, so 6 units of the lip show.
  pen.roundRect(0, -2, w, h, radius, Palette::mix(c, {0, 0, 0, 255}, 0.35f));
  pen.roundRect(0, 2, w, h - 4, radius, c);
  // The highlight is shortened by the radius at both ends, which keeps it off the rounded corners.
  pen.roundRect(0, h * 0.3f, w - radius * 2, h * 0.1f, h * 0.05f, Palette::alpha(Palette::kWhite, 34));
}

void ButtonArt::iconButton(const Pen& pen, float d) {
  // Shadow, pale rim, then dark disc; the rim shows as the 0.06 d between the last two radii.
  pen.circle(0, -d * 0.04f, d * 0.5f, {0, 0, 0, 70});
  pen.circle(0, 0, d * 0.5f, {255, 255, 255, 70});
  pen.circle(0, 0, d * 0.44f, {24, 28, 44, 190});
}

void ButtonArt::leaveIcon(const Pen& pen, float d) {
  const eng::Color white = Palette::kWhite;
  Shapes::arrow(pen, d * 0.2f, 0, -d * 0.24f, 0, d * 0.08f, white);
  // These three strokes form a doorway open to the left, with the arrow passing through the
  // opening.
  pen.line(d * 0.08f, d * 0.2f, d * 0.2f, d * 0.2f, d * 0.06f, white);
  pen.line(d * 0.2f, d * 0.2f, d * 0.2f, -d * 0.2f, d * 0.06f, white);
  pen.line(d * 0.2f, -d * 0.2f, d * 0.08f, -d * 0.2f, d * 0.06f, white);
}

void ButtonArt::vibrateIcon(const Pen& pen, float d) {
  const eng::Color white = Palette::kWhite;
  // A phone with its shaking marks on either side.
  pen.roundRect(0, 0, d * 0.26f, d * 0.44f, d * 0.05f, white);
  // The phone's screen repeats the button disc's colour, but opaque, since it lies on white.
  pen.roundRect(0, d * 0.02f, d * 0.17f, d * 0.3f, d * 0.02f, {24, 28, 44, 255});
  for (const float side : {-1.0f, 1.0f}) {
    pen.line(side * d * 0.22f, d * 0.12f, side * d * 0.22f, -d * 0.12f, d * 0.05f, white);
    pen.line(side * d * 0.31f, d * 0.07f, side * d * 0.31f, -d * 0.07f, d * 0.05f, white);
  }
}

void ButtonArt::soundOff(const Pen& pen, float d) {
  // Draws only the stroke, without a speaker. The wider white line goes first and leaves an edge
  // of 0.025 d on each side of the red one.
  pen.line(-d * 0.3f, d * 0.3f, d * 0.3f, -d * 0.3f, d * 0.13f, Palette::kWhite);
  pen.line(-d * 0.3f, d * 0.3f, d * 0.3f, -d * 0.3f, d * 0.08f, {230, 50, 50, 255});
}

void ButtonArt::rollPrompt(const Pen& pen, const ArtContext& ctx) {
  const float glow = pulse(ctx.time, 5);
  // Only the halo behind the pill grows, by up to 10 units in width and height; the pill keeps its
  // size, so the button's edge stays still.
  pen.roundRect(0, 0, ctx.w + 10 * glow, ctx.h + 10 * glow, ctx.h / 2 + 5, Palette::alpha(kOrange, 70));
  pill(pen, ctx.w, ctx.h, kOrange);
}

void ButtonArt::arrowPrompt(const Pen& pen, const ArtContext& ctx) {
  Pen p = pen.at(0, 4 * pulse(ctx.time, 6));
  // The triangle's base lies inside the body so that no gap opens between them: at a height of 40
  // the body ends at -20, the base is at -16 and the tip at -34.
  p.polygon({{-ctx.h * 0.3f, -ctx.h * 0.4f}, {ctx.h * 0.3f, -ctx.h * 0.4f}, {0, -ctx.h * 0.85f}}, kOrange);
  p.roundRect(0, 0, ctx.w, ctx.h, ctx.h / 2, kOrange);
}

void ButtonArt::swatch(const Pen& pen, int colour, bool chosen, float w, float h) {
  const float radius = std::min(w, h) * 0.2f;
  Shapes::shadow(pen, w, h, radius, 3);
  // The gold border is 4 units wide on each side, and its radius grows by the same 4 to keep the
  // corners parallel.
  if (chosen) pen.roundRect(0, 0, w + 8, h + 8, radius + 4, Palette::kGold);
  pen.roundRect(
      0, 0, w, h, radius,
      chosen ? Palette::base(colour) : Palette::mix(Palette::base(colour), {90, 90, 100, 255}, 0.6f));
  PieceArt::ghuti(pen.at(0, h * 0.06f), colour, std::min(w, h) * 0.55f);
  if (!chosen) return;
  // A chosen swatch gets a badge at its lower right; the two strokes of the tick meet at the same
  // point.
  const float x = w * 0.34f, y = -h * 0.3f, r = std::min(w, h) * 0.15f;
  pen.circle(x, y, r, Palette::kWhite);
  pen.line(x - r * 0.5f, y, x - r * 0.1f, y - r * 0.4f, r * 0.25f, kGreen);
  pen.line(x - r * 0.1f, y - r * 0.4f, x + r * 0.55f, y + r * 0.45f, r * 0.25f, kGreen);
}

void ButtonArt::cardFrame(const Pen& pen, float w, float h, eng::Color top) {
  Shapes::card(pen, w, h, 26, Palette::kWhite);
  // The picture area and the caption band must not overlap: for a height of 200 they span -50 to
  // 82 and -97 to -63. Both game cards centre their boards on the same h * 0.08.
  pen.roundRect(0, h * 0.08f, w - 24, h * 0.66f, 18, top);
  pen.roundRect(0, -h * 0.4f, w - 24, h * 0.17f, 14, kViolet);
}

void ButtonArt::ludoCard(const Pen& pen, float w, float h) {
  cardFrame(pen, w, h, {245, 242, 235, 255});
  // The corner yards leave room for the arms of the cross: with s = 260, q is 100 and the arms are
  // 60 wide, so m below is 30.
  const float s = std::min(w, h) * 0.56f, q = s / 2.6f;
  Pen board = pen.at(0, h * 0.08f);
  board.rect(0, 0, s, s, Palette::kWhite);
  // Yards run anticlockwise from the lower left, in the order of the colour indices; the centre
  // triangles below start at the bottom and follow the same order.
  const float cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
  for (int c = 0; c < 4; ++c) {
    board.rect(cx[c] * (s / 2 - q / 2), cy[c] * (s / 2 - q / 2), q, q, Palette::base(c));
    PieceArt::ghuti(board.at(cx[c] * (s / 2 - q / 2), cy[c] * (s / 2 - q / 2)), c, q * 0.55f);
  }
  const float m = (s - 2 * q) / 2;
  board.polygon({{-m, -m}, {m, -m}, {0, 0}}, Palette::base(0));
  board.polygon({{m, -m}, {m, m}, {0, 0}}, Palette::base(1));
  board.polygon({{m, m}, {-m, m}, {0, 0}}, Palette::base(2));
  board.polygon({{-m, m}, {-m, -m}, {0, 0}}, Palette::base(3));
}

void ButtonArt::snakeCard(const Pen& pen, float w, float h) {
  cardFrame(pen, w, h, {245, 242, 235, 255});
  const int n = 5;
  const float s = std::min(w, h) * 0.56f, cell = s / n;
  Pen board = pen.at(0, h * 0.08f);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      board.rect(-s / 2 + cell * (c + 0.5f), -s / 2 + cell * (r + 0.5f), cell, cell,
                 (r + c) % 2 ? eng::Color{178, 222, 206, 255} : eng::Color{255, 248, 228, 255});
  board.line(-s * 0.3f, -s * 0.35f, s * 0.05f, s * 0.3f, 5, {150, 96, 48, 255});
  board.line(-s * 0.18f, -s * 0.4f, s * 0.17f, s * 0.25f, 5, {150, 96, 48, 255});
  // The four rungs join equal fractions of both rails. The factors 0.35 and 0.65 are the rails'
  // run and rise, so moving a rail means changing them too.
  for (int i = 1; i < 5; ++i) {
    float t = i / 5.0f;
    board.line(-s * 0.3f + s * 0.35f * t, -s * 0.35f + s * 0.65f * t, -s * 0.18f + s * 0.35f * t,
               -s * 0.4f + s * 0.65f * t, 3, {196, 140, 80, 255});
  }
  // The body narrows from radius 7 at the head to 3 at the tail while the sine sways it sideways.
  // The head is painted last, over the first circle.
  for (int i = 0; i <= 20; ++i) {
    float t = i / 20.0f;
    board.circle(s * 0.32f - s * 0.25f * t + 8 * std::sin(t * 9), s * 0.35f - s * 0.7f * t, 7 - 4 * t,
                 i % 2 ? eng::Color{74, 160, 60, 255} : eng::Color{240, 214, 70, 255});
  }
  board.circle(s * 0.32f, s * 0.35f, 9, {74, 160, 60, 255});
}

void ButtonArt::highlight(const Pen& pen, float w, float h, double time) {
  const float glow = pulse(time, 4);
  // The alpha runs from 170 to 255, which is the most a uint8_t holds, so the two numbers must not
  // add up to more.
  const eng::Color edge = Palette::alpha(Palette::kGold, static_cast<uint8_t>(170 + 85 * glow));
  const float t = 8;
  // Each bar stops t short of the corners, where the circles then round off the frame.
  pen.rect(0, h / 2 - t / 2, w - 2 * t, t, edge);
  pen.rect(0, -h / 2 + t / 2, w - 2 * t, t, edge);
  pen.rect(-w / 2 + t / 2, 0, t, h - 2 * t, edge);
  pen.rect(w / 2 - t / 2, 0, t, h - 2 * t, edge);
  for (float cx : {-1.0f, 1.0f})
    for (float cy : {-1.0f, 1.0f}) pen.circle(cx * (w / 2 - t), cy * (h / 2 - t), t, edge);
  const float x = w * 0.38f, y = h * 0.38f, r = 22;
  pen.circle(x, y, r, Palette::kGold);
  pen.line(x - 10, y, x - 3, y - 8, 5, Palette::kWhite);
  pen.line(x - 3, y - 8, x + 11, y + 8, 5, Palette::kWhite);
}

}  // namespace frontend
