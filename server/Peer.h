#pragma once

#include <memory>
#include <string>

namespace server {

// One client connection as the room logic sees it: something that takes messages and can be
// closed. The WebSocket session is one; tests use a recording one. Neither call may call back
// into the room logic: a peer that must end reports it later.
class Peer {
 public:
  virtual ~Peer() = default;
  // Queues text for the client; relay marks a state-stream relay (for the latency figure).
  virtual void deliver(const std::shared_ptr<const std::string>& text, bool relay) = 0;
  // Queues a message sent again by a resume: it goes out as the client reads, and does not count
  // toward the unread limit that cuts off a slow reader (the replay is bounded by what is kept).
  virtual void deliverReplay(const std::shared_ptr<const std::string>& text, bool relay) {
    deliver(text, relay);
  }
  // Closes the connection with a WebSocket close code after what is queued; the room logic has
  // already forgotten it.
  virtual void close(int code, const std::string& reason) = 0;
};

}  // namespace server
