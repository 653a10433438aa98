// How many two-player rooms one ludo-server core holds: the server runs as its own process (one io
// thread), a load generator fills it with rooms whose master client writes the state stream at a
// fixed rate, and the relay latency to the other player is measured. Counters: p50 and p99 in ms;
// the server's CPU as a share of one core (server_user_cpu: the part in its own code, the rest is
// the kernel's); relayed ticks per second, and those per second of the server's CPU (ticks a second
// one core would carry at that pace); load_cpu, the load generator's own CPU in cores (it runs on
// three threads: near 3, it is the generator that limits); preempted/s, how often a second the
// kernel took the server's core from it while it could run (on a shared machine, a server that
// falls behind for this reason is not short of speed).
//
// LUDO_SERVER_BASELINE=PROGRAM runs every case on another ludo-server build too, right after this
// one's ("/before"), so that a change is measured before and after in one run on a machine whose
// load comes and goes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LoadGenerator.h"
#include "Percentiles.h"
#include "ServerProcess.h"

namespace {

using bench::LoadGenerator;
using bench::Percentiles;
using bench::ServerProcess;

// CPU seconds this process (the load generator's threads) has used.
double ownCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_RoomsOnOneCore(benchmark::State& state, int rooms, double hz, const std::string& program) {
  for (auto _ : state) {
    auto server = ServerProcess::ludoServer(1, {}, program);
    if (!server->running()) return state.SkipWithError("cannot start ludo-server");
    LoadGenerator load({server->port()}, rooms, hz);
    if (!load.setUp(std::chrono::seconds(60)))
      return state.SkipWithError(("only " + std::to_string(load.ready()) + " rooms were set up").c_str());
    const double seconds = 4;
    double cpuBefore = 0, cpu = 0, userBefore = 0, user = 0, loadBefore = 0, loadCpu = 0, preemptedBefore = 0,
           preempted = 0;
    load.measureFor(
        seconds,
        [&] {
          cpuBefore = server->cpuSeconds();
          userBefore = server->userCpuSeconds();
          loadBefore = ownCpuSeconds();
          preemptedBefore = server->preemptions();
        },
        [&] {
          cpu = (server->cpuSeconds() - cpuBefore) / seconds;
          user = (server->userCpuSeconds() - userBefore) / seconds;
          loadCpu = (ownCpuSeconds() - loadBefore) / seconds;
          preempted = (server->preemptions() - preemptedBefore) / seconds;
          state.counters["server_MiB"] = server->residentMiB();
        });
    load.stop();

    Percentiles latency(load.latencies());
    state.counters["p50_ms"] = latency.at(0.50);
    state.counters["p99_ms"] = latency.at(0.99);
    state.counters["server_cpu"] = cpu;
    state.counters["server_user_cpu"] = user;
    state.counters["load_cpu"] = loadCpu;
    state.counters["preempted/s"] = preempted;
    state.counters["relayed/s"] = static_cast<double>(latency.count()) / seconds;
    state.counters["ticks/s/core"] = cpu > 0 ? static_cast<double>(latency.count()) / seconds / cpu : 0;
    state.counters["skipped"] = static_cast<double>(load.skipped());
  }
}
// 9,900 rooms are as many as this machine's open-file limit lets one process hold (two sockets a
// room); 4.05 ticks a second there is the tick rate of 20,048 rooms at the game's 2, and 5 that of
// 24,750.
const bool registered = [] {
  const std::vector<std::pair<int, double>> cases = {{1000, 10},   {5000, 2}, {5000, 10}, {9900, 2},
                                                     {9900, 4.05}, {9900, 5}, {9900, 10}};
  std::vector<std::pair<std::string, std::string>> servers = {{"", ""}};
  if (const char* baseline = std::getenv("LUDO_SERVER_BASELINE")) servers.emplace_back("/before", baseline);
  for (auto [rooms, hz] : cases) {
    std::ostringstream name;
    name << "/rooms:" << rooms << "/hz:" << hz;
    for (const auto& [suffix, program] : servers)
      benchmark::RegisterBenchmark(("BM_RoomsOnOneCore" + suffix + name.str()).c_str(), BM_RoomsOnOneCore,
                                   rooms, hz, program)
          ->Iterations(1)
          ->Unit(benchmark::kSecond)
          ->UseRealTime();
  }
  return true;
}();

}  // namespace
