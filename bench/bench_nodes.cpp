// ludo-server nodes sharing their rooms through one Redis, every program a process of its own: a
// redis-server on a free loopback port with persistence off and one, two or three nodes on it.
// BM_RoomsOnNodes fills the nodes with two-player rooms whose two players sit on different nodes, the
// master writing stream ticks at a fixed rate; counters: relayed ticks per second, the relay latency
// p50 and p99 in ms, each node's CPU and Redis's CPU as a share of one core, and how fast the rooms
// were made. BM_RelayAcrossNodes measures one tick at a time, master's write to the other player's
// receipt, through one node without Redis, one node with it and two nodes with it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BlockingClient.h"
#include "LoadGenerator.h"
#include "Messages.h"
#include "Percentiles.h"
#include "ServerProcess.h"

namespace {

using bench::BlockingClient;
using bench::LoadGenerator;
using bench::Messages;
using bench::Percentiles;
using bench::ServerProcess;
using Clock = std::chrono::steady_clock;

// A Redis (when asked for) and nodes on it, each on a free port; all stopped when this goes.
class Nodes {
 public:
  Nodes(int count, bool redis) {
    std::string url;
    if (redis) {
      redis_ = ServerProcess::redisServer();
      if (!redis_->running()) return;
      url = "redis://127.0.0.1:" + std::to_string(redis_->port());
    }
    for (int i = 0; i < count; ++i) {
      std::vector<std::string> extra = {"--messages-per-second", "1e6", "--message-burst", "1e6"};
      if (redis) extra.insert(extra.end(), {"--redis", url, "--node", "node" + std::to_string(i + 1)});
      nodes_.push_back(ServerProcess::ludoServer(i + 1, extra));
      if (!nodes_.back()->running()) return;
      ports_.push_back(nodes_.back()->port());
    }
  }
  // Stops the nodes first (they give up their places), then Redis.
  ~Nodes() {
    nodes_.clear();
    redis_.reset();
  }
  // True when every program started.
  bool running() const { return !nodes_.empty() && ports_.size() == nodes_.size(); }
  const std::vector<unsigned short>& ports() const { return ports_; }
  // CPU seconds of every node, one entry each.
  std::vector<double> nodeCpu() const {
    std::vector<double> out;
    for (const auto& n : nodes_) out.push_back(n->cpuSeconds());
    return out;
  }
  // CPU seconds of Redis (0 without it).
  double redisCpu() const { return redis_ ? redis_->cpuSeconds() : 0; }

