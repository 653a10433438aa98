#pragma once

#include <memory>

#include "net/Transport.h"

namespace net {

// WebSocket connections to ludo-server over TCP (Boost.Beast), all on one Asio io_context that
// only runs when polled, so every event comes on the polling thread. The one place the game's
// client touches Beast: it compiles slowly, so nothing else includes it.
class WebSocketTransport : public Transport {
 public:
  WebSocketTransport();
  WebSocketTransport(const WebSocketTransport&) = delete;
  WebSocketTransport& operator=(const WebSocketTransport&) = delete;
  ~WebSocketTransport() override;

  // Starts resolving, connecting and upgrading to address.
  std::unique_ptr<Link> open(const ServerAddress& address, LinkListener& listener) override;
  // Runs every handler that is ready, without waiting.
  void poll() override;

  // The largest message accepted from the server; a bigger one ends the connection.
  static constexpr size_t kMaxIncoming = 1 << 20;

 private:
  struct Io;
  std::unique_ptr<Io> io_;
};

}  // namespace net
