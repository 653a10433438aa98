#pragma once

#include <string>

#include "frontend/ArtContext.h"
#include "frontend/Pen.h"

namespace frontend {

// The Ludo board: its frame, the four coloured bases with their yards and ghuti spots, the track
// cells (plain, star, each colour's start cell and home column) and the centre with the four
// coloured triangles where the home columns end, and the backdrop behind the board.
class LudoBoardArt {
 public:
  // Paints category/variant if it belongs to the Ludo board; false otherwise.
  static bool draw(const std::string& category, const std::string& variant, const Pen& pen,
                   const ArtContext& ctx);

 private:
  static bool cell(const std::string& variant, const Pen& pen, float side);
  static void frame(const Pen& pen, float side);
  static void centre(const Pen& pen, float side);
  static void base(const Pen& pen, int colour, float side);
  static void yard(const Pen& pen, float side);
  static void spot(const Pen& pen, float d, eng::Color tint);
  static void backdrop(const Pen& pen, const ArtContext& ctx);
};

}  // namespace frontend