 private:
  std::unique_ptr<ServerProcess> redis_;
  std::vector<std::unique_ptr<ServerProcess>> nodes_;
  std::vector<unsigned short> ports_;
};

// Args: nodes, rooms per node, ticks per second, Redis (0: a lone node without it).
void BM_RoomsOnNodes(benchmark::State& state) {
  const int nodeCount = static_cast<int>(state.range(0));
  const int rooms = nodeCount * static_cast<int>(state.range(1));
  const double hz = static_cast<double>(state.range(2));
  const bool redis = state.range(3) != 0;
  for (auto _ : state) {
    Nodes nodes(nodeCount, redis);
    if (!nodes.running()) return state.SkipWithError("cannot start redis-server or ludo-server");
    LoadGenerator load(nodes.ports(), rooms, hz);
    if (!load.setUp(std::chrono::seconds(60)))
      return state.SkipWithError(("only " + std::to_string(load.ready()) + " rooms were set up").c_str());
    const double seconds = 4;
    std::vector<double> cpuBefore, cpuAfter;
    double redisBefore = 0, redisCpu = 0;
    load.measureFor(
        seconds,
        [&] {
          cpuBefore = nodes.nodeCpu();
          redisBefore = nodes.redisCpu();
        },
        [&] {
          cpuAfter = nodes.nodeCpu();
          redisCpu = (nodes.redisCpu() - redisBefore) / seconds;
        });
    load.stop();

    Percentiles latency(load.latencies());
    double busiest = 0;
    for (size_t i = 0; i < cpuAfter.size(); ++i)
      busiest = std::max(busiest, (cpuAfter[i] - cpuBefore[i]) / seconds);
    state.counters["rooms"] = rooms;
    state.counters["made/s"] = rooms / load.setupSeconds();
    state.counters["relayed/s"] = static_cast<double>(latency.count()) / seconds;
    state.counters["p50_ms"] = latency.at(0.50);
    state.counters["p99_ms"] = latency.at(0.99);
    state.counters["node_cpu"] = busiest;
    state.counters["redis_cpu"] = redisCpu;
    state.counters["skipped"] = static_cast<double>(load.skipped());
  }
}
BENCHMARK(BM_RoomsOnNodes)
    ->ArgNames({"nodes", "rooms_per_node", "hz", "redis"})
    ->Args({1, 1000, 10, 0})
    ->Args({1, 1000, 10, 1})
    ->Args({2, 1000, 10, 1})
    ->Args({3, 1000, 10, 1})
    ->Args({3, 2000, 10, 1})
    ->Args({1, 3000, 2, 0})
    ->Args({1, 3000, 2, 1})
    ->Args({2, 3000, 2, 1})
    ->Args({3, 3000, 2, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Args: nodes (the players on different ones when two), Redis.
void BM_RelayAcrossNodes(benchmark::State& state) {
  const int nodeCount = static_cast<int>(state.range(0));
  const bool redis = state.range(1) != 0;
  const int ticks = 3000, warmUp = 200;
  for (auto _ : state) {
    Nodes nodes(nodeCount, redis);
    if (!nodes.running()) return state.SkipWithError("cannot start redis-server or ludo-server");
    boost::asio::io_context ioc;
    BlockingClient master(ioc, nodes.ports().front());
    BlockingClient other(ioc, nodes.ports().back());
    BlockingClient::meet(master, other, "R");
    std::vector<double> latencies;
    for (int n = 0; n < warmUp + ticks; ++n) {
      std::string tick = Messages::tick(n);
      auto sent = Clock::now();
      master.send(tick);
      other.readUntil("\"stream\"");
      if (n >= warmUp)
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    master.close();
    other.close();
    Percentiles latency(std::move(latencies));
    state.counters["p50_ms"] = latency.at(0.50);
    state.counters["p99_ms"] = latency.at(0.99);
  }
}
BENCHMARK(BM_RelayAcrossNodes)
    ->ArgNames({"nodes", "redis"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// One record from the master of a room of four to the three others, one at a time: the time from the
// master's write until the last of them has it. Args: nodes (player i on node i % nodes), Redis.
void BM_RelayToThreeOthers(benchmark::State& state) {
  const int nodeCount = static_cast<int>(state.range(0));
  const bool redis = state.range(1) != 0;
  const int ticks = 3000, warmUp = 200;
  for (auto _ : state) {
    Nodes nodes(nodeCount, redis);
    if (!nodes.running()) return state.SkipWithError("cannot start redis-server or ludo-server");
    boost::asio::io_context ioc;
    std::vector<std::unique_ptr<BlockingClient>> players;
    for (int i = 0; i < 4; ++i)
      players.push_back(
          std::make_unique<BlockingClient>(ioc, nodes.ports()[static_cast<size_t>(i % nodeCount)]));
    for (auto& p : players) p->send(Messages::hello());
    players[0]->send(R"({"t":"create","max":4,"name":"R4"})");
    players[0]->readUntil("\"joined\"");
    for (int i = 1; i < 4; ++i) {
      players[static_cast<size_t>(i)]->send(Messages::join("R4"));
      players[static_cast<size_t>(i)]->readUntil("\"joined\"");
    }
    std::vector<double> last;
    for (int n = 0; n < warmUp + ticks; ++n) {
      std::string tick = Messages::tick(n);
      auto sent = Clock::now();
      players[0]->send(tick);
      for (int i = 1; i < 4; ++i) players[static_cast<size_t>(i)]->readUntil("\"stream\"");
      if (n >= warmUp) last.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    for (auto& p : players) p->close();
    Percentiles all(std::move(last));
    state.counters["p50_ms"] = all.at(0.50);
    state.counters["p99_ms"] = all.at(0.99);
  }
}
BENCHMARK(BM_RelayToThreeOthers)
    ->ArgNames({"nodes", "redis"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({4, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
