/*
 * Creates fake chat clients and keeps each one's shared record, which takes its acceptConnection
 * from reachable_ at that moment.
 */
#include "FakeOnlineServices.h"

std::unique_ptr<eng::ChatService> FakeOnlineServices::newChatClient(eng::ChatListener& listener) {
  auto record = std::make_shared<FakeChatService::Record>();
  record->acceptConnection = reachable_;
  chats_.push_back(record);
  return std::make_unique<FakeChatService>(listener, record);
}
