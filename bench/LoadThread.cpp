/*
 * Drives all its rooms from one io_context run by a single thread, so rooms and players need no
 * locks. Each room advances through callbacks: the master connects, greets and creates, its
 * "joined" reply connects the other player, and that player's "joined" makes the room ready and
 * lets the next waiting room begin. After startTicks a timer writes the due ticks, and the other
 * player's reads turn them into latencies. Only ready_ and measuring_ are atomic, as the
 * generator's thread uses them during the run.
 */
#include "LoadThread.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "Messages.h"

namespace bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

LoadThread::LoadThread(std::vector<unsigned short> ports, int first, int count, double hz,
                       std::atomic<int>& ready)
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

LoadThread::~LoadThread() {
  stop();
}

void LoadThread::start() {
  // At most 128 rooms are being set up at a time; of 300, the other 172 each wait for one to
  // become ready. These connects also give run() work, without which it would return at once.
  for (int i = 0; i < 128 && next_ < rooms_.size(); ++i) connectNext();
  thread_ = std::thread([this] { ioc_.run(); });
}

void LoadThread::startTicks() {
  // Posted so that nextTick and the timer are touched on the load thread alone.
  asio::post(ioc_, [this] {
    auto now = Clock::now();
    auto period = std::chrono::duration<double>(1.0 / hz_);
    // With 4 rooms at 10 Hz the first ticks fall due 0, 25, 50 and 75 ms from now.
    for (size_t i = 0; i < rooms_.size(); ++i)
      rooms_[i]->nextTick = now + std::chrono::duration_cast<Clock::duration>(
                                      period * (static_cast<double>(i) / rooms_.size()));
    tick();
  });
}

void LoadThread::stop() {
  ioc_.stop();
  if (thread_.joinable()) thread_.join();
}

void LoadThread::connectNext() {
  Room& room = *rooms_[next_++];
  connect(*room.master);
}

void LoadThread::connect(Player& p) {
  tcp::socket& s = p.ws.next_layer();
  // Opened by hand because bind needs an open socket.
  s.open(tcp::v4());
  // Spread the clients over several loopback sources so the ephemeral ports last.
  s.bind(tcp::endpoint(asio::ip::make_address_v4(0x7f000002u + (p.room->index % 8)), 0));
  s.async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), portOf(p)),
                  [this, &p](beast::error_code ec) {
                    // An error ends this player's chain, so its room never counts as ready and
                    // setUp runs to its limit.
                    if (ec) return;
                    p.ws.next_layer().set_option(tcp::no_delay(true));
                    p.ws.async_handshake("127.0.0.1", "/", [this, &p](beast::error_code ec) {
                      if (ec) return;
                      p.ws.text(true);
                      send(p, Messages::hello());
                      std::string name = "b" + std::to_string(p.room->index);
                      send(p, p.master ? Messages::create(name) : Messages::join(name));
                      read(p);
                    });
                  });
}

unsigned short LoadThread::portOf(const Player& p) const {
  return ports_[(p.room->index + (p.master ? 0 : 1)) % ports_.size()];
}

void LoadThread::send(Player& p, std::string text) {
  // Beast allows one write at a time on a stream, so texts queue here. A deque keeps its elements
  // in place on push_back, so the text being written stays valid.
  p.out.push_back(std::move(text));
  if (!p.writing) write(p);
}

void LoadThread::write(Player& p) {
  p.writing = true;
  p.ws.async_write(asio::buffer(p.out.front()), [this, &p](beast::error_code ec, size_t) {
    if (ec) return;
    p.out.pop_front();
    p.writing = false;
    if (!p.out.empty()) write(p);
  });
}

void LoadThread::read(Player& p) {
  p.ws.async_read(p.buffer, [this, &p](beast::error_code ec, size_t) {
    if (ec) return;
    std::string_view text(static_cast<const char*>(p.buffer.data().data()), p.buffer.size());
    onMessage(p, text);
    // Only now may the bytes go, since text points into the buffer.
    p.buffer.consume(p.buffer.size());
    read(p);
  });
}

void LoadThread::onMessage(Player& p, std::string_view text) {
  Room& room = *p.room;
  if (text.find("\"t\":\"joined\"") != std::string_view::npos) {
    if (p.master) return connect(*room.other);
    room.ready = true;
    ++ready_;
    if (next_ < rooms_.size()) connectNext();
    return;
  }
  if (p.master || text.find("\"t\":\"stream\"") == std::string_view::npos) return;
  int64_t n = Messages::tickNumber(text);
  // sentAt is a ring of 16 send times. With 120 ticks sent, 105 to 119 are measured; 104 is left
  // out, as its slot is the next to be overwritten.
  if (measuring_ && n >= 0 && room.sent - n < static_cast<int64_t>(room.sentAt.size()))
    latencies_.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - room.sentAt[n % room.sentAt.size()])
            .count());
}

void LoadThread::tick() {
  auto now = Clock::now();
  auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz_));
  for (auto& room : rooms_) {
    if (!room->ready || now < room->nextTick) continue;
    // Added to the due time and not to now, so a late pass doesn't lower the rate. A skipped tick
    // uses up its turn too.
    room->nextTick += period;
    Player& m = *room->master;
    // Dropped and not queued, so waiting behind an earlier write doesn't count as relay latency.
    if (m.writing) {
      ++skipped_;
      continue;
    }
    int64_t n = room->sent++;
    room->sentAt[n % room->sentAt.size()] = now;
    send(m, Messages::tick(n));
  }
  // Due ticks are looked for about every 2 ms, whatever hz is.
  ticker_.expires_after(std::chrono::milliseconds(2));
  ticker_.async_wait([this](beast::error_code ec) {
    if (!ec) tick();
  });
}

}  // namespace bench
