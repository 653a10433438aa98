// ludo-server nodes sharing their rooms through one Redis, every program a process of its own: a
// redis-server on a free loopback port with persistence off and one, two or three nodes on it.
// BM_RoomsOnNodes fills the nodes with two-player rooms whose two players sit on different nodes, the
// master writing stream ticks at a fixed rate; counters: relayed ticks per second, the relay latency
// p50 and p99 in ms, each node's CPU and Redis's CPU as a share of one core, and how fast the rooms
// were made. BM_RelayAcrossNodes measures one tick at a time, master's write to the other player's
// receipt, through one node without Redis, one node with it and two nodes with it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoadThread.h"
#include "ServerProcess.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using bench::Clock;
using bench::LoadThread;
using bench::ServerProcess;

// A Redis (when asked for) and nodes on it, each on a free port; all stopped when this goes.
class Nodes {
 public:
  Nodes(int count, bool redis) {
    std::string url;
    if (redis) {
      unsigned short port = bench::freePort();
      redis_ = std::make_unique<ServerProcess>(
          std::vector<std::string>{"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1",
                                   "--save", "", "--appendonly", "no", "--logfile", "/dev/null"},
          port);
      if (!redis_->running()) return;
      url = "redis://127.0.0.1:" + std::to_string(port);
    }
    for (int i = 0; i < count; ++i) {
      unsigned short port = bench::freePort();
      std::vector<std::string> args = {LUDO_SERVER_PROGRAM, "--port", std::to_string(port), "--log-level",
                                       "warn"};
      args.insert(args.end(),
                  {"--seed", std::to_string(i + 1), "--max-connections", "40000", "--max-rooms", "40000"});
      args.insert(args.end(),
                  {"--idle-timeout", "60", "--messages-per-second", "1e6", "--message-burst", "1e6"});
      if (redis) args.insert(args.end(), {"--redis", url, "--node", "node" + std::to_string(i + 1)});
      nodes_.push_back(std::make_unique<ServerProcess>(args, port));
      if (!nodes_.back()->running()) return;
      ports_.push_back(port);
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

double percentile(std::vector<double>& values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
}

// Args: nodes, rooms per node, ticks per second, Redis (0: a lone node without it).
void BM_RoomsOnNodes(benchmark::State& state) {
  const int nodeCount = static_cast<int>(state.range(0));
  const int rooms = nodeCount * static_cast<int>(state.range(1));
  const double hz = static_cast<double>(state.range(2));
  const bool redis = state.range(3) != 0;
  const int threads = 3;
  for (auto _ : state) {
    Nodes nodes(nodeCount, redis);
    if (!nodes.running()) return state.SkipWithError("cannot start redis-server or ludo-server");
    std::atomic<int> ready{0};
    std::vector<std::unique_ptr<LoadThread>> load;
    for (int t = 0; t < threads; ++t) {
      int first = rooms * t / threads, last = rooms * (t + 1) / threads;
      load.push_back(std::make_unique<LoadThread>(nodes.ports(), first, last - first, hz, ready));
    }
    auto setupStart = Clock::now();
    for (auto& l : load) l->start();
    auto deadline = setupStart + std::chrono::seconds(60);
    while (ready < rooms && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    double setup = std::chrono::duration<double>(Clock::now() - setupStart).count();
    if (ready < rooms) {
      for (auto& l : load) l->stop();
      state.SkipWithError(("only " + std::to_string(ready.load()) + " rooms were set up").c_str());
      return;
    }
    for (auto& l : load) l->startTicks();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    auto cpuBefore = nodes.nodeCpu();
    double redisBefore = nodes.redisCpu();
    for (auto& l : load) l->measure(true);
    const double seconds = 4;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    for (auto& l : load) l->measure(false);
    auto cpuAfter = nodes.nodeCpu();
    double redisCpu = (nodes.redisCpu() - redisBefore) / seconds;
    for (auto& l : load) l->stop();

    std::vector<double> all;
    int64_t skipped = 0;
    for (auto& l : load) {
      all.insert(all.end(), l->latencies().begin(), l->latencies().end());
      skipped += l->skipped();
    }
    double busiest = 0;
    for (size_t i = 0; i < cpuAfter.size(); ++i)
      busiest = std::max(busiest, (cpuAfter[i] - cpuBefore[i]) / seconds);
    state.counters["rooms"] = rooms;
    state.counters["made/s"] = rooms / setup;
    state.counters["relayed/s"] = static_cast<double>(all.size()) / seconds;
    state.counters["p50_ms"] = percentile(all, 0.50);
    state.counters["p99_ms"] = percentile(all, 0.99);
    state.counters["node_cpu"] = busiest;
    state.counters["redis_cpu"] = redisCpu;
    state.counters["skipped"] = static_cast<double>(skipped);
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

using Socket = websocket::stream<tcp::socket>;

// A blocking WebSocket client on loopback.
std::unique_ptr<Socket> dial(asio::io_context& ioc, unsigned short port) {
  auto ws = std::make_unique<Socket>(ioc);
  ws->next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  ws->next_layer().set_option(tcp::no_delay(true));
  ws->handshake("127.0.0.1", "/");
  ws->text(true);
  return ws;
}

std::string readText(Socket& ws, beast::flat_buffer& buffer) {
  buffer.clear();
  ws.read(buffer);
  return beast::buffers_to_string(buffer.data());
}

// Reads until a message holding needle arrives.
void readUntil(Socket& ws, beast::flat_buffer& buffer, const std::string& needle) {
  while (readText(ws, buffer).find(needle) == std::string::npos) {
  }
}

// Args: nodes (the players on different ones when two), Redis.
void BM_RelayAcrossNodes(benchmark::State& state) {
  const int nodeCount = static_cast<int>(state.range(0));
  const bool redis = state.range(1) != 0;
  const int ticks = 3000, warmUp = 200;
  for (auto _ : state) {
    Nodes nodes(nodeCount, redis);
    if (!nodes.running()) return state.SkipWithError("cannot start redis-server or ludo-server");
    asio::io_context ioc;
    beast::flat_buffer buffer;
    auto master = dial(ioc, nodes.ports().front());
    auto other = dial(ioc, nodes.ports().back());
    const std::string hello = R"({"t":"hello","v":1,"app":"bench","appVersion":"1"})";
    master->write(asio::buffer(hello));
    other->write(asio::buffer(hello));
    master->write(asio::buffer(std::string(R"({"t":"create","name":"R","max":2})")));
    readUntil(*master, buffer, "\"joined\"");
    other->write(asio::buffer(std::string(R"({"t":"join","name":"R"})")));
    readUntil(*other, buffer, "\"joined\"");
    std::vector<double> latencies;
    for (int n = 0; n < warmUp + ticks; ++n) {
      std::string tick =
          R"({"t":"stream","values":["t,4,f,n,device-1,)" + std::to_string(100000 + n) + "\"]}";
      auto sent = Clock::now();
      master->write(asio::buffer(tick));
      readUntil(*other, buffer, "\"stream\"");
      if (n >= warmUp)
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    master->close(websocket::close_code::normal);
    other->close(websocket::close_code::normal);
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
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

}  // namespace
