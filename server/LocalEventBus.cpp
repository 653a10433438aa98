/*
 * Drops the event when nodes is empty or no handler is set; node names are not compared.
 */
#include "server/LocalEventBus.h"

namespace server {

void LocalEventBus::send(const std::vector<std::string>& nodes, const RoomEvent& event) {
  if (!nodes.empty() && handler_) handler_(event);
}

}  // namespace server
