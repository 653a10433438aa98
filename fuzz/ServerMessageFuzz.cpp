// Fuzzes ludo-server's reading of client messages: the fuzzer's bytes are split into messages sent
// by three players (two of them in a room, the master streaming) and a clock that moves on. The
// server must never send anything but well-formed messages, and each player must see the events of
// his room with rising sequence numbers.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "net/Codec.h"
#include "platform/SeededRandom.h"
#include "server/RoomManager.h"

namespace {

// A player's connection that checks every message the server sends it.
class CheckingPeer : public server::Peer {
 public:
  void deliver(const std::shared_ptr<const std::string>& text, bool) override {
    auto msg = net::Codec::parse(*text);
    FuzzCheck::That(msg.has_value(), "the server sends only well-formed messages");
    if (msg->contains("rid"))
      room = (*msg)["rid"].get<uint64_t>(), lastSeq = (*msg)["seq"].get<uint64_t>();
    else if (msg->contains("seq") && (*msg)["t"] == "error") {
      // A refused stream tick names the room's last event (perhaps his own, never sent back to him):
      // never one older than an event he has had. It is no event itself.
      FuzzCheck::That((*msg)["seq"].get<uint64_t>() >= lastSeq, "an answer names the room's last event");
    } else if (msg->contains("seq") && (*msg)["t"] != "resumed") {
      uint64_t seq = (*msg)["seq"].get<uint64_t>();
      FuzzCheck::That(seq > lastSeq, "room events reach a player with rising sequence numbers");
      lastSeq = seq;
    }
  }
  void close(int, const std::string&) override { closed = true; }

  uint64_t room = 0;
  uint64_t lastSeq = 0;
  bool closed = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  server::ServerLimits limits;
  limits.maxRooms = 8;
  limits.maxConnections = 8;
  eng::SeededRandom random(7);
  server::Metrics metrics;
  std::ostringstream logText;
  server::Logger log(logText, server::Logger::Level::Debug);
  int tokens = 0;
  server::RoomManager rules(limits, random, metrics, log, [&] { return "token" + std::to_string(++tokens); });

  double now = 0;
  CheckingPeer peers[3];
  uint64_t ids[3];
  for (int i = 0; i < 3; ++i) {
    ids[i] = rules.open(peers[i], now);
    rules.receive(ids[i], R"({"t":"hello","v":1,"app":"ludo","appVersion":"1"})", now);
  }
  rules.receive(ids[0], R"({"t":"create","name":"R","props":{"Type":"Ludo"}})", now);
  rules.receive(ids[1], R"({"t":"join","name":"R"})", now);
  rules.receive(ids[1], R"({"t":"chatSub","channels":["Quorvane"]})", now);

  // Each message: one byte choosing the sender and the time that passes, then text up to a newline.
  const std::string input = FuzzCheck::Text(data, size);
  size_t at = 0;
  while (at < input.size()) {
    const unsigned char head = static_cast<unsigned char>(input[at++]);
    size_t end = input.find('\n', at);
    if (end == std::string::npos) end = input.size();
    const int who = head % 3;
    now += (head >> 2) * 0.05;
    if (!peers[who].closed) rules.receive(ids[who], std::string_view(input).substr(at, end - at), now);
    rules.tick(now);
    at = end + 1;
  }
  rules.shutdown(now);
  return 0;
}
