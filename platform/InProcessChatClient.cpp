/*
 * Turns chat calls into operations submitted to the in-process hub, and hub events into listener
 * calls. Subscribing, setting the status and publishing need connected_, which becomes true only
 * when deliver receives ChatConnected. The session number, raised on connect and disconnect, ties
 * events to the connection they belong to.
 */
#include "platform/InProcessChatClient.h"

#include <utility>

#include "platform/InProcessServices.h"

namespace eng {

InProcessChatClient::InProcessChatClient(InProcessServices& services, int id, ChatListener& listener)
    : services_(&services), id_(id), listener_(listener) {}

InProcessChatClient::~InProcessChatClient() {
  // Runs while services_ is still set, so an open connection is closed at the hub before the
  // client is forgotten.
  disconnect();
  if (services_) services_->forgetChat(id_);
}

void InProcessChatClient::connect(const std::string& appId, const std::string& appVersion,
                                  const std::string& userId) {
  if (!services_) return;
  // A new session: whatever the old connection still had on its way is not delivered.
  ++session_;
  open_ = true;
  connected_ = false;
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::ChatConnect;
  op.number = session_;
  op.name = appId + '\n' + appVersion;
  op.text = userId;
  send(std::move(op));
}

bool InProcessChatClient::subscribe(const std::vector<std::string>& channels) {
  if (!connected_) return false;
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::ChatSubscribe;
  op.channels = channels;
  send(std::move(op));
  return true;
}

bool InProcessChatClient::setOnlineStatus(int status) {
  if (!connected_) return false;
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::ChatStatus;
  op.number = status;
  send(std::move(op));
  return true;
}

bool InProcessChatClient::publish(const std::string& channel, const std::string& text) {
  if (!connected_) return false;
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::ChatPublish;
  op.name = channel;
  op.text = text;
  send(std::move(op));
  return true;
}

void InProcessChatClient::disconnect() {
  if (!open_) return;
  open_ = false;
  connected_ = false;
  // Events already on their way carry the old number: if session_ goes from 4 to 5, deliver drops
  // those marked 4, even after a later connect.
  ++session_;
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::ChatDisconnect;
  send(std::move(op));
}

void InProcessChatClient::deliver(const InProcessHub::Event& ev) {
  using K = InProcessHub::EventKind;
  if (!open_ || ev.session != session_) return;
  switch (ev.kind) {
    case K::ChatConnected:
      // Set before the listener is told, so that it can subscribe or publish from within
      // OnConnected.
      connected_ = true;
      listener_.OnConnected();
      break;
    case K::ChatDisconnected:
      // Both flags fall before the listener is told; cleared afterwards, they would undo a connect
      // made inside OnDisconnected.
      open_ = false;
      connected_ = false;
      listener_.OnDisconnected();
      break;
    case K::ChatSubscribed:
      listener_.OnSubscribed(ev.channels);
      break;
    case K::ChatMessage:
      listener_.OnGetMessages(ev.text, {ev.sender}, {ev.message});
      break;
    default:
      break;
  }
}

void InProcessChatClient::servicesGone() {
  // From here on connect and send do nothing, and the destructor no longer reaches for the
  // services.
  services_ = nullptr;
  open_ = false;
  connected_ = false;
}

void InProcessChatClient::send(InProcessHub::Operation op) {
  if (!services_) return;
  op.chat = id_;
  services_->hub().submit(services_->device(), std::move(op));
}

}  // namespace eng
