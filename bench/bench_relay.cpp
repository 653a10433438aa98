// Relay latency of ludo-server on loopback: from the master client's stream write to the other
// player's receipt, beside a plain Beast WebSocket echo measured the same way in the same run.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <boost/asio/io_context.hpp>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BlockingClient.h"
#include "EchoServer.h"
#include "Messages.h"
#include "platform/SeededRandom.h"
#include "server/RoomManager.h"
#include "tests/support/ServerThread.h"

namespace {

namespace asio = boost::asio;
using bench::BlockingClient;
using bench::Messages;

// A server whose rate limit lets one relay follow another as fast as they go.
server::ServerConfig fastServer() {
  server::ServerConfig config;
  config.limits.messagesPerSecond = 1e9;
  config.limits.messageBurst = 1e9;
  return config;
}

void BM_EchoLatency(benchmark::State& state) {
  bench::EchoServer echo;
  echo.start();
  asio::io_context ioc;
  BlockingClient client(ioc, echo.port());
  int64_t n = 0;
  for (auto _ : state) {
    client.send(Messages::tick(n++));
    benchmark::DoNotOptimize(client.read());
  }
  client.close();
}
BENCHMARK(BM_EchoLatency)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RelayLatency(benchmark::State& state) {
  ServerThread server(fastServer(), server::Logger::Level::Error);
  asio::io_context ioc;
  BlockingClient master(ioc, server.port());
  BlockingClient other(ioc, server.port());
  BlockingClient::meet(master, other, "R");
  int64_t n = 0;
  for (auto _ : state) {
    master.send(Messages::tick(n++));
    benchmark::DoNotOptimize(other.read());
  }
  master.close();
  other.close();
}
BENCHMARK(BM_RelayLatency)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

namespace {

// A connection that takes messages and drops them.
class NullPeer : public server::Peer {
 public:
  void deliver(const std::shared_ptr<const std::string>&, bool) override {}
  void close(int, const std::string&) override {}
};

// The room rules' memory once every player's resume log is full: 10,000 two-player rooms whose
// master has streamed 200 distinct ticks (more than the log keeps). Bytes per room, from the heap.
void BM_RoomMemoryWithFullResumeLogs(benchmark::State& state) {
  const int rooms = 10000;
  for (auto _ : state) {
    size_t before = mallinfo2().uordblks;
    {
      server::ServerLimits limits;
      limits.messagesPerSecond = 1e9;
      limits.messageBurst = 1e9;
      limits.maxConnections = 2 * rooms;
      limits.maxRooms = rooms;
      eng::SeededRandom random(1);
      server::Metrics metrics;
      std::ostringstream logText;
      server::Logger log(logText, server::Logger::Level::Error);
      int tokens = 0;
      server::RoomManager rules(limits, random, metrics, log, [&] { return "t" + std::to_string(++tokens); });
      std::vector<NullPeer> peers(2 * rooms);
      std::vector<uint64_t> ids(2 * rooms);
      const std::string hello = R"({"t":"hello","v":1,"app":"ludo","appVersion":"1"})";
      for (int r = 0; r < rooms; ++r) {
        for (int k = 0; k < 2; ++k) {
          ids[2 * r + k] = rules.open(peers[2 * r + k], 0);
          rules.receive(ids[2 * r + k], hello, 0);
        }
        rules.receive(ids[2 * r], R"({"t":"create","name":"r)" + std::to_string(r) + "\"}", 0);
        rules.receive(ids[2 * r + 1], R"({"t":"join","name":"r)" + std::to_string(r) + "\"}", 0);
      }
      for (int n = 0; n < 200; ++n)
        for (int r = 0; r < rooms; ++r) rules.receive(ids[2 * r], Messages::tick(n), 0);
      state.counters["bytes/room"] = static_cast<double>(mallinfo2().uordblks - before) / rooms;
    }
  }
}
BENCHMARK(BM_RoomMemoryWithFullResumeLogs)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
