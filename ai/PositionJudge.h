#pragma once

#include <array>

#include "ai/LudoPosition.h"

// Judges a Ludo position for one colour by what decides matches: how far each ghuti has come (one
// out of its base is worth a 6 already, one in its home column is beyond reach, a finished one is
// banked), how likely each lone ghuti on an unsafe ring cell is to be captured before its colour moves
// again (rivals at each distance behind it, and rivals about to enter), and the same for the rivals,
// whose lone ghutis are this colour's chances. Higher is better for the colour judged.
class PositionJudge {
 public:
  // The judge's weights, in steps of progress.
  struct Weights {
    double out = 12;          // a ghuti out of its base, on top of its progress
    double home = 8;          // a ghuti in its home column, where nobody can capture it
    double finished = 6;      // a ghuti on its final cell, on top of the home column
    double ownRisk = 1.0;     // share of a lone ghuti's worth lost, times its chance of being captured
    double rivalRisk = 0.35;  // the same for a rival's lone ghuti (he moves before it can be taken)
    double rivals = 1.0;      // weight of the rivals' worth, shared out over the rivals in play
  };

  PositionJudge() = default;
  // A judge with its own weights.
  explicit PositionJudge(const Weights& weights) : w_(weights) {}

  // The judge's weights.
  const Weights& weights() const { return w_; }
  // The position's worth for color.
  double Score(const LudoPosition& pos, int color) const;
  // The chance that a lone ghuti of color on ring cell n is captured before color moves again.
  double CaptureChance(const LudoPosition& pos, int color, int n) const;
  // A ghuti's worth at progress p on color's path, risk left aside.
  double Worth(const LudoPosition& pos, int color, int p) const;

 private:
  Weights w_;
};
