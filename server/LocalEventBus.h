#pragma once

#include "server/EventBus.h"

namespace server {

// The event bus of a single ludo-server: the only node is this one, and every event reaches its
// handler at once, on the calling thread.
class LocalEventBus : public EventBus {
 public:
  // Hands events to handler.
  void listen(Handler handler) override { handler_ = std::move(handler); }
  // Hands event to the handler (there is no other node).
  void send(const std::vector<std::string>& nodes, const RoomEvent& event) override;

 private:
  Handler handler_;
};

}  // namespace server
