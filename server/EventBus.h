#pragma once

#include <functional>
#include <string>
#include <vector>

#include "server/RoomEvent.h"

namespace server {

// Carries room events to the nodes that host the members of a room. Each node listens for the events
// addressed to it and hands them to its own players.
class EventBus {
 public:
  // What a node does with an event addressed to it (always on the node's io thread).
  using Handler = std::function<void(const RoomEvent&)>;

  virtual ~EventBus() = default;
  // Hands every event addressed to this node to handler from now on.
  virtual void listen(Handler handler) = 0;
  // Sends event to each of nodes.
  virtual void send(const std::vector<std::string>& nodes, const RoomEvent& event) = 0;
};

}  // namespace server
