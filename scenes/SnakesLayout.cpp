/*
 * Turns cell numbers into board positions and drawing keys. CellPosition and CellArt share
 * gridColumn, so the painted checkerboard follows the same winding path as the positions. The jump
 * tables are built on first use and returned by reference.
 */
#include "scenes/SnakesLayout.h"

#include <algorithm>

namespace {
// The grid column (0 at the left) of cell n: even rows run left to right, odd rows back.
int gridColumn(int n) {
  // Cells count from 1, hence n - 1. Cell 15 gives row 1 and along 4, and as the row is odd its
  // column is 9 - 4 = 5.
  int row = (n - 1) / SnakesLayout::kRows;
  int along = (n - 1) % SnakesLayout::kRows;
  return row % 2 == 0 ? along : SnakesLayout::kRows - 1 - along;
}

bool startsAt(const std::vector<SnakesLayout::Jump>& jumps, int n) {
  return std::any_of(jumps.begin(), jumps.end(), [n](const SnakesLayout::Jump& j) { return j.from == n; });
}
}  // namespace

eng::Vec3 SnakesLayout::CellPosition(int n) {
  int row = (n - 1) / kRows;
  int column = gridColumn(n);
  // Half the board is 360, and the 0.5 below moves from a cell's corner to its centre: cell 1
  // lands at (-324, -324), cell 100 at (-324, 324).
  float half = kCellSize * kRows / 2;
  return {-half + kCellSize * (static_cast<float>(column) + 0.5f),
          -half + kCellSize * (static_cast<float>(row) + 0.5f), 0};
}

const std::vector<SnakesLayout::Jump>& SnakesLayout::Ladders() {
  static const std::vector<Jump> ladders{{4, 25},  {9, 31},  {20, 38}, {28, 84}, {36, 44},
                                         {40, 59}, {51, 72}, {63, 81}, {71, 91}, {80, 100}};
  return ladders;
}

const std::vector<SnakesLayout::Jump>& SnakesLayout::Snakes() {
  static const std::vector<Jump> snakes{{16, 6},  {47, 26}, {49, 11}, {56, 53}, {62, 19},
                                        {64, 60}, {87, 24}, {93, 73}, {95, 75}, {98, 78}};
  return snakes;
}

std::string SnakesLayout::CellArt(int n) {
  // Jump starts are tested first, so they win over the checkerboard colours.
  if (startsAt(Ladders(), n)) return "cell/ladder";
  if (startsAt(Snakes(), n)) return "cell/snake";
  if (n == kCells) return "cell/final";
  int row = (n - 1) / kRows;
  int column = gridColumn(n);
  return (row + column) % 2 == 0 ? "cell/light" : "cell/dark";
}

std::string SnakesLayout::JumpArt(const Jump& jump, bool ladder) {
  return std::string(ladder ? "ladder/" : "snake/") + std::to_string(jump.from) + "-" +
         std::to_string(jump.to);
}
