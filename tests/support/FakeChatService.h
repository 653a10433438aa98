#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ChatService.h"

// A chat client for tests that talks to nobody. What the game asks of it is kept in a record the
// test holds (and that outlives the client); the events the test puts in the record reach the
// listener at the client's next service call, as with a real client.
class FakeChatService : public eng::ChatService {
 public:
  // One delivery of messages on a channel.
  struct Delivery {
    std::string channel;
    std::vector<std::string> senders;
    std::vector<std::string> messages;
  };
  // What the client was asked, and what it is to deliver.
  struct Record {
    std::string appId, appVersion, userId;
    bool acceptConnection = true;  // the connection comes up at the first service call after connect
    bool connected = false;
    bool disconnected = false;
    int serviceCalls = 0;
    int status = 0;
    std::vector<std::string> subscribed;
    std::vector<std::pair<std::string, std::string>> published;  // channel, text
    std::vector<Delivery> pending;                               // delivered at the next service call
  };

  FakeChatService(eng::ChatListener& listener, std::shared_ptr<Record> record)
      : listener_(&listener), record_(std::move(record)) {}

  void connect(const std::string& appId, const std::string& appVersion, const std::string& userId) override;
  void service() override;
  bool isConnected() const override { return record_->connected; }
  bool subscribe(const std::vector<std::string>& channels) override;
  bool setOnlineStatus(int status) override;
  bool publish(const std::string& channel, const std::string& text) override;
  void disconnect() override;

 private:
  eng::ChatListener* listener_;
  std::shared_ptr<Record> record_;
  bool connecting_ = false;
};
