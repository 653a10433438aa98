#pragma once

#include "platform/Vec3.h"

// Where everything sits on the 15 x 15 Ludo board, and which cell is which. Positions are local to
// the board's centre, one grid square being kSquare units. The bases lie in the corners (Red
// bottom-left, Green top-left, Yellow top-right, Blue bottom-right); the ring "1".."52" runs
// clockwise from Red's start cell, each colour owning a quarter of 13 cells that is the previous
// colour's quarter turned a quarter turn clockwise. Colours are given by their colour index.
class BoardGeometry {
 public:
  static constexpr float kSquare = 46;
  static constexpr int kRingCells = 52;
  static constexpr int kCells = 76;
  static constexpr int kHomeColumn = 6;
  // The board's centre in the reference frame: midway between the dice seats of the four colours.
  static constexpr eng::Vec3 kCentre{0, 13, 0};

  // Local position of cell n (1..76).
  static eng::Vec3 CellPosition(int n);
  // The colour's start cell: "1" Red, "40" Blue, "27" Yellow, "14" Green.
  static int StartCell(int colour);
  // The first cell of the colour's home column.
  static int HomeColumnFirst(int colour);
  // The colour's final cell (the last of its home column).
  static int FinalCell(int colour);
  // True for the four final cells, where a ghuti has finished.
  static bool IsFinalCell(int n);
  // The colour whose home column holds cell n, or -1 for a ring cell.
  static int HomeColourOf(int n);
  // The colour whose start cell n is, or -1.
  static int StartColourOf(int n);
  // True for the start cells and the four star cells, where nobody is captured.
  static bool IsSafe(int n);
  // Local position of the centre of the colour's base.
  static eng::Vec3 BaseCentre(int colour);
  // Side of a base square.
  static float BaseSide() { return 6 * kSquare; }
  // Local position of the colour's base spot k (0..3).
  static eng::Vec3 BaseSpot(int colour, int k);

 private:
  struct Square {
    float x, y;
  };
  static int QuarterOf(int colour);
  static Square Turn(Square s, int quarters);
  static eng::Vec3 ToLocal(Square s);
};
