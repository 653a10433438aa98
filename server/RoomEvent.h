#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace server {

// One numbered room event on its way to the members of a room: the text every recipient gets, the
// room and sequence number it is kept under for a resume, and who among the members wants it (all
// but one actor; for chat, only those who listen on the channel).
struct RoomEvent {
  uint64_t room = 0;
  uint64_t seq = 0;
  std::shared_ptr<const std::string> text;
  bool relay = false;   // a state-stream relay (for the latency figure)
  int exceptActor = 0;  // 0: every member
  std::string channel;  // not empty: only members listening on this chat channel
};

}  // namespace server
