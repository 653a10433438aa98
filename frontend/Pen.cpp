/*
 * Turns drawing calls in local units into Painter calls in the reference frame. Points go through
 * map(), lengths are multiplied by the scale, and colours go through fade() on the way. Rectangles
 * use the painter's own calls while the pen is upright and become polygons once it is turned. at()
 * and faded() return new pens on the same painter and leave this one unchanged, so nested parts
 * can be drawn from one parent; the painter has to outlive them all.
 */
#include "frontend/Pen.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace frontend {

namespace {
constexpr int kCornerSegments = 6;

// The outline of a rounded rectangle centred at (x, y), anticlockwise.
std::vector<PaintPoint> roundedOutline(float x, float y, float w, float h, float radius) {
  // A radius above half the shorter side would make the corner centres cross over, so it is cut to
  // that.
  radius = std::clamp(radius, 0.0f, std::min(w, h) / 2);
  const float hx = w / 2 - radius, hy = h / 2 - radius;
  // The centres go round anticlockwise from the upper right, matching the quarter turn each one
  // gets below; another order would make the outline cross itself.
  const PaintPoint centres[4] = {{x + hx, y + hy}, {x - hx, y + hy}, {x - hx, y - hy}, {x + hx, y - hy}};
  std::vector<PaintPoint> out;
  for (int corner = 0; corner < 4; ++corner) {
    for (int i = 0; i <= kCornerSegments; ++i) {
      // Each corner sweeps 90 degrees in seven points, 28 in all: corner 1 at i = 3 is at 135
      // degrees.
      float a = (corner + static_cast<float>(i) / kCornerSegments) * std::numbers::pi_v<float> / 2;
      out.push_back({centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a)});
    }
  }
  return out;
}
}  // namespace

Pen::Pen(Painter& painter, PaintPoint origin, float rotation, float scale, float opacity)
    : painter_(painter),
      origin_(origin),
      rotation_(rotation),
      scale_(scale),
      opacity_(opacity),
      cos_(std::cos(rotation * std::numbers::pi_v<float> / 180)),
      sin_(std::sin(rotation * std::numbers::pi_v<float> / 180)) {}

eng::Color Pen::fade(eng::Color c) const {
  // The clamp keeps an opacity above 1 from wrapping the byte, and the cast drops the fraction:
  // 255 at 0.5 gives 127.
  c.a = static_cast<uint8_t>(std::clamp(c.a * opacity_, 0.0f, 255.0f));
  return c;
}

bool Pen::turned() const {
  // A half turn has a sine near 0, so the sign of the cosine catches it; a full turn counts as
  // upright.
  return std::fabs(sin_) > 1e-4f || cos_ < 0;
}

// Scales, then turns, then moves. With origin (100, 50), scale 2 and 90 degrees, (10, 0) becomes
// (20, 0), then (0, 20), then (100, 70).
PaintPoint Pen::map(float x, float y) const {
  x *= scale_;
  y *= scale_;
  return {origin_.x + x * cos_ - y * sin_, origin_.y + x * sin_ + y * cos_};
}

void Pen::rect(float x, float y, float w, float h, eng::Color c) const {
  if (!turned()) {
    PaintPoint p = map(x, y);
    painter_.fillRect({p.x, p.y, w * scale_, h * scale_}, fade(c));
    return;
  }
  // The corners stay in local units, since polygon() maps and fades them itself; doing either here
  // would apply it twice.
  polygon({{x - w / 2, y - h / 2}, {x + w / 2, y - h / 2}, {x + w / 2, y + h / 2}, {x - w / 2, y + h / 2}},
          c);
}

void Pen::roundRect(float x, float y, float w, float h, float radius, eng::Color c) const {
  if (!turned()) {
    PaintPoint p = map(x, y);
    painter_.fillRoundedRect({p.x, p.y, w * scale_, h * scale_}, radius * scale_, fade(c));
    return;
  }
  polygon(roundedOutline(x, y, w, h, radius), c);
}

void Pen::circle(float x, float y, float r, eng::Color c) const {
  // A circle looks the same at any angle, so mapping its centre is enough.
  painter_.fillCircle(map(x, y), r * scale_, fade(c));
}

void Pen::ring(float x, float y, float r, float width, eng::Color c) const {
  painter_.strokeCircle(map(x, y), r * scale_, width * scale_, fade(c));
}

void Pen::polygon(const std::vector<PaintPoint>& points, eng::Color c) const {
  std::vector<PaintPoint> mapped;
  mapped.reserve(points.size());
  for (const PaintPoint& p : points) mapped.push_back(map(p.x, p.y));
  painter_.fillPolygon(mapped, fade(c));
}

void Pen::line(float x1, float y1, float x2, float y2, float width, eng::Color c) const {
  painter_.line(map(x1, y1), map(x2, y2), width * scale_, fade(c));
  // The discs of half the width round the ends, so the line reaches that far past both points.
  painter_.fillCircle(map(x1, y1), width * scale_ / 2, fade(c));
  painter_.fillCircle(map(x2, y2), width * scale_ / 2, fade(c));
}

void Pen::text(const std::string& s, float x, float y, float w, float h, float size, eng::Color c,
               eng::TextAlign align, bool bold) const {
  // Only the centre of the box follows the rotation; its width and height are just scaled.
  PaintPoint p = map(x, y);
  painter_.text(s, {p.x, p.y, w * scale_, h * scale_}, size * scale_, fade(c), align, bold);
}

Pen Pen::at(float x, float y, float rotation, float scale) const {
  // The offset is taken in this pen's frame, rotations add and scales multiply: from 90 degrees
  // and scale 2, a further 45 and 0.5 give 135 and 1.
  return Pen(painter_, map(x, y), rotation_ + rotation, scale_ * scale, opacity_);
}

Pen Pen::faded(float opacity) const {
  // Opacities multiply, so 0.5 faded by 0.4 draws at 0.2.
  return Pen(painter_, origin_, rotation_, scale_, opacity_ * opacity);
}

}  // namespace frontend
