#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/Codec.h"
#include "net/Protocol.h"
#include "platform/ScriptedRandom.h"
#include "server/RoomManager.h"

// A connection for the room rules that records what it is sent and how it was closed.
class RecordingPeer : public server::Peer {
 public:
  using Json = net::Codec::Json;

  void deliver(const std::shared_ptr<const std::string>& text, bool) override { texts.push_back(*text); }
  void close(int code, const std::string& reason) override {
    closeCode = code;
    closeReason = reason;
  }
  // Every message received of type (all types when empty), in order.
  std::vector<Json> of(const std::string& type = "") const {
    std::vector<Json> out;
    for (const auto& text : texts) {
      Json msg = Json::parse(text);
      if (type.empty() || msg["t"] == type) out.push_back(msg);
    }
    return out;
  }
  // The last message of type; a null JSON when there is none.
  Json last(const std::string& type) const {
    auto all = of(type);
    return all.empty() ? Json() : all.back();
  }
  // The codes of the errors received.
  std::vector<std::string> errors() const {
    std::vector<std::string> codes;
    for (const auto& e : of(net::Protocol::kError)) codes.push_back(e["code"]);
    return codes;
  }

  std::vector<std::string> texts;
  int closeCode = 0;
  std::string closeReason;
};

// The room rules with recording connections, deterministic tokens and a clock the test moves.
class RulesTest : public ::testing::Test {
 protected:
  using Json = net::Codec::Json;
  using P = net::Protocol;

  struct Client {
    RecordingPeer peer;
    uint64_t id = 0;
    std::string token;
  };

  server::RoomManager& rules() {
    if (!rules_)
      rules_ = std::make_unique<server::RoomManager>(limits, random, metrics, log,
                                                     [this] { return "token-" + std::to_string(++tokens_); });
    return *rules_;
  }
  // A new connection from address that has said hello for app "ludo" at version.
  Client& connect(const std::string& nick = "", const std::string& version = "1.0") {
    Client& c = clients.emplace_back();
    c.id = rules().open(c.peer, now, address);
    send(c, {{"t", P::kHello}, {"v", P::kVersion}, {"app", "ludo"}, {"appVersion", version}});
    Json welcome = c.peer.last(P::kWelcome);
    c.token = welcome.is_object() ? welcome.value("token", "") : "";
    if (!nick.empty()) send(c, {{"t", P::kNick}, {"name", nick}});
    return c;
  }
  void send(Client& c, const Json& msg) { rules().receive(c.id, msg.dump(), now); }
  void sendText(Client& c, const std::string& text) { rules().receive(c.id, text, now); }
  // c creates the room name with props (player limit max).
  void create(Client& c, const std::string& name, Json props = Json::object(), int max = 2) {
    send(c, {{"t", P::kCreate}, {"name", name}, {"max", max}, {"props", props}});
  }
  void join(Client& c, const std::string& name) { send(c, {{"t", P::kJoin}, {"name", name}}); }
  void streamOut(Client& c, Json values) { send(c, {{"t", P::kStream}, {"values", values}}); }

  server::ServerLimits limits;
  std::string address;  // the client address of the next connections (empty: not counted)
  eng::ScriptedRandom random{3};
  server::Metrics metrics;
  std::ostringstream logText;
  server::Logger log{logText, server::Logger::Level::Debug};
  double now = 0;
  std::deque<Client> clients;

 private:
  std::unique_ptr<server::RoomManager> rules_;
  int tokens_ = 0;
};
