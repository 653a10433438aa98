// What one relayed stream tick costs ludo-server in instructions, beside what one frame in and one
// frame out cost a plain Beast WebSocket echo, both counted by callgrind (a count repeats to within a
// few tenths of a percent from run to run, where times on a shared machine do not).
//
// Each server runs under valgrind twice: once for a short and once for a long run of ticks, each
// tick written and read before the next; the difference over the extra ticks leaves out starting,
// meeting and stopping. LUDO_SERVER_BASELINE=PROGRAM counts another ludo-server build in the same
// run (the counters "before" and "before/echo"), for a before-and-after figure. RELAY_COST_KEEP=FOLDER
// keeps the callgrind files there (for callgrind_annotate) instead of removing them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "BlockingClient.h"
#include "Messages.h"
#include "ServerProcess.h"
#include "tests/support/LoopbackPort.h"

namespace {

using bench::BlockingClient;
using bench::Messages;
using bench::ServerProcess;

constexpr int kShortRun = 400;
constexpr int kLongRun = 2400;

// A server to count: its command line before the port, and whether it relays (two players in a
// room) or echoes (one client).
struct Counted {
  std::vector<std::string> command;
  bool relays;
};

Counted ludoServer(const std::string& program) {
  return {{program, "--log-level", "error", "--seed", "1", "--messages-per-second", "1000000000",
           "--message-burst", "1000000000", "--idle-timeout", "600", "--port"},
          true};
}

Counted echoServer() {
  return {{ECHO_SERVER_PROGRAM}, false};
}

// The total instructions callgrind counted in one run of server with ticks ticks; none when it
// could not be run (no valgrind, say).
std::optional<double> instructions(const Counted& server, int ticks) {
  unsigned short port = FreeLoopbackPort();
  auto out = std::filesystem::temp_directory_path() /
             ("relay-cost-" + std::to_string(getpid()) + "-" + std::to_string(port) + ".out");
  std::vector<std::string> args = {"valgrind", "-q", "--tool=callgrind",
                                   "--callgrind-out-file=" + out.string()};
  args.insert(args.end(), server.command.begin(), server.command.end());
  args.push_back(std::to_string(port));
  {
    ServerProcess process(args, port, 60);
    if (!process.running()) return std::nullopt;
    boost::asio::io_context ioc;
    if (server.relays) {
      BlockingClient master(ioc, port);
      BlockingClient other(ioc, port);
      BlockingClient::meet(master, other, "cost");
      for (int n = 0; n < ticks; ++n) {
        master.send(Messages::tick(n));
        other.read();
      }
      master.close();
      other.close();
    } else {
      BlockingClient client(ioc, port);
      for (int n = 0; n < ticks; ++n) {
        client.send(Messages::tick(n));
        client.read();
      }
      client.close();
    }
    process.stop();
  }
  std::ifstream file(out);
  std::string line;
  std::optional<double> total;
  while (std::getline(file, line))
    if (line.rfind("summary:", 0) == 0 || (!total && line.rfind("totals:", 0) == 0))
      total = std::stod(line.substr(line.find(':') + 1));
  if (!std::filesystem::exists(out)) return std::nullopt;
  if (const char* keep = std::getenv("RELAY_COST_KEEP"))
    std::filesystem::rename(
        out, std::filesystem::path(keep) / (std::to_string(ticks) + "-" + out.filename().string()));
  else
    std::filesystem::remove(out);
  return total;
}

// Instructions per tick of server: the long run's count less the short run's, over the extra ticks.
std::optional<double> perTick(const Counted& server) {
  auto shortRun = instructions(server, kShortRun);
  auto longRun = instructions(server, kLongRun);
  if (!shortRun || !longRun) return std::nullopt;
  return (*longRun - *shortRun) / (kLongRun - kShortRun);
}

void BM_InstructionsPerTick(benchmark::State& state) {
  for (auto _ : state) {
    auto echo = perTick(echoServer());
    auto relay = perTick(ludoServer(LUDO_SERVER_PROGRAM));
    if (!echo || !relay) return state.SkipWithError("valgrind could not run the servers");
    state.counters["echo"] = *echo;
    state.counters["relay"] = *relay;
    state.counters["relay/echo"] = *relay / *echo;
    if (const char* baseline = std::getenv("LUDO_SERVER_BASELINE")) {
      auto before = perTick(ludoServer(baseline));
      if (!before) return state.SkipWithError("valgrind could not run the baseline server");
      state.counters["before"] = *before;
      state.counters["before/echo"] = *before / *echo;
    }
  }
}
BENCHMARK(BM_InstructionsPerTick)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
