#include "net/NetChatClient.h"

#include "net/NetRoomService.h"

namespace net {

NetChatClient::NetChatClient(NetRoomService& rooms, eng::ChatListener& listener)
    : rooms_(rooms), listener_(listener) {
  rooms_.addChat(*this);
}

NetChatClient::~NetChatClient() {
  rooms_.removeChat(*this);
}

void NetChatClient::connect(const std::string&, const std::string&, const std::string&) {
  // The chat rides on the room connection, whose application and version it shares; the server
  // names every sender by the connection's nickname, whatever user id a client claims.
  connected_ = rooms_.isConnected();
  events_.clear();
  events_.push_back({connected_ ? Event::Kind::Connected : Event::Kind::Disconnected, {}, {}, {}, {}});
}

void NetChatClient::service() {
  // Only what is there now: a listener that publishes hears its echo at a later call.
  for (size_t n = events_.size(); n > 0 && !events_.empty(); --n) {
    Event e = std::move(events_.front());
    events_.pop_front();
    switch (e.kind) {
      case Event::Kind::Connected:
        listener_.OnConnected();
        break;
      case Event::Kind::Disconnected:
        listener_.OnDisconnected();
        break;
      case Event::Kind::Subscribed:
        listener_.OnSubscribed(e.channels);
        break;
      case Event::Kind::Message:
        listener_.OnGetMessages(e.channel, {e.sender}, {e.text});
        break;
    }
  }
}

bool NetChatClient::subscribe(const std::vector<std::string>& channels) {
  return connected_ && rooms_.subscribeChat(*this, channels);
}

bool NetChatClient::setOnlineStatus(int) {
  return connected_ && rooms_.isConnected();
}

bool NetChatClient::publish(const std::string& channel, const std::string& text) {
  return connected_ && rooms_.publishChat(channel, text);
}

void NetChatClient::disconnect() {
  connected_ = false;
  channels_.clear();
  events_.clear();
}

void NetChatClient::subscribed(const std::vector<std::string>& channels) {
  if (!connected_) return;
  channels_.insert(channels.begin(), channels.end());
  events_.push_back({Event::Kind::Subscribed, {}, channels, {}, {}});
}

void NetChatClient::message(const std::string& channel, const std::string& sender, const std::string& text) {
  if (!connected_ || !channels_.count(channel)) return;
  events_.push_back({Event::Kind::Message, channel, {}, sender, text});
}

void NetChatClient::lost() {
  if (!connected_) return;
  connected_ = false;
  channels_.clear();
  events_.push_back({Event::Kind::Disconnected, {}, {}, {}, {}});
}

}  // namespace net
