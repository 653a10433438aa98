#include <benchmark/benchmark.h>

#include <vector>

#include "ai/HardChooser.h"
#include "ai/LudoPosition.h"
#include "platform/SeededRandom.h"
#include "sim/MatchRunner.h"
#include "sim/SimOptions.h"

// The Hard computer player's cost: one decision on positions of real four-colour play, the dearest
// decision there is, and whole four-colour matches of four Hard computers as ludo-sim plays them.
namespace {

// One decision to make: the position, the colour on turn and its roll.
struct Decision {
  LudoPosition pos;
  int color;
  int roll;
};

// Decisions with at least two different moves, met in matches of Hard players of the first colors
// colours played on positions alone (no scene), with the board's turn rules for sixes, captures and
// arrivals.
std::vector<Decision> MidMatchDecisions(size_t wanted, int colors) {
  std::vector<Decision> out;
  eng::SeededRandom dice(5);
  HardChooser hard(5);
  while (out.size() < wanted) {
    LudoPosition pos;
    for (int c = 0; c < colors; ++c) pos.SetPlaying(c, true);
    int color = 0, sixes = 0;
    for (int roll = 0; roll < 2000 && out.size() < wanted; ++roll) {
      int face = dice.range(1, 7);
      if (face == 6 && sixes >= 2) face = dice.range(1, 6);
      sixes = face == 6 ? sixes + 1 : 0;
      pos.SetSixesInRow(face == 6 ? sixes : 0);
      int movable = 0;
      for (int k = 0; k < LudoPosition::kGhutis; ++k) movable += pos.CanMove(color, k, face);
      if (movable >= 2) out.push_back({pos, color, face});
      int k = hard.Choose(pos, color, face);
      bool again = face == 6;
      if (k >= 0) again = pos.Play(color, k, face).RollsAgain(face);
      bool done = true;
      for (int g = 0; g < LudoPosition::kGhutis; ++g) done &= pos.Progress(color, g) == pos.Final(color);
      if (done) pos.SetPlaying(color, false);
      if (!again || done) {
        int playing = 0;
        for (int c = 0; c < LudoPosition::kColors; ++c) playing += pos.Playing(c);
        if (playing <= 1) break;
        do color = (color + 1) % LudoPosition::kColors;
        while (!pos.Playing(color));
      }
    }
  }
  return out;
}

// One Hard decision, in turn on each of the positions met in play; the argument is the number of
// colours (against one rival the chooser also looks at his reply).
void BM_HardDecision(benchmark::State& state) {
  const std::vector<Decision> decisions = MidMatchDecisions(2000, static_cast<int>(state.range(0)));
  HardChooser hard(1);
  size_t i = 0;
  for (auto _ : state) {
    const Decision& d = decisions[i++ % decisions.size()];
    benchmark::DoNotOptimize(hard.Choose(d.pos, d.color, d.roll));
  }
}
BENCHMARK(BM_HardDecision)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// The dearest decision: a first 6 with four ghutis spread on the ring, so every move earns another
// roll and each of the six next rolls is looked at with four moves again; against one rival (the
// argument is the number of colours) each of those moves is looked at with his six rolls and four
// replies.
void BM_HardDecisionWorst(benchmark::State& state) {
  LudoPosition pos;
  const int colors = static_cast<int>(state.range(0));
  for (int c = 0; c < colors; ++c) pos.SetPlaying(c, true);
  const int red[] = {3, 12, 20, 33}, rivals[] = {8, 17, 25, 41};
  for (int k = 0; k < LudoPosition::kGhutis; ++k) {
    pos.Set(0, k, red[k]);
    for (int c = 1; c < colors; ++c) pos.Set(c, k, (rivals[k] + 5 * c) % 50);
  }
  pos.SetSixesInRow(1);
  HardChooser hard(1);
  for (auto _ : state) benchmark::DoNotOptimize(hard.Choose(pos, 0, 6));
}
BENCHMARK(BM_HardDecisionWorst)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// Whole four-colour Ludo matches of four Hard computers through the real board scene, rules checked
// after every frame, as ludo-sim plays them with one job at --dt 0.1 (and at the game's 1/60 s).
// The time is processor time, so items per second is matches per CPU-second.
void BM_LudoFourHard(benchmark::State& state) {
  SimOptions options;
  options.colors = 4;
  options.seed = 1;
  options.dt = state.range(0) == 0 ? 0.1 : 1.0 / 60;
  options.strength.fill("hard");
  uint64_t index = 0;
  for (auto _ : state) {
    MatchResult result = MatchRunner::Play(options, index++);
    if (!result.ok()) state.SkipWithError(result.stuck ? "a match got stuck" : result.broken.c_str());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LudoFourHard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
