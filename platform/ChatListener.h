#pragma once

#include <string>
#include <vector>

namespace eng {

// What the chat service tells its client. Calls arrive on the world's thread.
class ChatListener {
 public:
  virtual ~ChatListener() = default;
  // The chat connection is up.
  virtual void OnConnected() {}
  // The chat connection is gone.
  virtual void OnDisconnected() {}
  // Subscriptions to channels were made.
  virtual void OnSubscribed(const std::vector<std::string>& channels) { (void)channels; }
  // Messages arrived on channel: senders[i] (the sender's player number in the room, in decimal,
  // stamped by the service) sent messages[i].
  virtual void OnGetMessages(const std::string& channel, const std::vector<std::string>& senders,
                             const std::vector<std::string>& messages) {
    (void)channel, (void)senders, (void)messages;
  }
};

}  // namespace eng
