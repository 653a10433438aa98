#pragma once

#include "frontend/Pen.h"

namespace frontend {

// Drawing pieces several kinds of art share: gradients, stars, arrows, icons and soft shadows, each
// drawn with a pen in its local units.
class Shapes {
 public:
  // A w x h rectangle shading from top to bottom in horizontal bands.
  static void verticalGradient(const Pen& pen, float w, float h, eng::Color top, eng::Color bottom);
  // A star of the given number of points around (x, y).
  static void star(const Pen& pen, float x, float y, float outer, float inner, int points, eng::Color c,
                   float turn = 90);
  // A soft shadow under a rounded rectangle of w x h, offset downward.
  static void shadow(const Pen& pen, float w, float h, float radius, float drop);
  // A raised rounded card: shadow, body in c and a lighter top edge.
  static void card(const Pen& pen, float w, float h, float radius, eng::Color c);
  // A triangle-headed arrow from (x1, y1) to (x2, y2).
  static void arrow(const Pen& pen, float x1, float y1, float x2, float y2, float width, eng::Color c);
  // A loudspeaker of height s facing right, centred at the pen's origin.
  static void speaker(const Pen& pen, float s, eng::Color c);
  // A speech balloon of height s centred at the pen's origin.
  static void speech(const Pen& pen, float s, eng::Color c);
  // A number in a heavy face, centred at (x, y) in a box s high.
  static void label(const Pen& pen, const std::string& text, float x, float y, float s, eng::Color c);
  // (x, y) moved just enough that a shape reaching reach around it stays inside the w x h rectangle
  // centred at the origin, so a backdrop's decoration never spills into the letterbox bars.
  static PaintPoint inside(float x, float y, float reach, float w, float h);
};

}  // namespace frontend
