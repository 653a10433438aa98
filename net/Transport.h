#pragma once

#include <memory>

#include "net/Link.h"
#include "net/LinkListener.h"
#include "net/ServerAddress.h"

namespace net {

// Opens connections to the server and does their input and output when polled, never on a thread
// of its own: whoever polls it (the world's frame, through the online services) hears every event.
class Transport {
 public:
  virtual ~Transport() = default;
  // Starts opening a connection to address; listener hears how it goes.
  virtual std::unique_ptr<Link> open(const ServerAddress& address, LinkListener& listener) = 0;
  // Does the input and output that is ready, without waiting.
  virtual void poll() = 0;
  // True when its links report the server's pings and pongs (onHeartbeat) and can send pings. A
  // browser's WebSocket answers the server's pings by itself and shows none of them: over such a
  // transport the session asks with the protocol's beat message instead.
  virtual bool hearsHeartbeats() const { return true; }
};

}  // namespace net
