#pragma once

#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bench {

// One thread of the load generator, with its share of the rooms: rooms first to first + count - 1,
// each made by its master, joined by the other player, the master then writing stream ticks at hz.
// With several servers (nodes sharing rooms) room i's master connects to ports[i % n] and the other
// player to ports[(i + 1) % n], so the two sit on different nodes.
class LoadThread {
 public:
  // Sets up the rooms; ready counts each room once both its players are in it.
  LoadThread(std::vector<unsigned short> ports, int first, int count, double hz, std::atomic<int>& ready);
  ~LoadThread();
  LoadThread(const LoadThread&) = delete;
  LoadThread& operator=(const LoadThread&) = delete;
  // Connects the first rooms and runs the thread.
  void start();
  // Starts the stream ticks, spread evenly over one period.
  void startTicks();
  // Keeps the relay latencies while on.
  void measure(bool on) { measuring_ = on; }
  // Stops the thread.
  void stop();
  // The relay latencies kept, in ms.
  const std::vector<double>& latencies() const { return latencies_; }
  // Ticks not written because the master's previous write had not gone out.
  int64_t skipped() const { return skipped_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Room;
  // One player's connection.
  struct Player {
    explicit Player(boost::asio::io_context& ioc) : ws(ioc) {}
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws;
    boost::beast::flat_buffer buffer;
    std::deque<std::string> out;
    bool writing = false;
    bool master = false;
    Room* room = nullptr;
  };
  // One two-player room and the send times of its latest ticks.
  struct Room {
    int index = 0;
    std::unique_ptr<Player> master, other;
    bool ready = false;
    int64_t sent = 0;
    Clock::time_point nextTick;
    std::array<Clock::time_point, 16> sentAt{};
  };

  void connectNext();
  void connect(Player& p);
  unsigned short portOf(const Player& p) const;
  void send(Player& p, std::string text);
  void write(Player& p);
  void read(Player& p);
  void onMessage(Player& p, std::string_view text);
  void tick();

  std::vector<unsigned short> ports_;
  double hz_;
  std::atomic<int>& ready_;
  boost::asio::io_context ioc_;
  boost::asio::steady_timer ticker_;
  std::vector<std::unique_ptr<Room>> rooms_;
  size_t next_ = 0;
  std::atomic<bool> measuring_{false};
  std::vector<double> latencies_;
  int64_t skipped_ = 0;
  std::thread thread_;
};

}  // namespace bench
