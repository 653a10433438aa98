#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "server/EventBus.h"
#include "server/RedisConnection.h"

namespace server {

// The event bus of a ludo-server node sharing its rooms through Redis: each node has an inbox stream
// that the room scripts add to, and one thread here waits on it (XREAD BLOCK), carrying on from the
// last entry it read after a lost connection, and posts what comes to the io thread.
class RedisEventBus : public EventBus {
 public:
  // Runs fn on the io thread.
  using Poster = std::function<void(std::function<void()>)>;
  // Runs commands on a Redis connection, off the io thread.
  using Writer = std::function<void(std::vector<RedisConnection::Command>)>;
  // An answer to a request of this node, in its inbox: the request's number and the answer's JSON.
  using ReplyHandler = std::function<void(uint64_t request, const std::string& answer)>;
  // Another node took over a player of this node, who had a place in room (0: none).
  using TakenHandler = std::function<void(uint64_t player, uint64_t room)>;
  // An event of room numbered seq came in.
  using SeenHandler = std::function<void(uint64_t room, uint64_t seq)>;
  // The room lacks, in a new master, an event some node has seen.
  using LostHandler = std::function<void(uint64_t room)>;

  // The inbox of node on the Redis of address, waiting at most stallMs for an answer; posts
  // through post.
  RedisEventBus(const RedisAddress& address, std::string node, Poster post, int stallMs);
  ~RedisEventBus() override;

  void listen(Handler handler) override { handler_ = std::move(handler); }
  // Adds event to the inbox of each of nodes (through the writer).
  void send(const std::vector<std::string>& nodes, const RoomEvent& event) override;

  // Hands the answers to this node's requests to handler.
  void onReply(ReplyHandler handler) { replies_ = std::move(handler); }
  // Hands the notices of players taken over by other nodes to handler.
  void onTaken(TakenHandler handler) { taken_ = std::move(handler); }
  // Tells handler the room and number of every event that comes in, before it is handed on.
  void onSeen(SeenHandler handler) { seen_ = std::move(handler); }
  // Hands the notices of rooms that lost their last changes to handler.
  void onRoomLost(LostHandler handler) { roomLost_ = std::move(handler); }
  // Sends commands through writer.
  void useWriter(Writer writer) { writer_ = std::move(writer); }
  // Starts reading the inbox from its first entry.
  void start();
  // Stops reading (waits for the thread).
  void stop();
  // The inbox key of node.
  static std::string inboxOf(const std::string& node);

 private:
  void readLoop();
  // Hands one inbox entry's fields to the handlers (on the io thread).
  void dispatch(const std::vector<std::string>& fields);

  RedisConnection connection_;
  std::string node_;
  Poster post_;
  Handler handler_;
  ReplyHandler replies_;
  TakenHandler taken_;
  SeenHandler seen_;
  LostHandler roomLost_;
  Writer writer_;
  std::string lastId_ = "0-0";
  std::atomic<bool> running_{false};
  std::thread thread_;
};

}  // namespace server
