#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/InProcessHub.h"
#include "platform/InProcessRoomClient.h"
#include "platform/OnlineServices.h"

namespace eng {

class InProcessChatClient;

// One device's online services on an in-process hub: its room client, its chat clients and its
// clock (the sum of the frame times pumped). Given to the device's world with world.setServices; the
// world pumps it at the start of every frame, which is where the hub's events reach the listeners.
// Every call is made on the device's own thread.
class InProcessServices : public OnlineServices {
 public:
  // The services of device number device on hub, the clock starting at clock (made by
  // InProcessHub::connectDevice).
  InProcessServices(InProcessHub& hub, int device, ServiceSettings settings, double clock);
  InProcessServices(const InProcessServices&) = delete;
  InProcessServices& operator=(const InProcessServices&) = delete;
  // Takes the device off the hub, as a device that is switched off.
  ~InProcessServices() override;

  const ServiceSettings& settings() const override { return settings_; }
  RoomService& rooms() override { return rooms_; }
  std::unique_ptr<ChatService> newChatClient(ChatListener& listener) override;
  void pump(double realDt) override;

  // The device's number on the hub.
  int device() const { return device_; }
  // The device's clock.
  double clock() const { return clock_; }
  // The hub.
  InProcessHub& hub() { return hub_; }
  // Drops the device's room and chat connections now, as a lost network would.
  void dropConnection();
  // Takes the device off the hub for good: it leaves its room, and nobody waits for it any more.
  void detach();
  // True once the device is off the hub.
  bool detached() const { return detached_; }
  // Forgets the chat client numbered id (it is being destroyed).
  void forgetChat(int id);

 private:
  InProcessChatClient* chat(int id) const;

  InProcessHub& hub_;
  int device_;
  ServiceSettings settings_;
  double clock_;
  bool detached_ = false;
  InProcessRoomClient rooms_;
  std::vector<std::pair<int, InProcessChatClient*>> chats_;
  int nextChat_ = 1;
  std::vector<InProcessHub::Event> due_;
};

}  // namespace eng
