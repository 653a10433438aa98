#include "ai/LudoPosition.h"

namespace {
// The standard board: start and turn-in cells by colour index, and the safe ring cells.
constexpr std::array<int, 4> kStart{1, 40, 27, 14};
constexpr std::array<int, 4> kTurnIn{51, 38, 25, 12};
constexpr std::array<int, 8> kSafe{1, 9, 14, 22, 27, 35, 40, 48};
}  // namespace

LudoPosition::LudoPosition() {
  for (auto& colour : progress_) colour.fill(kBase);
  for (int c = 0; c < kColors; ++c)
    SetPath(c, kStart[static_cast<size_t>(c)], kTurnIn[static_cast<size_t>(c)]);
  for (int n : kSafe) SetSafe(n, true);
}

void LudoPosition::SetPath(int color, int startCell, int turnInCell) {
  start_[static_cast<size_t>(color)] = startCell;
  lastRing_[static_cast<size_t>(color)] = (turnInCell - startCell + kRingCells) % kRingCells;
}

bool LudoPosition::CanMove(int color, int k, int roll) const {
  int p = Progress(color, k);
  if (p == kBase) return roll == 6;
  return p + roll <= Final(color);
}

LudoPosition::Outcome LudoPosition::Play(int color, int k, int roll) {
  Outcome outcome;
  int8_t& p = at(color, k);
  if (p == kBase) {
    p = 0;  // entering never captures: a rival on the start cell stays there
    return outcome;
  }
  p = static_cast<int8_t>(p + roll);
  if (p == Final(color)) outcome.finished = true;
  int n = RingCell(color, p);
  if (n == 0 || Safe(n)) return outcome;
  // The walk ends on n: a lone rival there goes back to its base; two or more stand together.
  int count = 0, rivalColor = -1, rivalK = -1;
  for (int c = 0; c < kColors; ++c) {
    if (!Playing(c)) continue;
    for (int g = 0; g < kGhutis; ++g) {
      if ((c == color && g == k) || RingCell(c, Progress(c, g)) != n) continue;
      ++count;
      rivalColor = c;
      rivalK = g;
    }
  }
  if (count == 1 && rivalColor != color) {
    at(rivalColor, rivalK) = kBase;
    outcome.captured = true;
  }
  return outcome;
}

int LudoPosition::CountOn(int n) const {
  int count = 0;
  for (int c = 0; c < kColors; ++c) {
    if (!Playing(c)) continue;
    for (int g = 0; g < kGhutis; ++g)
      if (RingCell(c, Progress(c, g)) == n) ++count;
  }
  return count;
}
