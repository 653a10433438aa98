#pragma once

#include <string>

#include "frontend/ArtContext.h"
#include "frontend/Pen.h"

namespace frontend {

// The snakes-and-ladders board: the checkered cells with the marked feet, mouths and last cell, and
// the snakes and ladders themselves. A jump's drawing lies along its object's width: a ladder's foot
// or a snake's mouth at the left end, the other cell at the right end, each exactly on a cell centre,
// so the picture agrees with where the jump leads.
class SnakesBoardArt {
 public:
  // Paints category/variant if it belongs to the snakes board; false otherwise.
  static bool draw(const std::string& category, const std::string& variant, const Pen& pen,
                   const ArtContext& ctx);

 private:
  static bool cell(const std::string& variant, const Pen& pen, float side);
  // The pale plate under a cell's number, which keeps it readable over a snake or a ladder.
  static void numberPlate(const Pen& pen, float w, float h);
  static void ladder(const Pen& pen, float length, float width);
  static void snake(const Pen& pen, const std::string& variant, float length, float width);
  static void snakeHead(const Pen& pen, float x, float y, float r, float heading, eng::Color skin);
  static void frame(const Pen& pen, float w, float h);
  static void backdrop(const Pen& pen, float w, float h);
};

}  // namespace frontend
