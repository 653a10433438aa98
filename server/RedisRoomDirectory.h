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
// The same thread keeps this node alive (a sign of life on the nodes' own clock, which a stalled
// Redis stops), clears away the players of nodes that fell silent, renews the keys of this node's
// rooms and players so that they expire once no node is left, notices a Redis that came back empty
// or a new master after a failover, and reports what Redis answers when it answers with errors.
class RedisRoomDirectory : public RoomDirectory {
 public:
  // Runs fn on the io thread.
  using Poster = RedisEventBus::Poster;

  // How patient the node is with Redis (ms).
  struct Timing {
    int deadAfter = 3000;       // a node silent this long on the nodes' clock is taken for dead
    int stall = 20000;          // the longest wait for Redis's answer before the connection is made again
    long long keyLife = 60000;  // every key expires this long after its last renewal
    int retryFor = 30000;       // how long a change waits for a Redis out of reach before it is given up
  };

  // Rooms in the Redis of address for the players of node, answering through bus's inbox; draws
  // random joins and short codes from random.
  RedisRoomDirectory(const RedisAddress& address, std::string node, const ServerLimits& limits,
                     eng::RandomSource& random, RedisEventBus& bus, Poster post, Timing timing);
  ~RedisRoomDirectory() override;

  // Starts the worker: loads the scripts, clears what an earlier run of this node left, goes alive.
  void start();
  // Stops the worker (waits for it); what waited is dropped.
  void stop();
  // Called on the io thread with the rooms that were lost, none meaning all of them: all when Redis
  // came back empty, when the others took this node for dead, or when changes waited for Redis
  // longer than they may; some when a new master lacks the last changes of those rooms.
  void onLost(std::function<void(const std::vector<uint64_t>&)> lost) { lost_ = std::move(lost); }
  // Called on the io thread when what Redis does changes: a line naming the trouble (its error reply,
  // or why it cannot be reached), or empty once it answers normally again.
  void onTrouble(std::function<void(const std::string&)> trouble) { trouble_ = std::move(trouble); }

  void create(const NewRoom& room, const Seat& seat, Done done) override;
  void join(const std::string& scope, const std::string& name, const Seat& seat, Done done) override;
  void joinRandom(const std::string& scope, const std::string& gameType, int seats, const Seat& seat,
                  Done done) override;
  void leave(uint64_t room, int actor, uint64_t player) override;
  void setRoomProperties(uint64_t room, int actor, const eng::Properties& props, Done done) override;
  void setPlayer(uint64_t room, const eng::RoomPlayer& player, bool nicknameChanged,
                 const eng::Properties& changed) override;
  void setFlag(uint64_t room, int actor, bool open, bool value) override;
  void setMaster(uint64_t room, int actor, int target, std::optional<uint64_t> seen, Done done) override;
  void stream(uint64_t room, int actor, const std::string& values, Done done) override;
  void chat(uint64_t room, int actor, const std::string& channel, const std::string& sender,
            const std::string& text) override;
  void rejoin(uint64_t room, int actor, uint64_t player, Rejoined done) override;
  void presence(uint64_t room, int actor, uint64_t player, bool away, double grace) override;
  size_t roomCount() const override { return localRooms_.size(); }
  void clear() override;
  bool sharesPlayers() const override { return true; }
  void keepPlayer(const std::string& token, uint64_t player, const PlayerRecord& record, bool first,
                  const OwnMessage* message) override;
  void forgetPlayer(const std::string& token, uint64_t player) override;
  void rekeyPlayer(const std::string& oldToken, const std::string& newToken, uint64_t player) override;
  void takeOver(const std::string& token, uint64_t player, uint64_t rid, uint64_t seq, uint64_t mseq, bool whole,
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
  // The room has had event seq (io thread).
  void seen(uint64_t room, uint64_t seq);
  // This node no longer has members in room (io thread).
  void forgetRoom(uint64_t room);
  // Before anything else on a Redis this node has not worked with before (a new master after a
  // failover, a restarted Redis): fences it, learning which rooms lack what was seen here; false
  // when that could not be done yet (worker).
  bool fence();
  // After a failover the requests still waiting are refused (io thread).
  void refusePending();
  // The seq of a script's reply that numbered an event (0: none).
  static uint64_t seqOf(const Reply& reply);
  // Records a trouble seen by the worker and tells the io thread when it differs from the last one.
  void report(const std::string& trouble);
  // The answer to a take-over request, parsed.
  static Handover handoverOf(const std::string& answer);
  // After a failed batch: puts back at the head of the queue the jobs that may be sent again and
  // tells the others they did not go through; true when any went back.
  bool putBack(std::deque<Job>& batch, bool unsent);
  // A room change was given up: the node's matches can no longer be kept alike on every side.
  void gaveUp();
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
  Timing timing_;
  std::function<void(const std::vector<uint64_t>&)> lost_;
  std::function<void(const std::string&)> trouble_;
  std::function<void(uint64_t)> taken_;

  // Worker side.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool running_ = false;
  std::thread thread_;
  std::vector<std::string> shas_;
  std::string epoch_;
  bool beaten_ = false;   // this node has given a sign of life in this Redis
  std::string reached_;   // the Redis this node works with (host, port and run id)
  std::string reported_;  // the trouble last reported (empty: none)
  std::chrono::steady_clock::time_point nextTouch_;

  // io thread side.
  uint64_t nextRequest_ = 1;
  std::unordered_map<uint64_t, Done> pending_;
  std::unordered_map<uint64_t, HandedOver> pendingTakeOvers_;
  std::unordered_map<uint64_t, int> localRooms_;  // rooms with members here: how many
  std::mutex knownMutex_;                         // the worker reads known_ for a fence
  std::unordered_map<uint64_t, uint64_t> known_;  // ... and the last event of each seen here
};

}  // namespace server
