#pragma once

#include <cstdint>

#include "ai/LudoPosition.h"
#include "ai/PositionJudge.h"
#include "platform/SeededRandom.h"

// The Hard computer player's choice of a ghuti: each move the roll allows is played out on a copy
// of the position; a move that earns another roll (a 6, a capture, a ghuti home) is worth the mean,
// over that next roll, of the best move then; every other move is worth the judged position, whose
// capture chances stand for the rivals' replies, or, when one rival is left in play, the mean over
// his roll of the position after his best reply. Moves whose worth ties are told apart by its own
// random stream, seeded once, so a seed gives the same choices every time.
class HardChooser {
 public:
  // A chooser whose ties are broken by the stream started from seed.
  explicit HardChooser(uint64_t seed, const PositionJudge& judge = PositionJudge());

  // The ghuti (0..3) of color to move by roll in pos, or -1 when none may move.
  int Choose(const LudoPosition& pos, int color, int roll);
  // The worth of moving ghuti k of color by roll in pos (k must be able to move).
  double MoveWorth(const LudoPosition& pos, int color, int k, int roll, int depth = 1) const;

 private:
  // The best worth color can reach with roll in pos, looking depth more rolls ahead; the judged
  // position when no ghuti can move.
  double BestWorth(const LudoPosition& pos, int color, int roll, int depth) const;
  // The worth for color of pos, color having just moved: against one rival left in play, the mean
  // over his roll of pos after the move he judges best; otherwise the judged position.
  double ReplyWorth(const LudoPosition& pos, int color) const;

  PositionJudge judge_;
  // Judges the position after the rival's reply, when color moves next: its own lone ghutis are in
  // less danger than the rival's.
  PositionJudge afterReply_;
  eng::SeededRandom random_;
};
