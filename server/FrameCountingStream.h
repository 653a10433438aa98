#pragma once

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "server/TokenBucket.h"

namespace server {

// The layer under a client's WebSocket that counts every frame the client sends (text, binary,
// continuation, ping, pong and close alike, empty ones too) against the connection's frame budget,
// by reading the frame headers as the bytes go past. A connection past its budget has its read
// fail (flooded() tells why), so that no kind of frame, however small, can keep the server busy.
class FrameCountingStream {
 public:
  // The plain socket: the WebSocket keeps its own timers (handshake, idle pings).
  using next_layer_type = boost::asio::ip::tcp::socket;
  using executor_type = next_layer_type::executor_type;

  // The layer over socket, allowing burst frames at once and rate a second after that.
  FrameCountingStream(boost::asio::ip::tcp::socket socket, double rate, double burst);

  // The executor of the socket.
  executor_type get_executor() noexcept { return next_.get_executor(); }
  // The TCP stream below.
  next_layer_type& next_layer() noexcept { return next_; }
  // The TCP stream below.
  const next_layer_type& next_layer() const noexcept { return next_; }
  // True once the client has sent more frames than its budget allows.
  bool flooded() const { return flooded_; }
  // The frames whose headers have arrived.
  uint64_t frames() const { return frames_; }

  // Stops counting (the server is closing the connection itself, and bounds how long it waits).
  void stopCounting() { counting_ = false; }
  // Counts the frame headers in the next size bytes from the client; false once past the budget.
  bool count(const unsigned char* data, size_t size);

  // Reads some bytes, counting the frames among them.
  template <class MutableBuffers, class Handler>
  auto async_read_some(const MutableBuffers& buffers, Handler&& handler) {
    return boost::asio::async_compose<Handler, void(boost::system::error_code, size_t)>(
        [this, buffers, started = false](auto& self, boost::system::error_code ec = {},
                                         size_t n = 0) mutable {
          if (!started) {
            started = true;
            next_.async_read_some(buffers, std::move(self));
            return;
          }
          if (!ec && counting_ && !countRead(buffers, n)) ec = boost::asio::error::connection_aborted;
          self.complete(ec, n);
        },
        handler, next_);
  }

  // Writes some bytes, as the stream below does.
  template <class ConstBuffers, class Handler>
  auto async_write_some(const ConstBuffers& buffers, Handler&& handler) {
    return next_.async_write_some(buffers, std::forward<Handler>(handler));
  }

 private:
  template <class MutableBuffers>
  bool countRead(const MutableBuffers& buffers, size_t n) {
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         n > 0 && it != boost::asio::buffer_sequence_end(buffers); ++it) {
      boost::asio::const_buffer b(*it);
      size_t take = std::min(n, b.size());
      if (!count(static_cast<const unsigned char*>(b.data()), take)) return false;
      n -= take;
    }
    return true;
  }
  double now() const;

  next_layer_type next_;
  TokenBucket budget_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  unsigned char head_[14] = {};  // the header of the frame arriving
  size_t have_ = 0;              // its bytes so far
  size_t need_ = 2;              // its length, once its second byte is known
  uint64_t skip_ = 0;            // payload bytes still to pass before the next header
  uint64_t frames_ = 0;
  bool flooded_ = false;
  bool counting_ = true;
};

// Ends the connection below a WebSocket on this layer (what the WebSocket's close does last).
void teardown(boost::beast::role_type role, FrameCountingStream& stream, boost::system::error_code& ec);

// The same without waiting.
template <class Handler>
void async_teardown(boost::beast::role_type role, FrameCountingStream& stream, Handler&& handler) {
  using boost::beast::websocket::async_teardown;
  async_teardown(role, stream.next_layer(), std::forward<Handler>(handler));
}

}  // namespace server
