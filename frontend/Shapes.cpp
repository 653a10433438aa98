/*
 * Builds shared shapes out of the pen's rectangles, circles, lines and polygons. The functions
 * keep no state and work in the pen's local units with y pointing up; card builds on shadow.
 * Colours are laid over one another in call order, so a shadow has to be drawn before the body it
 * belongs to.
 */
#include "frontend/Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frontend/Palette.h"

namespace frontend {

namespace {
constexpr float kDegree = std::numbers::pi_v<float> / 180;
constexpr int kBands = 64;
}  // namespace

void Shapes::verticalGradient(const Pen& pen, float w, float h, eng::Color top, eng::Color bottom) {
  const float band = h / kBands;
  for (int i = 0; i < kBands; ++i) {
    // Centre of band i, counted from the top: at h = 640 a band is 10 high, so the first lies at
    // 315 and the last at -315.
    float y = h / 2 - band * (i + 0.5f);
    // The extra 0.6 makes neighbours overlap so that no seam shows. Dividing by kBands - 1 makes
    // the last band exactly the bottom colour.
    pen.rect(0, y, w, band + 0.6f, Palette::mix(top, bottom, static_cast<float>(i) / (kBands - 1)));
  }
}

void Shapes::star(const Pen& pen, float x, float y, float outer, float inner, int points, eng::Color c,
                  float turn) {
  // The inner corners lie halfway between the tips. A core plus one triangle per tip keeps every
  // polygon convex.
  std::vector<PaintPoint> core;
  for (int i = 0; i < points; ++i) {
    float a = (turn + 180.0f / points + 360.0f * i / points) * kDegree;
    core.push_back({x + inner * std::cos(a), y + inner * std::sin(a)});
  }
  pen.polygon(core, c);
  for (int i = 0; i < points; ++i) {
    float a = (turn + 360.0f * i / points) * kDegree;
    PaintPoint tip{x + outer * std::cos(a), y + outer * std::sin(a)};
    // Adding points - 1 instead of subtracting 1 keeps the index from going negative for the first
    // tip.
    pen.polygon({core[(i + points - 1) % points], tip, core[i]}, c);
  }
}

void Shapes::shadow(const Pen& pen, float w, float h, float radius, float drop) {
  // Paints the largest and faintest layer first. At drop 10 they grow by 10.5, 7 and 3.5 with
  // alpha 22, 28 and 34, and the overlap softens the rim.
  for (int i = 3; i >= 1; --i) {
    float grow = i * drop * 0.35f;
    pen.roundRect(0, -drop, w + grow, h + grow, radius + grow / 2,
                  {0, 0, 0, static_cast<uint8_t>(22 + 6 * (3 - i))});
  }
}

void Shapes::card(const Pen& pen, float w, float h, float radius, eng::Color c) {
  shadow(pen, w, h, radius, std::min(w, h) * 0.03f + 3);
  pen.roundRect(0, 0, w, h, radius, Palette::mix(c, {0, 0, 0, c.a}, 0.18f));
  // Raised by 2 and 4 shorter, the body meets the top edge and leaves 4 units of the darker shade
  // at the bottom.
  pen.roundRect(0, 2, w - 2, h - 4, radius, c);
  pen.roundRect(0, h / 2 - std::min(h * 0.18f, radius), w - radius * 1.2f, 2.5f, 1.2f,
                Palette::alpha(Palette::kWhite, static_cast<uint8_t>(c.a * 0.45f)));
}

void Shapes::arrow(const Pen& pen, float x1, float y1, float x2, float y2, float width, eng::Color c) {
  float dx = x2 - x1, dy = y2 - y1;
  float len = std::sqrt(dx * dx + dy * dy);
  // Equal end points have no direction; going on would divide by zero.
  if (len <= 0) return;
  float ux = dx / len, uy = dy / len;
  // A head takes at most half the arrow: at length 20 and width 10 it is 10, not 24.
  float head = std::min(len * 0.5f, width * 2.4f);
  float bx = x2 - ux * head, by = y2 - uy * head;
  pen.line(x1, y1, bx, by, width, c);
  pen.polygon({{x2, y2},
               {bx - uy * head * 0.75f, by + ux * head * 0.75f},
               {bx + uy * head * 0.75f, by - ux * head * 0.75f}},
              c);
}

void Shapes::speaker(const Pen& pen, float s, eng::Color c) {
  pen.rect(-s * 0.28f, 0, s * 0.2f, s * 0.34f, c);
  pen.polygon(
      {{-s * 0.2f, s * 0.17f}, {s * 0.06f, s * 0.4f}, {s * 0.06f, -s * 0.4f}, {-s * 0.2f, -s * 0.17f}}, c);
  for (int k = 1; k <= 2; ++k) {
    float r = s * (0.12f + 0.13f * k);
    for (int i = -3; i < 3; ++i) {
      // Six chords of 15 degrees approximate an arc from -45 to 45 degrees.
      float a1 = i * 15 * kDegree, a2 = (i + 1) * 15 * kDegree;
      pen.line(s * 0.06f + r * std::cos(a1), r * std::sin(a1), s * 0.06f + r * std::cos(a2), r * std::sin(a2),
               s * 0.07f, c);
    }
  }
}

void Shapes::speech(const Pen& pen, float s, eng::Color c) {
  pen.roundRect(0, s * 0.08f, s * 0.9f, s * 0.62f, s * 0.22f, c);
  // The tail starts at -0.2s, just inside the balloon's lower edge at -0.23s, so no gap shows.
  pen.polygon({{-s * 0.22f, -s * 0.2f}, {-s * 0.32f, -s * 0.42f}, {-s * 0.02f, -s * 0.2f}}, c);
}

void Shapes::label(const Pen& pen, const std::string& text, float x, float y, float s, eng::Color c) {
  pen.text(text, x, y, s * 2.5f, s, s * 0.8f, c, eng::TextAlign::Centre, true);
}

PaintPoint Shapes::inside(float x, float y, float reach, float w, float h) {
  // A reach over half the rectangle gives a limit of 0, which pins the point to the centre and
  // keeps the clamp's bounds in order.
  const float rx = std::max(0.0f, w / 2 - reach), ry = std::max(0.0f, h / 2 - reach);
  return {std::clamp(x, -rx, rx), std::clamp(y, -ry, ry)};
}

}  // namespace frontend
