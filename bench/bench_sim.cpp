#include <benchmark/benchmark.h>

#include "sim/GroupMatchRunner.h"
#include "sim/MatchRunner.h"
#include "sim/OnlineMatchRunner.h"
#include "sim/SimOptions.h"

// Whole computer-only matches through the real board scenes, one after another on one core, as the
// simulator plays them with one job. Items per second is matches per second.
namespace {

SimOptions matchOptions(const std::string& game, int colors, bool checkRules) {
  SimOptions options;
  options.game = game;
  options.colors = colors;
  options.seed = 1;
  options.dt = 0.1;
  options.checkRules = checkRules;
  return options;
}

void playMatches(benchmark::State& state, const SimOptions& options) {
  uint64_t index = 0;
  long rolls = 0;
  for (auto _ : state) {
    MatchResult result = MatchRunner::Play(options, index++);
    if (!result.ok()) state.SkipWithError(result.stuck ? "a match got stuck" : result.broken.c_str());
    for (long r : result.rolls) rolls += r;
    benchmark::DoNotOptimize(result.places.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["rolls/match"] = benchmark::Counter(static_cast<double>(rolls) / static_cast<double>(index));
}

// Four-colour Ludo with the match's rules inspected after every frame, as ludo-sim does.
void BM_LudoFourColours(benchmark::State& state) {
  playMatches(state, matchOptions("ludo", 4, true));
}
BENCHMARK(BM_LudoFourColours)->Unit(benchmark::kMillisecond)->MinTime(3);

// The same matches without the rule checks: the game's own cost.
void BM_LudoFourColoursUnchecked(benchmark::State& state) {
  playMatches(state, matchOptions("ludo", 4, false));
}
BENCHMARK(BM_LudoFourColoursUnchecked)->Unit(benchmark::kMillisecond)->MinTime(3);

// Time per Ludo match with two, three and four colours (rules checked).
void BM_LudoByColours(benchmark::State& state) {
  playMatches(state, matchOptions("ludo", static_cast<int>(state.range(0)), true));
}
BENCHMARK(BM_LudoByColours)->DenseRange(2, 4)->Unit(benchmark::kMillisecond)->MinTime(3);

// Time per snakes-and-ladders match with two, three and four colours (rules checked).
void BM_SnakesByColours(benchmark::State& state) {
  playMatches(state, matchOptions("snake", static_cast<int>(state.range(0)), true));
}
BENCHMARK(BM_SnakesByColours)->DenseRange(2, 4)->Unit(benchmark::kMillisecond)->MinTime(1);

// Two-device online matches of two colours through the in-process server, both worlds stepped in
// turn on one thread as ludo-sim --online plays them, the boards compared at every move. The time
// is the process's processor time, so items per second is matches per CPU-second. The argument is
// the delivery delay in milliseconds.
void onlineMatches(benchmark::State& state, const std::string& game) {
  SimOptions options = matchOptions(game, 2, true);
  options.online = true;
  options.delay = static_cast<double>(state.range(0)) / 1000;
  uint64_t index = 0;
  long moves = 0;
  for (auto _ : state) {
    MatchResult result = OnlineMatchRunner::Play(options, index++);
    if (!result.ok()) state.SkipWithError(result.stuck ? "a match got stuck" : result.broken.c_str());
    moves += static_cast<long>(result.movesCompared);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["moves/match"] = benchmark::Counter(static_cast<double>(moves) / static_cast<double>(index));
}

void BM_OnlineLudo(benchmark::State& state) {
  onlineMatches(state, "ludo");
}
BENCHMARK(BM_OnlineLudo)
    ->Arg(0)
    ->Arg(100)
    ->Arg(200)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

void BM_OnlineSnakes(benchmark::State& state) {
  onlineMatches(state, "snake");
}
BENCHMARK(BM_OnlineSnakes)
    ->Arg(0)
    ->Arg(100)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// Online matches of four devices (or of devices and computer seats) in one named room through the
// in-process server, all worlds stepped in turn on one thread as ludo-sim --online --devices plays
// them, every board compared at every move. Items per second is matches per CPU-second. Args: the
// game (0 Ludo, 1 snakes), the devices, the computer seats.
void BM_OnlineRoomOfFour(benchmark::State& state) {
  SimOptions options = matchOptions(state.range(0) == 0 ? "ludo" : "snake", 4, true);
  options.online = true;
  options.devices = static_cast<int>(state.range(1));
  options.computers = static_cast<int>(state.range(2));
  uint64_t index = 0;
  long moves = 0;
  for (auto _ : state) {
    MatchResult result = GroupMatchRunner::Play(options, index++);
    if (!result.ok()) state.SkipWithError(result.stuck ? "a match got stuck" : result.broken.c_str());
    moves += static_cast<long>(result.movesCompared);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["moves/match"] = benchmark::Counter(static_cast<double>(moves) / static_cast<double>(index));
}
BENCHMARK(BM_OnlineRoomOfFour)
    ->ArgNames({"snakes", "devices", "computers"})
    ->Args({0, 4, 0})
    ->Args({0, 2, 2})
    ->Args({1, 4, 0})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

}  // namespace
