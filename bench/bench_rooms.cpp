// How many two-player rooms one ludo-server core holds: the server runs as its own process (one io
// thread), a load generator fills it with rooms whose master client writes the state stream at a
// fixed rate, and the relay latency to the other player is measured. Counters: p50 and p99 in ms,
// the server's CPU as a share of one core, and relayed ticks per second.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// A free loopback port, found by binding to port 0.
unsigned short freePort() {
  asio::io_context ioc;
  tcp::acceptor probe(ioc, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return probe.local_endpoint().port();
}

// The ludo-server program, started on port and stopped with SIGTERM.
class ServerProcess {
 public:
  explicit ServerProcess(unsigned short port) {
    std::vector<std::string> args = {
        LUDO_SERVER_PROGRAM, "--port", std::to_string(port), "--log-level", "warn",           "--seed", "1",
        "--max-connections", "40000",  "--max-rooms",        "40000",       "--idle-timeout", "60"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    for (int i = 0; pid_ && i < 200; ++i) {
      asio::io_context ioc;
      tcp::socket s(ioc);
      beast::error_code ec;
      s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
      if (!ec) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~ServerProcess() {
    if (!pid_) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  bool running() const { return pid_ != 0; }
  // The server's resident memory in MiB.
  double residentMiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
  }
  // CPU seconds the server has used.
  double cpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    auto fields = text.substr(text.rfind(')') + 2);
    std::istringstream in(fields);
    std::string skip;
    for (int i = 0; i < 11; ++i) in >> skip;  // state .. cmajflt: fields 3 to 13
    double user = 0, system = 0;
    in >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  pid_t pid_ = 0;
};

struct Room;

// One player's connection in the load generator.
struct Player {
  websocket::stream<tcp::socket> ws;
  beast::flat_buffer buffer;
  std::deque<std::string> out;
  bool writing = false;
  bool master = false;
  Room* room = nullptr;
  explicit Player(asio::io_context& ioc) : ws(ioc) {}
};

struct Room {
  int index = 0;
  std::unique_ptr<Player> master, other;
  bool ready = false;
  int64_t sent = 0;
  Clock::time_point nextTick;
  std::array<Clock::time_point, 16> sentAt{};
};

// One thread of the load generator, with its share of the rooms.
class LoadThread {
 public:
  LoadThread(unsigned short port, int first, int count, double hz, std::atomic<int>& ready)
      : port_(port), hz_(hz), ready_(ready), ticker_(ioc_) {
    for (int i = 0; i < count; ++i) {
      auto room = std::make_unique<Room>();
      room->index = first + i;
      room->master = std::make_unique<Player>(ioc_);
      room->master->master = true;
      room->master->room = room.get();
      room->other = std::make_unique<Player>(ioc_);
      room->other->room = room.get();
      rooms_.push_back(std::move(room));
    }
  }
  void start() {
    for (int i = 0; i < 128 && next_ < rooms_.size(); ++i) connectNext();
    thread_ = std::thread([this] { ioc_.run(); });
  }
  // Starts the stream ticks, spread evenly over one period.
  void startTicks() {
    asio::post(ioc_, [this] {
      auto now = Clock::now();
      auto period = std::chrono::duration<double>(1.0 / hz_);
      for (size_t i = 0; i < rooms_.size(); ++i)
        rooms_[i]->nextTick = now + std::chrono::duration_cast<Clock::duration>(
                                        period * (static_cast<double>(i) / rooms_.size()));
      tick();
    });
  }
  void measure(bool on) { measuring_ = on; }
  void stop() {
    ioc_.stop();
    if (thread_.joinable()) thread_.join();
  }
  const std::vector<double>& latencies() const { return latencies_; }
  int64_t skipped() const { return skipped_; }

 private:
  void connectNext() {
    Room& room = *rooms_[next_++];
    connect(*room.master);
  }
  void connect(Player& p) {
    tcp::socket& s = p.ws.next_layer();
    s.open(tcp::v4());
    // Spread the clients over several loopback sources so the ephemeral ports last.
    s.bind(tcp::endpoint(asio::ip::make_address_v4(0x7f000002u + (p.room->index % 8)), 0));
    s.async_connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_), [this, &p](beast::error_code ec) {
          if (ec) return;
          p.ws.next_layer().set_option(tcp::no_delay(true));
          p.ws.async_handshake("127.0.0.1", "/", [this, &p](beast::error_code ec) {
            if (ec) return;
            p.ws.text(true);
            send(p, R"({"t":"hello","v":1,"app":"bench","appVersion":"1"})");
            if (p.master)
              send(p, R"({"t":"create","max":2,"name":"b)" + std::to_string(p.room->index) + "\"}");
            else
              send(p, R"({"t":"join","name":"b)" + std::to_string(p.room->index) + "\"}");
            read(p);
          });
        });
  }
  void send(Player& p, std::string text) {
    p.out.push_back(std::move(text));
    if (!p.writing) write(p);
  }
  void write(Player& p) {
    p.writing = true;
    p.ws.async_write(asio::buffer(p.out.front()), [this, &p](beast::error_code ec, size_t) {
      if (ec) return;
      p.out.pop_front();
      p.writing = false;
      if (!p.out.empty()) write(p);
    });
  }
  void read(Player& p) {
    p.ws.async_read(p.buffer, [this, &p](beast::error_code ec, size_t) {
      if (ec) return;
      std::string_view text(static_cast<const char*>(p.buffer.data().data()), p.buffer.size());
      onMessage(p, text);
      p.buffer.consume(p.buffer.size());
      read(p);
    });
  }
  void onMessage(Player& p, std::string_view text) {
    Room& room = *p.room;
    if (text.find("\"t\":\"joined\"") != std::string_view::npos) {
      if (p.master) return connect(*room.other);
      room.ready = true;
      ++ready_;
      if (next_ < rooms_.size()) connectNext();
      return;
    }
    if (p.master || text.find("\"t\":\"stream\"") == std::string_view::npos) return;
    // The tick's number is the last field of its record.
    auto comma = text.rfind(',', text.find("\"]"));
    int64_t n = std::atoll(std::string(text.substr(comma + 1)).c_str()) - 100000;
    if (measuring_ && n >= 0 && room.sent - n < static_cast<int64_t>(room.sentAt.size()))
      latencies_.push_back(
          std::chrono::duration<double, std::milli>(Clock::now() - room.sentAt[n % room.sentAt.size()])
              .count());
  }
  void tick() {
    auto now = Clock::now();
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz_));
    for (auto& room : rooms_) {
      if (!room->ready || now < room->nextTick) continue;
      room->nextTick += period;
      Player& m = *room->master;
      if (m.writing) {
        ++skipped_;
        continue;
      }
      int64_t n = room->sent++;
      room->sentAt[n % room->sentAt.size()] = now;
      send(m, R"({"t":"stream","values":["t,4,f,n,device-1,)" + std::to_string(100000 + n) + "\"]}");
    }
    ticker_.expires_after(std::chrono::milliseconds(2));
    ticker_.async_wait([this](beast::error_code ec) {
      if (!ec) tick();
    });
  }

  unsigned short port_;
  double hz_;
  std::atomic<int>& ready_;
  asio::io_context ioc_;
  asio::steady_timer ticker_;
  std::vector<std::unique_ptr<Room>> rooms_;
  size_t next_ = 0;
  std::atomic<bool> measuring_{false};
  std::vector<double> latencies_;
  int64_t skipped_ = 0;
  std::thread thread_;
};

void BM_RoomsOnOneCore(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  const double hz = static_cast<double>(state.range(1));
  const int threads = 3;
  for (auto _ : state) {
    unsigned short port = freePort();
    ServerProcess server(port);
    if (!server.running()) return state.SkipWithError("cannot start ludo-server");
    std::atomic<int> ready{0};
    std::vector<std::unique_ptr<LoadThread>> load;
    for (int t = 0; t < threads; ++t) {
      int first = rooms * t / threads, last = rooms * (t + 1) / threads;
      load.push_back(std::make_unique<LoadThread>(port, first, last - first, hz, ready));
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
