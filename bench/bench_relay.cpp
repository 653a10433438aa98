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

// A connection that counts the messages it is sent and drops them.
class NullPeer : public server::Peer {
 public:
  void deliver(const std::shared_ptr<const std::string>&, bool) override { ++delivered; }
  void close(int, const std::string&) override {}
  uint64_t delivered = 0;
};

// The room rules alone, on this thread, with rooms two-player rooms whose players drop everything
// sent to them.
class RulesWithRooms {
 public:
  explicit RulesWithRooms(int rooms) : peers_(2 * rooms), ids_(2 * rooms) {
    limits_.messagesPerSecond = 1e9;
    limits_.messageBurst = 1e9;
    limits_.maxConnections = 2 * rooms;
    limits_.maxRooms = rooms;
    rules_ = std::make_unique<server::RoomManager>(limits_, random_, metrics_, log_,
                                                   [this] { return "t" + std::to_string(++tokens_); });
    const std::string hello = R"({"t":"hello","v":1,"app":"ludo","appVersion":"1"})";
    for (int r = 0; r < rooms; ++r) {
      for (int k = 0; k < 2; ++k) {
        ids_[2 * r + k] = rules_->open(peers_[2 * r + k], 0);
        rules_->receive(ids_[2 * r + k], hello, 0);
      }
      rules_->receive(ids_[2 * r], R"({"t":"create","name":"r)" + std::to_string(r) + "\"}", 0);
      rules_->receive(ids_[2 * r + 1], R"({"t":"join","name":"r)" + std::to_string(r) + "\"}", 0);
    }
  }
  // Room r's master writes text on the stream.
  void tick(int r, const std::string& text) { rules_->receive(ids_[2 * r], text, 0); }
  // The messages delivered to the players so far.
  uint64_t delivered() const {
    uint64_t n = 0;
    for (const NullPeer& p : peers_) n += p.delivered;
    return n;
  }

 private:
  server::ServerLimits limits_;
  eng::SeededRandom random_{1};
  server::Metrics metrics_;
  std::ostringstream logText_;
  server::Logger log_{logText_, server::Logger::Level::Error};
  int tokens_ = 0;
  std::unique_ptr<server::RoomManager> rules_;
  std::vector<NullPeer> peers_;
  std::vector<uint64_t> ids_;
};

// The room rules' memory once every player's resume log is full: 10,000 two-player rooms whose
// master has streamed 200 distinct ticks (more than the log keeps). Bytes per room, from the heap.
void BM_RoomMemoryWithFullResumeLogs(benchmark::State& state) {
  const int rooms = 10000;
  for (auto _ : state) {
    size_t before = mallinfo2().uordblks;
    {
      RulesWithRooms rules(rooms);
      for (int n = 0; n < 200; ++n)
        for (int r = 0; r < rooms; ++r) rules.tick(r, Messages::tick(n));
      state.counters["bytes/room"] = static_cast<double>(mallinfo2().uordblks - before) / rooms;
    }
  }
}
BENCHMARK(BM_RoomMemoryWithFullResumeLogs)->Iterations(1)->Unit(benchmark::kSecond);

// How many stream ticks a second the room rules relay on one core, every room's master writing in
// turn, past the rooms this machine can hold on real sockets: the rules' share of a tick's cost
// beside bench_rooms, which has the sockets' share.
void BM_RoomRulesTicksPerSecond(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  RulesWithRooms rules(rooms);
  const std::string ticks[] = {Messages::tick(0), Messages::tick(1)};
  uint64_t before = rules.delivered();
  int round = 0;
  for (auto _ : state) {
    const std::string& text = ticks[round++ % 2];
    for (int r = 0; r < rooms; ++r) rules.tick(r, text);
  }
  uint64_t relayed = rules.delivered() - before;
  if (relayed != static_cast<uint64_t>(rooms) * state.iterations())
    state.SkipWithError("a tick was not relayed");
  state.SetItemsProcessed(static_cast<int64_t>(relayed));
}
BENCHMARK(BM_RoomRulesTicksPerSecond)->ArgName("rooms")->Arg(9900)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
