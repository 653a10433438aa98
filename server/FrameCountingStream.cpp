/*
 * Follows WebSocket frame boundaries through bytes that arrive in arbitrary pieces: header bytes
 * gather in head_, payload bytes are skipped by number, and both positions carry over from one
 * call to the next. Each completed header costs one token.
 */
#include "server/FrameCountingStream.h"

namespace server {

FrameCountingStream::FrameCountingStream(boost::asio::ip::tcp::socket socket, double rate, double burst)
    : next_(std::move(socket)), budget_(rate, burst, 0) {}

double FrameCountingStream::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

bool FrameCountingStream::count(const unsigned char* data, size_t size) {
  if (flooded_) return false;
  size_t i = 0;
  while (i < size) {
    if (skip_ > 0) {
      uint64_t take = std::min<uint64_t>(skip_, size - i);
      skip_ -= take;
      i += static_cast<size_t>(take);
      continue;
    }
    head_[have_++] = data[i++];
    if (have_ == 2) {
      // The second byte tells the length field's size and whether a masking key follows.
      const unsigned length = head_[1] & 0x7f;
      // A masked frame with length code 126 has 2 + 2 + 4 = 8 header bytes; the largest header is
      // 2 + 8 + 4 = 14, the size of head_.
      need_ = 2 + (length == 126 ? 2 : length == 127 ? 8 : 0) + ((head_[1] & 0x80) ? 4 : 0);
    }
    if (have_ < 2 || have_ < need_) continue;
    uint64_t length = head_[1] & 0x7f;
    if (length == 126) length = (uint64_t{head_[2]} << 8) | head_[3];
    if (length == 127) {
      length = 0;
      for (int k = 2; k < 10; ++k) length = (length << 8) | head_[k];
    }
    skip_ = length;
    have_ = 0;
    need_ = 2;
    ++frames_;
    if (!budget_.take(now())) {
      flooded_ = true;
      return false;
    }
  }
  return true;
}

void teardown(boost::beast::role_type role, FrameCountingStream& stream, boost::system::error_code& ec) {
  using boost::beast::websocket::teardown;
  // Passing the TCP socket selects Beast's overload, so this does not call itself.
  teardown(role, stream.next_layer(), ec);
}

}  // namespace server
