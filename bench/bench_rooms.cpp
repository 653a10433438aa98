// How many two-player rooms one ludo-server core holds: the server runs as its own process (one io
// thread), a load generator fills it with rooms whose master client writes the state stream at a
// fixed rate, and the relay latency to the other player is measured. Counters: p50 and p99 in ms,
// the server's CPU as a share of one core, and relayed ticks per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "LoadGenerator.h"
#include "Percentiles.h"
#include "ServerProcess.h"

namespace {

using bench::LoadGenerator;
using bench::Percentiles;
using bench::ServerProcess;

void BM_RoomsOnOneCore(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  const double hz = static_cast<double>(state.range(1));
  for (auto _ : state) {
    auto server = ServerProcess::ludoServer(1);
    if (!server->running()) return state.SkipWithError("cannot start ludo-server");
    LoadGenerator load({server->port()}, rooms, hz);
    if (!load.setUp(std::chrono::seconds(60)))
      return state.SkipWithError(("only " + std::to_string(load.ready()) + " rooms were set up").c_str());
    const double seconds = 4;
    double cpuBefore = 0, cpu = 0;
    load.measureFor(
        seconds, [&] { cpuBefore = server->cpuSeconds(); },
        [&] {
          cpu = (server->cpuSeconds() - cpuBefore) / seconds;
          state.counters["server_MiB"] = server->residentMiB();
        });
    load.stop();

    Percentiles latency(load.latencies());
    state.counters["p50_ms"] = latency.at(0.50);
    state.counters["p99_ms"] = latency.at(0.99);
    state.counters["server_cpu"] = cpu;
    state.counters["relayed/s"] = static_cast<double>(latency.count()) / seconds;
    state.counters["skipped"] = static_cast<double>(load.skipped());
  }
}
BENCHMARK(BM_RoomsOnOneCore)
    ->ArgNames({"rooms", "hz"})
    ->Args({1000, 10})
    ->Args({5000, 2})
    ->Args({5000, 10})
    ->Args({9900, 2})
    ->Args({9900, 10})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
