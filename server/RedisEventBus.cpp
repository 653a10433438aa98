/*
 * Carries room events between nodes through Redis streams. send() makes one XADD per target inbox
 * and gives the batch to the writer, while a thread blocks in XREAD on this node's inbox and posts
 * what it read. dispatch() then picks a handler by the fields an entry has. Only the reading
 * thread uses connection_ and lastId_ once start() has run.
 */
#include "server/RedisEventBus.h"

#include <chrono>
#include <memory>

#include "server/RedisScripts.h"

namespace server {

namespace {

constexpr int kBlockMs = 500;

}  // namespace

RedisEventBus::RedisEventBus(const RedisAddress& address, std::string node, Poster post, int stallMs)
    : connection_(address, 1000), node_(std::move(node)), post_(std::move(post)) {
  // The read timeout has to outlast the block, or a quiet inbox would look like a lost connection:
  // with stallMs at 3000 the wait is 3500 ms.
  connection_.setReadTimeout(kBlockMs + stallMs);
}

RedisEventBus::~RedisEventBus() {
  stop();
}

std::string RedisEventBus::inboxOf(const std::string& node) {
  return std::string(RedisScripts::kPrefix) + "inbox:" + node;
}

void RedisEventBus::send(const std::vector<std::string>& nodes, const RoomEvent& event) {
  if (!writer_) return;
  std::vector<RedisConnection::Command> commands;
  for (const std::string& node : nodes)
    commands.push_back({"XADD", inboxOf(node), "MAXLEN", "~", "10000", "*", "r", std::to_string(event.room),
                        "s", std::to_string(event.seq), "x", std::to_string(event.exceptActor), "c",
                        event.channel, "k", event.relay ? "1" : "0", "m", *event.text});
  writer_(std::move(commands));
}

void RedisEventBus::start() {
  if (running_.exchange(true)) return;
  thread_ = std::thread([this] { readLoop(); });
}

void RedisEventBus::stop() {
  if (!running_.exchange(false)) return;
  if (thread_.joinable()) thread_.join();
}

void RedisEventBus::readLoop() {
  using Kind = RedisConnection::Reply::Kind;
  while (running_) {
    auto reply = connection_.run(
        {"XREAD", "COUNT", "512", "BLOCK", std::to_string(kBlockMs), "STREAMS", inboxOf(node_), lastId_});
    if (!reply) {
      // Redis is out of reach: try again shortly, from the last entry read.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    // A block that ran out without entries gives nil and ends here, which brings the loop back to
    // running_ at least once per kBlockMs while Redis answers.
    if (reply->kind != Kind::Array || reply->items.empty()) continue;
    auto batch = std::make_shared<std::vector<std::vector<std::string>>>();
    for (const auto& stream : reply->items) {
      if (stream.items.size() < 2) continue;
      for (const auto& entry : stream.items[1].items) {
        if (entry.items.size() < 2) continue;
        // The next XREAD asks for entries after this id; a failed read leaves it unchanged, so
        // nothing is skipped.
        lastId_ = entry.items[0].text;
        std::vector<std::string> fields;
        for (const auto& field : entry.items[1].items) fields.push_back(field.text);
        batch->push_back(std::move(fields));
      }
    }
    // One post per batch keeps the entries in stream order.
    if (!batch->empty())
      post_([this, batch] {
        for (const auto& fields : *batch) dispatch(fields);
      });
  }
}

void RedisEventBus::dispatch(const std::vector<std::string>& fields) {
  RoomEvent event;
  std::string request, answer, taken, lost;
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string& key = fields[i];
    const std::string& value = fields[i + 1];
    if (key == "q")
      request = value;
    else if (key == "o")
      answer = value;
    else if (key == "g")
      taken = value;
    else if (key == "l")
      lost = value;
    else if (key == "r")
      event.room = std::stoull(value);
    else if (key == "s")
      event.seq = std::stoull(value);
    else if (key == "x")
      event.exceptActor = std::stoi(value);
    else if (key == "c")
      event.channel = value;
    else if (key == "k")
      event.relay = value == "1";
    else if (key == "m")
      event.text = std::make_shared<const std::string>(value);
  }
  // The order of these checks matters: a "g" entry also uses "r" for its room, and only what is
  // neither notice nor answer counts as a room event, which needs its "m" text.
  if (!lost.empty()) {
    if (roomLost_) roomLost_(std::stoull(lost));
    return;
  }
  if (!taken.empty()) {
    if (taken_) taken_(std::stoull(taken), event.room);
    return;
  }
  if (!request.empty()) {
    if (replies_) replies_(std::stoull(request), answer);
    return;
  }
  if (!event.text) return;
  if (seen_) seen_(event.room, event.seq);
  if (handler_) handler_(event);
}

}  // namespace server
