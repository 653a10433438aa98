#pragma once

#include <string>
#include <vector>

#include "platform/Vec3.h"

// The snakes-and-ladders board's geometry and its snakes and ladders: a 10 x 10 grid of cells "1"
// to "100" filling the frame's width, numbered from the bottom-left corner with the direction
// alternating per row, and the table of jumps that the board's cells carry.
class SnakesLayout {
 public:
  // One snake (from its mouth down to its tail) or one ladder (from its foot up to its top).
  struct Jump {
    int from;
    int to;
  };

  static constexpr int kRows = 10;
  static constexpr int kCells = kRows * kRows;
  static constexpr float kCellSize = 72;  // 10 cells fill the 720-unit frame width

  // Centre of cell n (1 to 100), local to the board, whose centre is the origin.
  static eng::Vec3 CellPosition(int n);
  // The ladders, foot to top.
  static const std::vector<Jump>& Ladders();
  // The snakes, mouth to tail.
  static const std::vector<Jump>& Snakes();
  // The painter's key for cell n: "cell/ladder" at a ladder's foot, "cell/snake" at a snake's mouth,
  // "cell/final" on "100", otherwise "cell/light" or "cell/dark" in a checkerboard.
  static std::string CellArt(int n);
  // The painter's key of a jump's drawing: "ladder/<from>-<to>" or "snake/<from>-<to>".
  static std::string JumpArt(const Jump& jump, bool ladder);
};
