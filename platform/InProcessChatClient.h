#pragma once

#include <string>
#include <vector>

#include "platform/ChatService.h"
#include "platform/InProcessHub.h"

namespace eng {

class InProcessServices;

// One chat client of a device on an in-process hub. Its requests go to the hub stamped with the
// device's clock; its events arrive with the device's frame start (the services' pump), so service()
// has nothing to do. The hub stamps every message with the sender's user id from the connection.
class InProcessChatClient : public ChatService {
 public:
  // Client number id of services, reporting to listener (made by InProcessServices::newChatClient).
  InProcessChatClient(InProcessServices& services, int id, ChatListener& listener);
  InProcessChatClient(const InProcessChatClient&) = delete;
  InProcessChatClient& operator=(const InProcessChatClient&) = delete;
  // Closes the connection and leaves the device's services.
  ~InProcessChatClient() override;

  void connect(const std::string& appId, const std::string& appVersion, const std::string& userId) override;
  void service() override {}
  bool isConnected() const override { return connected_; }
  bool subscribe(const std::vector<std::string>& channels) override;
  bool setOnlineStatus(int status) override;
  bool publish(const std::string& channel, const std::string& text) override;
  void disconnect() override;

  // Applies an event of the hub and tells the listener, unless it belongs to a closed connection.
  void deliver(const InProcessHub::Event& ev);
  // The device's services are gone: the client is closed and asks nothing more.
  void servicesGone();

 private:
  void send(InProcessHub::Operation op);

  InProcessServices* services_;
  int id_;
  ChatListener& listener_;
  bool open_ = false;
  bool connected_ = false;
  int session_ = 0;
};

}  // namespace eng
