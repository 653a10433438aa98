// Relay latency of ludo-server on loopback: from the master client's stream write to the other
// player's receipt, beside a plain Beast WebSocket echo measured the same way in the same run.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/SeededRandom.h"
#include "server/RoomManager.h"
#include "server/Server.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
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

// The plain echo: one thread, one io_context, every text frame written back as it came.
class EchoServer {
 public:
  EchoServer() : acceptor_(ioc_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    accept();
    thread_ = std::thread([this] { ioc_.run(); });
  }
  ~EchoServer() {
    ioc_.stop();
    thread_.join();
  }
  unsigned short port() const { return acceptor_.local_endpoint().port(); }

 private:
  struct Session : std::enable_shared_from_this<Session> {
    explicit Session(tcp::socket socket) : ws(std::move(socket)) {}
    void run() {
      ws.next_layer().set_option(tcp::no_delay(true));
      ws.async_accept([self = shared_from_this()](beast::error_code ec) {
        if (!ec) self->read();
      });
    }
    void read() {
      ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec) return;
        self->ws.text(self->ws.got_text());
        self->ws.async_write(self->buffer.data(), [self](beast::error_code ec, size_t) {
          if (ec) return;
          self->buffer.consume(self->buffer.size());
          self->read();
        });
      });
    }
    Socket ws;
    beast::flat_buffer buffer;
  };
  void accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (!ec) std::make_shared<Session>(std::move(socket))->run();
      accept();
    });
  }
  asio::io_context ioc_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

// The tick the master writes: the roll record of the game, made unique by n.
std::string tick(int64_t n) {
  return R"({"t":"stream","values":["t,4,f,n,device-1,)" + std::to_string(100000 + n) + R"("]})";
}

void BM_EchoLatency(benchmark::State& state) {
  EchoServer echo;
  asio::io_context ioc;
  auto ws = dial(ioc, echo.port());
  beast::flat_buffer buffer;
  int64_t n = 0;
  for (auto _ : state) {
    ws->write(asio::buffer(tick(n++)));
    benchmark::DoNotOptimize(readText(*ws, buffer));
  }
  ws->close(websocket::close_code::normal);
}
BENCHMARK(BM_EchoLatency)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RelayLatency(benchmark::State& state) {
  std::ostringstream logText;
  server::Logger log(logText, server::Logger::Level::Error);
  server::ServerConfig config;
  config.port = 0;
  config.limits.messagesPerSecond = 1e9;
  config.limits.messageBurst = 1e9;
  server::Server server(config, log);
  std::thread serving([&] { server.run(); });
  {
    asio::io_context ioc;
    beast::flat_buffer buffer;
    auto master = dial(ioc, server.port());
    auto other = dial(ioc, server.port());
    const std::string hello = R"({"t":"hello","v":1,"app":"bench","appVersion":"1"})";
    master->write(asio::buffer(hello));
    other->write(asio::buffer(hello));
    master->write(asio::buffer(std::string(R"({"t":"create","name":"R","max":2})")));
    readUntil(*master, buffer, "\"joined\"");
    other->write(asio::buffer(std::string(R"({"t":"join","name":"R"})")));
    readUntil(*other, buffer, "\"joined\"");
    int64_t n = 0;
    for (auto _ : state) {
      master->write(asio::buffer(tick(n++)));
      benchmark::DoNotOptimize(readText(*other, buffer));
    }
    master->close(websocket::close_code::normal);
    other->close(websocket::close_code::normal);
  }
  server.stop();
  serving.join();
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
        for (int r = 0; r < rooms; ++r) rules.receive(ids[2 * r], tick(n), 0);
      state.counters["bytes/room"] = static_cast<double>(mallinfo2().uordblks - before) / rooms;
    }
  }
}
BENCHMARK(BM_RoomMemoryWithFullResumeLogs)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
