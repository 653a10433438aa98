// The relay latency as the game sees it: from the master client's stream write, made by the game's
// network client at its stream tick, through a real ludo-server on loopback, to the other device's
// network client handing the values to its game. Both clients are pumped on this thread, as two
// frame loops would pump them, only without waiting between pumps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "net/NetServices.h"
#include "net/WebSocketTransport.h"
#include "platform/RoomListener.h"
#include "tests/support/ServerThread.h"

namespace {

// A device's game: writes value while it is the master client, counts what it reads.
struct Game : eng::RoomListener {
  void OnStreamWrite(std::vector<eng::StreamValue>& out) override { out.emplace_back(value); }
  void OnStreamRead(const std::vector<eng::StreamValue>&) override { ++reads; }
  int value = 0;
  int reads = 0;
};

void BM_RelayThroughTheGamesClient(benchmark::State& state) {
  // One relay after another as fast as they go: far past the rate a game sends at.
  server::ServerConfig config;
  config.limits.messagesPerSecond = 1e9;
  config.limits.messageBurst = 1e9;
  ServerThread server(config, server::Logger::Level::Error);

  net::ClientSettings settings;
  settings.server = "ws://127.0.0.1:" + std::to_string(server.port());
  settings.service = {"bench", "bench", "1", ""};
  Game masterGame, readerGame;
  net::NetServices master(std::make_unique<net::WebSocketTransport>(), settings);
  net::NetServices reader(std::make_unique<net::WebSocketTransport>(), settings);
  master.rooms().setListener(&masterGame);
  reader.rooms().setListener(&readerGame);
  // Every pump is a stream tick, so a changed value goes out at once.
  master.rooms().setStreamSettings({0, true});
  // Each pump gets the real time since the last, as a front-end's frame loop gives it.
  auto last = std::chrono::steady_clock::now();
  auto pumpBoth = [&] {
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    master.pump(dt);
    reader.pump(dt);
  };
  auto until = [&](auto done) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < give_up) pumpBoth();
    return done();
  };
  master.rooms().connect(master.settings());
  reader.rooms().connect(reader.settings());
  bool met = until([&] { return master.rooms().isConnected() && reader.rooms().isConnected(); });
  master.rooms().createRoom("bench", {});
  met = met && until([&] { return master.rooms().room() != nullptr; });
  reader.rooms().joinRoom("bench");
  met = met && until([&] { return reader.rooms().room() != nullptr; });
  if (!met) state.SkipWithError("the two clients did not meet in a room");

  for (auto _ : state) {
    ++masterGame.value;
    int before = readerGame.reads;
    pumpBoth();
    while (readerGame.reads == before) pumpBoth();
  }
  state.SetLabel("master's stream write to the other client's game, loopback");
}
BENCHMARK(BM_RelayThroughTheGamesClient)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
