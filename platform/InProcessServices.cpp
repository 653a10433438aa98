/*
 * Ties one device's room client and chat clients to the hub under a single clock. pump advances
 * the clock, collects the events due and hands each to its client. Callers own the chat clients;
 * chats_ holds bare pointers, which forgetChat must remove.
 */
#include "platform/InProcessServices.h"

#include <algorithm>

#include "platform/InProcessChatClient.h"

namespace eng {

InProcessServices::InProcessServices(InProcessHub& hub, int device, ServiceSettings settings, double clock)
    : hub_(hub), device_(device), settings_(std::move(settings)), clock_(clock), rooms_(hub, device) {}

InProcessServices::~InProcessServices() {
  detach();
  for (auto& [id, client] : chats_) client->servicesGone();
}

std::unique_ptr<ChatService> InProcessServices::newChatClient(ChatListener& listener) {
  int id = nextChat_++;
  auto client = std::make_unique<InProcessChatClient>(*this, id, listener);
  chats_.emplace_back(id, client.get());
  return client;
}

void InProcessServices::pump(double realDt) {
  if (detached_) return;
  clock_ += realDt;
  hub_.advance(device_, clock_, due_);
  for (const InProcessHub::Event& ev : due_) {
    // Chat numbers start at 1, so 0 marks an event for the room client.
    if (ev.chat == 0) {
      // Looked up anew for each event, since a callback may destroy a chat client; events for a
      // forgotten number are dropped.
      rooms_.deliver(ev);
    } else if (InProcessChatClient* client = chat(ev.chat)) {
      client->deliver(ev);
    }
  }
  due_.clear();
  // Ticks after delivery, so a master change delivered this frame already decides who writes.
  rooms_.tick(clock_, hub_.tickRate());
}

void InProcessServices::dropConnection() {
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::Drop;
  hub_.submit(device_, std::move(op));
}

void InProcessServices::detach() {
  if (detached_) return;
  detached_ = true;
  hub_.detach(device_);
}

void InProcessServices::forgetChat(int id) {
  chats_.erase(std::remove_if(chats_.begin(), chats_.end(), [&](const auto& c) { return c.first == id; }),
               chats_.end());
}

InProcessChatClient* InProcessServices::chat(int id) const {
  for (const auto& [n, client] : chats_)
    if (n == id) return client;
  return nullptr;
}

}  // namespace eng
