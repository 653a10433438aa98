#include "ai/PositionJudge.h"

#include <bit>

namespace {
constexpr int kReach = 12;  // a rival reaches this far in one turn: a 6, then once more
}

double PositionJudge::Worth(const LudoPosition& pos, int color, int p) const {
  if (p == LudoPosition::kBase) return 0;
  double worth = w_.out + p;
  if (p > pos.LastRing(color)) worth += w_.home;
  if (p == pos.Final(color)) worth += w_.finished;
  return worth;
}

double PositionJudge::CaptureChance(const LudoPosition& pos, int color, int n) const {
  double safe = 1;
  for (int r = 0; r < LudoPosition::kColors; ++r) {
    if (r == color || !pos.Playing(r)) continue;
    // Bit k - 1: a ghuti of r stands k cells behind n with n still on its path. One in the base
    // counts as 6 more than its start cell is behind n: a 6 brings it out, then the roll to n.
    unsigned behind = 0;
    bool inBase = false;
    for (int g = 0; g < LudoPosition::kGhutis; ++g) {
      int p = pos.Progress(r, g);
      if (p == LudoPosition::kBase) {
        inBase = true;
        continue;
      }
      int cell = pos.RingCell(r, p);
      if (cell == 0) continue;
      int k = (n - cell + LudoPosition::kRingCells) % LudoPosition::kRingCells;
      if (k >= 1 && k <= kReach && p + k <= pos.LastRing(r)) behind |= 1u << (k - 1);
    }
    if (inBase) {
      int k = pos.RingProgress(r, n);
      if (k >= 1 && k <= 6) behind |= 1u << (k + 5);
    }
    double chance = std::popcount(behind & 0x3Fu) / 6.0 + std::popcount(behind >> 6) / 36.0;
    safe *= 1 - (chance > 1 ? 1 : chance);
  }
  return 1 - safe;
}

double PositionJudge::Score(const LudoPosition& pos, int color) const {
  // Ghutis on each ring cell: a lone one off a safe cell can be captured, two or more cannot.
  std::array<uint8_t, LudoPosition::kRingCells + 1> count{};
  for (int c = 0; c < LudoPosition::kColors; ++c)
    for (int g = 0; g < LudoPosition::kGhutis; ++g)
      ++count[static_cast<size_t>(pos.RingCell(c, pos.Progress(c, g)))];
  double mine = 0, theirs = 0;
  int rivals = 0;
  for (int c = 0; c < LudoPosition::kColors; ++c) {
    if (!pos.Playing(c)) continue;
    double worth = 0;
    double risk = c == color ? w_.ownRisk : w_.rivalRisk;
    for (int g = 0; g < LudoPosition::kGhutis; ++g) {
      int p = pos.Progress(c, g);
      double v = Worth(pos, c, p);
      int n = pos.RingCell(c, p);
      if (n != 0 && count[static_cast<size_t>(n)] == 1 && !pos.Safe(n))
        v -= risk * v * CaptureChance(pos, c, n);
      worth += v;
    }
    if (c == color) {
      mine = worth;
    } else {
      theirs += worth;
      ++rivals;
    }
  }
  return rivals ? mine - w_.rivals * theirs / rivals : mine;
}
