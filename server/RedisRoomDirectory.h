#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/Codec.h"
#include "platform/RandomSource.h"
#include "server/RedisConnection.h"
#include "server/RedisEventBus.h"
#include "server/RedisScripts.h"
#include "server/RoomDirectory.h"
#include "server/ServerLimits.h"

namespace server {

// The room directory shared by the ludo-server nodes of one Redis. Every change is one Lua script;
// one worker thread sends the scripts (all that waited, in one batch) and posts their results to
// the io thread. Requests for a place are answered through this node's inbox, after the event that
// seated the player, so no later event of the room can overtake the answer.
//
// The same thread keeps this node alive (a key with a time-to-live), clears away the players of
// nodes whose key has expired, and notices a Redis that came back empty.
class RedisRoomDirectory : public RoomDirectory {
 public:
  // Runs fn on the io thread.
  using Poster = RedisEventBus::Poster;

  // Rooms in Redis at host:port for the players of node, answering through bus's inbox; draws random
  // joins and short codes from random; a node is taken for dead ttlMs after its last sign of life.
  RedisRoomDirectory(std::string host, int port, std::string node, const ServerLimits& limits,
                     eng::RandomSource& random, RedisEventBus& bus, Poster post, int ttlMs = 3000);
  ~RedisRoomDirectory() override;

  // Starts the worker: loads the scripts, clears what an earlier run of this node left, goes alive.
  void start();
  // Stops the worker (waits for it); what waited is dropped.
  void stop();
  // Called on the io thread when the rooms were lost (Redis came back empty, or a lost connection
  // outlasted the time-to-live, so the others took this node for dead).
  void onLost(std::function<void()> lost) { lost_ = std::move(lost); }

  void create(const NewRoom& room, const Seat& seat, Done done) override;
  void join(const std::string& scope, const std::string& name, const Seat& seat, Done done) override;
  void joinRandom(const std::string& scope, const std::string& gameType, const Seat& seat,
                  Done done) override;
  void leave(uint64_t room, int actor, uint64_t player) override;
  void setRoomProperties(uint64_t room, int actor, const eng::Properties& props, Done done) override;
  void setPlayer(uint64_t room, const eng::RoomPlayer& player, bool nicknameChanged,
                 const eng::Properties& changed) override;
  void setFlag(uint64_t room, int actor, bool open, bool value) override;
  void setMaster(uint64_t room, int actor, int target, Done done) override;
  void stream(uint64_t room, int actor, const std::string& values, Done done) override;
  void chat(uint64_t room, int actor, const std::string& channel, const std::string& sender,
            const std::string& text) override;
  size_t roomCount() const override { return localRooms_.size(); }
  void clear() override;
  bool sharesPlayers() const override { return true; }
  void keepPlayer(const std::string& token, uint64_t player, const PlayerRecord& record, bool first,
                  const OwnMessage* message) override;
  void forgetPlayer(const std::string& token, uint64_t player) override;
  void takeOver(const std::string& token, uint64_t player, uint64_t rid, uint64_t seq, uint64_t mseq,
                HandedOver done) override;
  void onTaken(std::function<void(uint64_t player)> taken) override { taken_ = std::move(taken); }

  // Sends commands from the worker thread, with nothing to answer.
  void write(std::vector<RedisConnection::Command> commands);

 private:
  using Json = net::Codec::Json;
  using Script = RedisScripts::Script;
  using Reply = RedisConnection::Reply;
  // A script call and what to do with its reply on the io thread (no reply: Redis was out of reach).
  // While Redis is out of reach a job is sent again, in order, for a bounded time: any job that
  // never reached Redis, and one that may have run already only when running it twice does no harm.
  struct Job {
    Script script;  // Count: command is a plain command
    RedisConnection::Command command;
    std::function<void(const std::optional<Reply>&)> then;
    bool retry = true;
    bool harmlessTwice = false;
    std::chrono::steady_clock::time_point queued = std::chrono::steady_clock::now();
  };

  // Queues a call of script with args; then runs on the io thread.
  void call(Script script, std::vector<std::string> args,
            std::function<void(const std::optional<Reply>&)> then = {}, bool retry = true);
  // Queues a request for a place: its answer comes through the inbox.
  void ask(Script script, std::vector<std::string> args, Done done);
  // The answer to request in this node's inbox.
  void answered(uint64_t request, const std::string& answer);
  // The answer to a take-over request, parsed.
  static Handover handoverOf(const std::string& answer);
  // After a failed batch: puts back at the head of the queue the jobs that may be sent again and
  // tells the others they did not go through; true when any went back.
  bool putBack(std::deque<Job>& batch, bool unsent);
  // Waits a moment before trying an unreachable Redis again (less when stopped).
  void pause();
  void work();
  // The command that runs job with the scripts loaded now.
  RedisConnection::Command commandOf(const Job& job) const;
  // Keeps this node alive, clears away dead nodes, checks that Redis still holds the rooms.
  void keepAlive();
  bool loadScripts();
  static std::string playerJson(const std::string& nickname, const eng::Properties& props);
  static std::string fragment(const std::string& key, const eng::PropertyValue& value);
  std::string shortCode();

  RedisConnection connection_;
  std::string node_;
  ServerLimits limits_;
  eng::RandomSource& random_;
  RedisEventBus& bus_;
  Poster post_;
  int ttlMs_;
  std::function<void()> lost_;
  std::function<void(uint64_t)> taken_;

  // Worker side.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool running_ = false;
  std::thread thread_;
  std::vector<std::string> shas_;
  std::string epoch_;
  std::chrono::steady_clock::time_point lastAlive_;

  // io thread side.
  uint64_t nextRequest_ = 1;
  std::unordered_map<uint64_t, Done> pending_;
  std::unordered_map<uint64_t, HandedOver> pendingTakeOvers_;
  std::unordered_map<uint64_t, int> localRooms_;  // rooms with members here: how many
};

}  // namespace server
