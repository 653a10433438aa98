#pragma once

#include <string>

#include "net/Codec.h"

namespace net {

// What the player's session on the server reports to the client above it. Calls come while the
// session is advanced, on that thread.
class SessionListener {
 public:
  virtual ~SessionListener() = default;
  // The server has welcomed a new player: requests may be sent.
  virtual void onUp() = 0;
  // A message from the server, in the server's order, each exactly once (a resume leaves no gap and
  // repeats nothing).
  virtual void onMessage(const Codec::Json& message) = 0;
  // A relayed stream tick, read straight from its text; heard as any other message unless the
  // listener takes it as it is.
  virtual void onStream(Codec::RelayedTick tick) {
    onMessage({{"t", "stream"}, {"actor", tick.actor}, {"seq", tick.seq}, {"values", Codec::fromStream(tick.values)}});
  }
  // A room's new master client, read straight from its text; heard as any other message unless
  // the listener takes it as it is.
  virtual void onMaster(Codec::MasterEvent event) {
    onMessage({{"t", "master"}, {"actor", event.actor}, {"seq", event.seq}});
  }
  // After a drop the session is back: every message missed meanwhile has been reported. Whatever
  // may have been lost on the way to the server can be sent again now, before the messages held
  // during the drop go out (or behind them, after Session::sendAfterWaiting).
  virtual void onResumed() = 0;
  // The session is gone for good: it could not be made, the server ended it, or the resume grace
  // passed. cause is for people.
  virtual void onLost(const std::string& cause) = 0;
};

}  // namespace net
