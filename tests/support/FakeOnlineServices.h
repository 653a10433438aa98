#pragma once

#include <memory>
#include <vector>

#include "FakeChatService.h"
#include "FakeRoomService.h"
#include "platform/OnlineServices.h"

// Online services for tests that talk to nobody: a fake room service and fake chat clients whose
// records the test keeps, one per client made.
class FakeOnlineServices : public eng::OnlineServices {
 public:
  const eng::ServiceSettings& settings() const override { return config; }
  eng::RoomService& rooms() override { return rooms_; }
  std::unique_ptr<eng::ChatService> newChatClient(eng::ChatListener& listener) override;
  void pump(double) override {}

  // The fake room service.
  FakeRoomService& fakeRooms() { return rooms_; }
  // The records of the chat clients made so far, oldest first.
  const std::vector<std::shared_ptr<FakeChatService::Record>>& chats() const { return chats_; }
  // Whether the next chat clients get their connection.
  void setChatReachable(bool reachable) { reachable_ = reachable; }

  eng::ServiceSettings config{"rooms-app", "chat-app", "1.0", ""};

 private:
  FakeRoomService rooms_;
  std::vector<std::shared_ptr<FakeChatService::Record>> chats_;
  bool reachable_ = true;
};
