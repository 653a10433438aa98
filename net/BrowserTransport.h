#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "net/Transport.h"

namespace net {

// WebSocket connections to ludo-server through the browser's own WebSocket (the browser build's
// transport). The browser calls back from its event loop between frames; those calls only queue
// what happened, and poll, in the frame's service step, hands it to the listeners, so every event
// comes on the frame as with the desktop's transport and nothing needs a lock. The browser answers
// the server's pings itself and shows them to no one, and it cannot send a ping, so this transport
// hears no heartbeats: the session watches a quiet server with beat messages instead.
class BrowserTransport : public Transport {
 public:
  BrowserTransport() = default;
  BrowserTransport(const BrowserTransport&) = delete;
  BrowserTransport& operator=(const BrowserTransport&) = delete;
  ~BrowserTransport() override;

  // Opens a browser WebSocket to address.
  std::unique_ptr<Link> open(const ServerAddress& address, LinkListener& listener) override;
  // Hands every event the browser has reported since the last poll to its listener.
  void poll() override;
  bool hearsHeartbeats() const override { return false; }

  // The largest message accepted from the server; a bigger one ends the connection.
  static constexpr size_t kMaxIncoming = 1 << 20;

  struct Socket;
  // What the browser reported of one socket.
  struct Event {
    int socket;
    enum class Kind { Open, Text, Closed } kind;
    std::string text;
    int code = 0;
  };

 private:
  friend class BrowserLink;
  void report(Event event) { events_.push_back(std::move(event)); }
  void forget(int id) { sockets_.erase(id); }

  std::map<int, std::shared_ptr<Socket>> sockets_;
  std::deque<Event> events_;
  int nextId_ = 1;
};

}  // namespace net
