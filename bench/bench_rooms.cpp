// How many two-player rooms one ludo-server core holds: the server runs as its own process (one io
// thread), a load generator fills it with rooms whose master client writes the state stream at a
// fixed rate, and the relay latency to the other player is measured. Counters: p50 and p99 in ms,
// the server's CPU as a share of one core, and relayed ticks per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoadThread.h"
#include "ServerProcess.h"

namespace {

using bench::Clock;
using bench::LoadThread;
using bench::ServerProcess;

void BM_RoomsOnOneCore(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  const double hz = static_cast<double>(state.range(1));
  const int threads = 3;
  for (auto _ : state) {
    unsigned short port = bench::freePort();
    ServerProcess server(
        {LUDO_SERVER_PROGRAM, "--port", std::to_string(port), "--log-level", "warn", "--seed", "1",
         "--max-connections", "40000", "--max-rooms", "40000", "--idle-timeout", "60"},
        port);
    if (!server.running()) return state.SkipWithError("cannot start ludo-server");
    std::atomic<int> ready{0};
    std::vector<std::unique_ptr<LoadThread>> load;
    for (int t = 0; t < threads; ++t) {
      int first = rooms * t / threads, last = rooms * (t + 1) / threads;
      load.push_back(
          std::make_unique<LoadThread>(std::vector<unsigned short>{port}, first, last - first, hz, ready));
    }
    for (auto& l : load) l->start();
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (ready < rooms && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (ready < rooms) {
      for (auto& l : load) l->stop();
      state.SkipWithError(("only " + std::to_string(ready.load()) + " rooms were set up").c_str());
      return;
    }
    for (auto& l : load) l->startTicks();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double cpuBefore = server.cpuSeconds();
    for (auto& l : load) l->measure(true);
    const double seconds = 4;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    for (auto& l : load) l->measure(false);
    double cpu = (server.cpuSeconds() - cpuBefore) / seconds;
    state.counters["server_MiB"] = server.residentMiB();
    for (auto& l : load) l->stop();

    std::vector<double> all;
    int64_t skipped = 0;
    for (auto& l : load) {
      all.insert(all.end(), l->latencies().begin(), l->latencies().end());
      skipped += l->skipped();
    }
    std::sort(all.begin(), all.end());
    auto at = [&](double q) { return all.empty() ? 0.0 : all[static_cast<size_t>(q * (all.size() - 1))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["server_cpu"] = cpu;
    state.counters["relayed/s"] = static_cast<double>(all.size()) / seconds;
    state.counters["skipped"] = static_cast<double>(skipped);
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
