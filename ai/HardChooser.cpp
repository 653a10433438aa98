/*
 * Scores the candidate moves by a shallow look-ahead and picks the best. Choose calls MoveWorth
 * for each distinct move; MoveWorth plays it on a copy, then goes to ReplyWorth when the turn
 * passes, or to BestWorth when the colour rolls again, which calls back with one less depth. The
 * search is const, so only Choose changes state, by drawing from random_ on a tie.
 */
#include "ai/HardChooser.h"

#include <array>
#include <limits>
#include <utility>

namespace {
// Worths closer than this are a tie.
constexpr double kTie = 1e-9;

// The earlier ghuti of color standing where ghuti k stands, or k itself: both make the same move.
int firstAlike(const LudoPosition& pos, int color, int k) {
  for (int g = 0; g < k; ++g)
    if (pos.Progress(color, g) == pos.Progress(color, k)) return g;
  return k;
}
}  // namespace

HardChooser::HardChooser(uint64_t seed, const PositionJudge& judge) : judge_(judge), random_(seed) {
  // With the default weights, ownRisk drops from 1.0 to 0.35 here and rivalRisk rises to 1.0.
  PositionJudge::Weights turned = judge.weights();
  std::swap(turned.ownRisk, turned.rivalRisk);
  afterReply_ = PositionJudge(turned);
}

double HardChooser::MoveWorth(const LudoPosition& pos, int color, int k, int roll, int depth) const {
  LudoPosition next = pos;
  LudoPosition::Outcome outcome = next.Play(color, k, roll);
  if (!outcome.RollsAgain(roll)) return ReplyWorth(next, color);
  // Bounds the recursion: from the default depth of 1 one further roll is tried, and a move on it
  // that earns yet another is scored as it stands.
  if (depth <= 0) return judge_.Score(next, color);
  // The next roll: after a second 6 in a row a third cannot come (it is rolled again as 1 to 5).
  int sixes = roll == 6 ? pos.SixesInRow() : 0;
  int faces = sixes >= 2 ? 5 : 6;
  double sum = 0;
  for (int r = 1; r <= faces; ++r) {
    // MoveWorth reads this count back when r is 6, so it must be set before the call.
    next.SetSixesInRow(r == 6 ? sixes + 1 : 0);
    sum += BestWorth(next, color, r, depth - 1);
  }
  return sum / faces;
}

double HardChooser::ReplyWorth(const LudoPosition& pos, int color) const {
  int rival = -1, playing = 0;
  for (int c = 0; c < LudoPosition::kColors; ++c) {
    if (!pos.Playing(c)) continue;
    ++playing;
    if (c != color) rival = c;
  }
  if (playing != 2 || rival < 0) return judge_.Score(pos, color);
  double sum = 0;
  for (int r = 1; r <= 6; ++r) {
    double best = -std::numeric_limits<double>::infinity();
    double mine = afterReply_.Score(pos, color);  // when he cannot move
    for (int k = 0; k < LudoPosition::kGhutis; ++k) {
      if (!pos.CanMove(rival, k, r) || firstAlike(pos, rival, k) != k) continue;
      LudoPosition next = pos;
      next.Play(rival, k, r);
      double theirs = judge_.Score(next, rival);
      // The rival chooses by his own score, while mine keeps color's view of that same position.
      if (theirs > best) {
        best = theirs;
        mine = afterReply_.Score(next, color);
      }
    }
    sum += mine;
  }
  return sum / 6;
}

double HardChooser::BestWorth(const LudoPosition& pos, int color, int roll, int depth) const {
  double best = -std::numeric_limits<double>::infinity();
  for (int k = 0; k < LudoPosition::kGhutis; ++k) {
    if (!pos.CanMove(color, k, roll) || firstAlike(pos, color, k) != k) continue;
    double worth = MoveWorth(pos, color, k, roll, depth);
    if (worth > best) best = worth;
  }
  return best == -std::numeric_limits<double>::infinity() ? judge_.Score(pos, color) : best;
}

int HardChooser::Choose(const LudoPosition& pos, int color, int roll) {
  std::array<double, LudoPosition::kGhutis> worth{};
  std::array<bool, LudoPosition::kGhutis> movable{};
  int moves = 0, distinct = 0, only = -1;
  for (int k = 0; k < LudoPosition::kGhutis; ++k) {
    if (!pos.CanMove(color, k, roll)) continue;
    movable[static_cast<size_t>(k)] = true;
    ++moves;
    only = k;
    if (firstAlike(pos, color, k) == k) ++distinct;
  }
  if (moves <= 1) return only;
  double best = -std::numeric_limits<double>::infinity();
  for (int k = 0; k < LudoPosition::kGhutis; ++k) {
    if (!movable[static_cast<size_t>(k)]) continue;
    int alike = firstAlike(pos, color, k);
    // An alike ghuti comes earlier and is just as movable, so its worth is already known: with
    // progress 10, 30, 10, ghuti 2 copies ghuti 0. When all movable ones are alike no search is
    // needed, and equal zeros leave the pick to the draw.
    double w = alike != k      ? worth[static_cast<size_t>(alike)]
               : distinct == 1 ? 0
                               : MoveWorth(pos, color, k, roll);
    worth[static_cast<size_t>(k)] = w;
    if (w > best) best = w;
  }
  std::array<int, LudoPosition::kGhutis> tied{};
  int ties = 0;
  for (int k = 0; k < LudoPosition::kGhutis; ++k)
    if (movable[static_cast<size_t>(k)] && worth[static_cast<size_t>(k)] >= best - kTie)
      tied[static_cast<size_t>(ties++)] = k;
  return tied[static_cast<size_t>(ties == 1 ? 0 : random_.range(0, ties))];
}
