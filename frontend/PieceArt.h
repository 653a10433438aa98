#pragma once

#include <string>

#include "frontend/ArtContext.h"
#include "frontend/Pen.h"

namespace frontend {

// The playing pieces and the small round marks of the boards: ghutis in the four colours, each with
// its own white mark (Red a dot, Blue a ring, Yellow a cross, Green a square) so the colours can be
// told apart without colour vision, and the same marks on the crowded-cell dots; dice faces with pips;
// place medals; stack-count badges.
class PieceArt {
 public:
  // Paints category/variant if it is a piece; false otherwise.
  static bool draw(const std::string& category, const std::string& variant, const Pen& pen,
                   const ArtContext& ctx);

  // A ghuti of colour index colour, d units across.
  static void ghuti(const Pen& pen, int colour, float d);
  // A dice face showing value (1 to 6), side units wide.
  static void dice(const Pen& pen, int value, float side);

 private:
  static void colourMark(const Pen& pen, int colour, float d);
  static void medal(const Pen& pen, int place, float d);
  static void rankRibbon(const Pen& pen, float w, float h);
  static void countBadge(const Pen& pen, float d, eng::Color tint);
  static void cellMark(const Pen& pen, int colour, float d);
};

}  // namespace frontend
