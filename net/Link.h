#pragma once

#include <string>

namespace net {

// One connection to the server, from the attempt to open it to its end. Its listener hears what
// happens on it; destroying the link cuts it at once and silences the listener.
class Link {
 public:
  virtual ~Link() = default;
  // Sends one text message after those already queued.
  virtual void send(std::string text) = 0;
  // Sends a ping; the server's pong comes back as a heartbeat.
  virtual void ping() = 0;
  // Ends the connection with a close frame of code once the queue has gone out.
  virtual void close(int code) = 0;
};

}  // namespace net
