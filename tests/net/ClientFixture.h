#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/NetServices.h"
#include "platform/ChatListener.h"
#include "platform/RoomListener.h"

// What a device's game hears from the room service, one line per event, and what it writes to
// the stream while it is the master client.
class RecordingRooms : public eng::RoomListener {
 public:
  void OnConnectedToMaster() override { events.push_back("master server"); }
  void OnDisconnected(const std::string& cause) override { events.push_back("disconnected: " + cause); }
  void OnCreatedRoom() override { events.push_back("created"); }
  void OnCreateRoomFailed(eng::RoomError e, const std::string&) override {
    events.push_back(std::string("create failed ") + eng::RoomErrorName(e));
  }
  void OnJoinedRoom() override { events.push_back("joined"); }
  void OnJoinRoomFailed(eng::RoomError e, const std::string&) override {
    events.push_back(std::string("join failed ") + eng::RoomErrorName(e));
  }
  void OnJoinRandomFailed(eng::RoomError e, const std::string&) override {
    events.push_back(std::string("random failed ") + eng::RoomErrorName(e));
  }
  void OnLeftRoom() override { events.push_back("left"); }
  void OnPlayerEnteredRoom(const eng::RoomPlayer& p) override { events.push_back("entered " + p.nickname); }
  void OnPlayerLeftRoom(const eng::RoomPlayer& p) override { events.push_back("gone " + p.nickname); }
  void OnMasterClientSwitched(int actor) override { events.push_back("master " + std::to_string(actor)); }
  void OnStreamWrite(std::vector<eng::StreamValue>& out) override {
    out.insert(out.end(), write.begin(), write.end());
  }
  void OnStreamRead(const std::vector<eng::StreamValue>& in) override {
    std::string line = "read";
    for (const auto& v : in) {
      if (auto* s = std::get_if<std::string>(&v)) line += " " + *s;
      if (auto* b = std::get_if<bool>(&v)) line += *b ? " true" : " false";
      if (auto* i = std::get_if<int>(&v)) line += " " + std::to_string(*i);
    }
    events.push_back(line);
  }

  // How many events equal line.
  int count(const std::string& line) const {
    return static_cast<int>(std::count(events.begin(), events.end(), line));
  }
  // True when some event starts with prefix.
  bool has(const std::string& prefix) const {
    for (const auto& e : events)
      if (e.rfind(prefix, 0) == 0) return true;
    return false;
  }

  std::vector<std::string> events;
  std::vector<eng::StreamValue> write;  // what this device sends while it is the master client
};

// What a chat client's listener hears, one line per event ("sender: text" for messages).
class RecordingChat : public eng::ChatListener {
 public:
  void OnConnected() override { events.push_back("connected"); }
  void OnDisconnected() override { events.push_back("disconnected"); }
  void OnSubscribed(const std::vector<std::string>& channels) override {
    events.push_back("subscribed " + (channels.empty() ? std::string() : channels.front()));
  }
  void OnGetMessages(const std::string&, const std::vector<std::string>& senders,
                     const std::vector<std::string>& messages) override {
    for (size_t i = 0; i < senders.size() && i < messages.size(); ++i)
      messages_.push_back(senders[i] + ": " + messages[i]);
  }
  std::vector<std::string> events;
  std::vector<std::string> messages_;
};

// One game's online services over a given transport, with a recording listener.
struct Device {
  Device(std::unique_ptr<net::Transport> transport, const net::ClientSettings& settings)
      : services(std::move(transport), settings) {
    services.rooms().setListener(&game);
  }
  eng::RoomService& rooms() { return services.rooms(); }
  // Connects with the deployment settings.
  void connect() { rooms().connect(services.settings()); }

  RecordingRooms game;
  net::NetServices services;
};

// The settings test devices use: a quick heartbeat so broken connections show within a second.
inline net::ClientSettings testSettings(const std::string& server) {
  net::ClientSettings s;
  s.server = server;
  s.service.appId = "ludo-test";
  s.service.chatAppId = "ludo-test";
  s.service.appVersion = "1.0";
  s.connectTimeout = 2;
  s.retryInterval = 0.25;
  s.pingAfter = 0.5;
  s.deadAfter = 1.5;
  return s;
}
