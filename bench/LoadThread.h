#pragma once

#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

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

// One thread of the load generator, with its share of the rooms: rooms first to first + count - 1,
// each made by its master, joined by the other player, the master then writing stream ticks at hz.
// With several servers (nodes sharing rooms) room i's master connects to ports[i % n] and the other
// player to ports[(i + 1) % n], so the two sit on different nodes.
class LoadThread {
 public:
  LoadThread(std::vector<unsigned short> ports, int first, int count, double hz, std::atomic<int>& ready)
      : ports_(std::move(ports)), hz_(hz), ready_(ready), ticker_(ioc_) {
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
  // Connects the first rooms and runs the thread.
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
  // Keeps the relay latencies while on.
  void measure(bool on) { measuring_ = on; }
  // Stops the thread.
  void stop() {
    ioc_.stop();
    if (thread_.joinable()) thread_.join();
  }
  // The relay latencies kept, in ms.
  const std::vector<double>& latencies() const { return latencies_; }
  // Ticks not written because the master's previous write had not gone out.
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
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), portOf(p)), [this, &p](beast::error_code ec) {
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
  unsigned short portOf(const Player& p) const {
    return ports_[(p.room->index + (p.master ? 0 : 1)) % ports_.size()];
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

  std::vector<unsigned short> ports_;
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

}  // namespace bench
