#pragma once

#include <string>
#include <vector>

#include "platform/ChatListener.h"

namespace eng {

// One client of the publish/subscribe text chat service: connect with an application id, version
// and user id; subscribe to channels; set the online status; publish a text on a channel. Events go
// to the listener it was made with.
class ChatService {
 public:
  // The online status value of a user who is online.
  static constexpr int kOnline = 2;

  virtual ~ChatService() = default;

  // Connects as userId; OnConnected answers.
  virtual void connect(const std::string& appId, const std::string& appVersion, const std::string& userId) = 0;
  // Lets the client do its network work; the game calls this once per frame.
  virtual void service() = 0;
  // True while connected.
  virtual bool isConnected() const = 0;
  // Subscribes to channels; false when it could not be asked.
  virtual bool subscribe(const std::vector<std::string>& channels) = 0;
  // Sets the own online status.
  virtual bool setOnlineStatus(int status) = 0;
  // Publishes text on channel; false when it could not be sent.
  virtual bool publish(const std::string& channel, const std::string& text) = 0;
  // Closes the connection; no more events arrive.
  virtual void disconnect() = 0;
};

}  // namespace eng
