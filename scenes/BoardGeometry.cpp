#include "scenes/BoardGeometry.h"

namespace {
// Red's quarter of the ring, in squares from the board's centre, from its start cell "1": up the
// left lane of the bottom arm, out along the lower lane of the left arm, then round its end.
constexpr int kQuarter = 13;
constexpr int kUpBottomArm = 5;
constexpr int kAlongLeftArm = 6;
// How far each base spot lies from its base's centre, in squares.
constexpr float kSpotOffset = 0.85f;
}  // namespace

int BoardGeometry::QuarterOf(int colour) {
  return (4 - colour) % 4;
}

BoardGeometry::Square BoardGeometry::Turn(Square s, int quarters) {
  for (int i = 0; i < quarters; ++i) s = Square{s.y, -s.x};
  return s;
}

eng::Vec3 BoardGeometry::ToLocal(Square s) {
  return eng::Vec3{s.x * kSquare, s.y * kSquare, 0};
}

eng::Vec3 BoardGeometry::CellPosition(int n) {
  if (n > kRingCells) {
    int colour = (n - kRingCells - 1) / kHomeColumn;
    int step = (n - kRingCells - 1) % kHomeColumn;
    return ToLocal(Turn(Square{0, static_cast<float>(step - 6)}, QuarterOf(colour)));
  }
  int quarter = (n - 1) / kQuarter;
  int k = (n - 1) % kQuarter;
  Square s;
  if (k < kUpBottomArm) {
    s = Square{-1, static_cast<float>(k - 6)};
  } else if (k < kUpBottomArm + kAlongLeftArm) {
    s = Square{static_cast<float>(-2 - (k - kUpBottomArm)), -1};
  } else {
    s = Square{-7, static_cast<float>(k - kUpBottomArm - kAlongLeftArm)};
  }
  return ToLocal(Turn(s, quarter));
}

int BoardGeometry::StartCell(int colour) {
  return 1 + kQuarter * QuarterOf(colour);
}

int BoardGeometry::HomeColumnFirst(int colour) {
  return kRingCells + 1 + kHomeColumn * colour;
}

int BoardGeometry::FinalCell(int colour) {
  return HomeColumnFirst(colour) + kHomeColumn - 1;
}

bool BoardGeometry::IsFinalCell(int n) {
  int colour = HomeColourOf(n);
  return colour >= 0 && FinalCell(colour) == n;
}

int BoardGeometry::HomeColourOf(int n) {
  return n > kRingCells && n <= kCells ? (n - kRingCells - 1) / kHomeColumn : -1;
}

int BoardGeometry::StartColourOf(int n) {
  for (int colour = 0; colour < 4; ++colour)
    if (StartCell(colour) == n) return colour;
  return -1;
}

bool BoardGeometry::IsSafe(int n) {
  if (n < 1 || n > kRingCells) return false;
  int k = (n - 1) % kQuarter;
  return k == 0 || k == 8;
}

eng::Vec3 BoardGeometry::BaseCentre(int colour) {
  return ToLocal(Turn(Square{-4.5f, -4.5f}, QuarterOf(colour)));
}

eng::Vec3 BoardGeometry::BaseSpot(int colour, int k) {
  Square offset{k % 2 == 0 ? -kSpotOffset : kSpotOffset, k < 2 ? kSpotOffset : -kSpotOffset};
  return BaseCentre(colour) + ToLocal(offset);
}
