#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/ChatListener.h"
#include "platform/ChatService.h"

namespace net {

class NetRoomService;

// A chat client over the room service's connection to ludo-server: the server stamps each text
// with the sender's nickname and delivers it to the players of the sender's room who subscribed to
// its channel. What arrives is kept and handed to the listener in the game's per-frame service
// call. It is connected while the room connection is; once that is lost it stays silent.
class NetChatClient : public eng::ChatService {
 public:
  // A client on rooms' connection that reports to listener.
  NetChatClient(NetRoomService& rooms, eng::ChatListener& listener);
  NetChatClient(const NetChatClient&) = delete;
  NetChatClient& operator=(const NetChatClient&) = delete;
  ~NetChatClient() override;

  void connect(const std::string& appId, const std::string& appVersion, const std::string& userId) override;
  void service() override;
  bool isConnected() const override { return connected_; }
  bool subscribe(const std::vector<std::string>& channels) override;
  // The server keeps no presence: this only answers whether the client is connected.
  bool setOnlineStatus(int status) override;
  bool publish(const std::string& channel, const std::string& text) override;
  void disconnect() override;

  // From the room service: the server confirmed channels for this client.
  void subscribed(const std::vector<std::string>& channels);
  // From the room service: sender said text on channel.
  void message(const std::string& channel, const std::string& sender, const std::string& text);
  // From the room service: the connection is gone for good.
  void lost();

 private:
  struct Event {
    enum class Kind { Connected, Disconnected, Subscribed, Message } kind;
    std::string channel;
    std::vector<std::string> channels;
    std::string sender;
    std::string text;
  };

  NetRoomService& rooms_;
  eng::ChatListener& listener_;
  bool connected_ = false;
  std::set<std::string> channels_;
  std::deque<Event> events_;
};

}  // namespace net
