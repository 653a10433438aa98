#pragma once

#include <string>
#include <vector>

#include "frontend/Painter.h"

namespace frontend {

// A local drawing frame for the procedural art on top of a Painter: art draws in units around its
// object's centre (y up), and the pen moves, turns and scales that into the reference frame and fades
// it by an opacity. Rotated rectangles become polygons so every backend only draws what Painter has.
class Pen {
 public:
  // A pen at origin, turned by rotation degrees anticlockwise, scaled by scale, at opacity (0 to 1).
  Pen(Painter& painter, PaintPoint origin, float rotation = 0, float scale = 1, float opacity = 1);

  // Fills a rectangle centred at (x, y).
  void rect(float x, float y, float w, float h, eng::Color c) const;
  // Fills a rectangle centred at (x, y) with rounded corners.
  void roundRect(float x, float y, float w, float h, float radius, eng::Color c) const;
  // Fills a circle.
  void circle(float x, float y, float r, eng::Color c) const;
  // Draws a ring.
  void ring(float x, float y, float r, float width, eng::Color c) const;
  // Fills a convex polygon given in local points.
  void polygon(const std::vector<PaintPoint>& points, eng::Color c) const;
  // Draws a line with rounded ends.
  void line(float x1, float y1, float x2, float y2, float width, eng::Color c) const;
  // Draws text in the box centred at (x, y); text is never rotated.
  void text(const std::string& s, float x, float y, float w, float h, float size, eng::Color c,
            eng::TextAlign align = eng::TextAlign::Centre, bool bold = false) const;
  // A pen whose origin is the local point (x, y), turned by a further rotation and scaled by scale.
  Pen at(float x, float y, float rotation = 0, float scale = 1) const;
  // The same pen at a further opacity factor.
  Pen faded(float opacity) const;
  // The reference-frame point of a local point.
  PaintPoint map(float x, float y) const;
  // The painter underneath.
  Painter& painter() const { return painter_; }

 private:
  eng::Color fade(eng::Color c) const;
  bool turned() const;

  Painter& painter_;
  PaintPoint origin_;
  float rotation_;
  float scale_;
  float opacity_;
  float cos_;
  float sin_;
};

}  // namespace frontend
