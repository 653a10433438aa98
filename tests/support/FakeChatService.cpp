/*
 * Acts as a chat client in memory: requests are noted in the shared record, and the listener is
 * called only from service. connect just marks a connection as wanted; the next service call
 * brings it up if the record accepts it, then hands over pending messages in the same call. Until
 * then subscribe, setOnlineStatus and publish return false and note nothing.
 */
#include "FakeChatService.h"

void FakeChatService::connect(const std::string& id, const std::string& version, const std::string& user) {
  record_->appId = id;
  record_->appVersion = version;
  record_->userId = user;
  connecting_ = true;
}

void FakeChatService::service() {
  Record& r = *record_;
  ++r.serviceCalls;
  if (!listener_) return;
  if (connecting_ && r.acceptConnection) {
    connecting_ = false;
    r.connected = true;
    listener_->OnConnected();
  }
  if (!r.connected) return;
  std::vector<Delivery> due;
  // Emptied before the loop, so deliveries added by a callback wait for the next call.
  due.swap(r.pending);
  // Tested for each delivery, since a callback may call disconnect, which clears the listener.
  for (const Delivery& d : due)
    if (listener_) listener_->OnGetMessages(d.channel, d.senders, d.messages);
}

bool FakeChatService::subscribe(const std::vector<std::string>& channels) {
  if (!record_->connected) return false;
  record_->subscribed.insert(record_->subscribed.end(), channels.begin(), channels.end());
  return true;
}

bool FakeChatService::setOnlineStatus(int status) {
  if (!record_->connected) return false;
  record_->status = status;
  return true;
}

bool FakeChatService::publish(const std::string& channel, const std::string& text) {
  if (!record_->connected) return false;
  record_->published.emplace_back(channel, text);
  return true;
}

void FakeChatService::disconnect() {
  record_->connected = false;
  record_->disconnected = true;
  listener_ = nullptr;
}
