#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ServiceTypes.h"

namespace server {

// One room of ludo-server: its name (unique among the rooms of one application and version), its
// player limit, open and visible flags and custom properties, its members in the order they joined
// with their actor numbers, the master client, the sequence number of its events and the last
// stream value each member relayed.
class Room {
 public:
  // A member: the actor number in this room and the player it is.
  struct Member {
    int actor;
    uint64_t player;
  };

  // A new empty room.
  Room(uint64_t id, std::string scope, std::string name, int maxPlayers)
      : id_(id), scope_(std::move(scope)), name_(std::move(name)), maxPlayers_(maxPlayers) {}

  // The room's number, unique for the life of the server.
  uint64_t id() const { return id_; }
  // The application and version whose players may meet here.
  const std::string& scope() const { return scope_; }
  // The room's name.
  const std::string& name() const { return name_; }
  // The player limit.
  int maxPlayers() const { return maxPlayers_; }
  // True when nobody more can join for lack of places.
  bool full() const { return static_cast<int>(members_.size()) >= maxPlayers_; }
  // The members in the order they joined.
  const std::vector<Member>& members() const { return members_; }

  // Adds player as a new member; returns its actor number (the first is the master client).
  int add(uint64_t player);
  // Removes the member actor; when it was the master client, the earliest remaining member becomes
  // master. True when the master client changed.
  bool remove(int actor);
  // The player of actor, or 0.
  uint64_t playerOf(int actor) const;
  // Makes actor the master client; false when it is no member.
  bool setMaster(int actor);
  // The master client's actor (0 when empty).
  int master() const { return master_; }

  // The next event's sequence number.
  uint64_t nextSeq() { return ++seq_; }
  // The last event's sequence number.
  uint64_t seq() const { return seq_; }

  // Records text as actor's stream value; false when it equals the value actor last relayed.
  bool streamChanged(int actor, const std::string& text);
  // True when text equals the value actor last relayed (nothing is recorded).
  bool sameAsRelayed(int actor, const std::string& text) const;
  // The number of the last stream tick relayed or master client change (0: none yet).
  uint64_t turnSeq() const { return turnSeq_; }
  // Notes seq as the number of the last stream tick or master client change.
  void turnMoved(uint64_t seq) { turnSeq_ = seq; }

  // One relayed stream tick of the match: who sent it and its values (a JSON array).
  struct KeptTick {
    int actor;
    std::string values;
  };
  // Keeps a relayed tick for players who rejoin, up to limit of them and limitBytes of values; past
  // that the match's stream is no longer whole and nothing more is kept.
  void keepStream(int actor, const std::string& values, size_t limit, size_t limitBytes);
  // Keeps actor's departure (player, his JSON as the room showed him) among the match's ticks, as
  // {"left":player}, once the stream has begun, within the same limits.
  void keepDeparture(int actor, const std::string& player, size_t limit, size_t limitBytes);
  // Every relayed tick since the room was made, oldest first.
  const std::vector<KeptTick>& keptStream() const { return kept_; }
  // True while keptStream holds every tick relayed (none was left out for the limit).
  bool streamWhole() const { return !keptOver_; }

  bool open = true;
  bool visible = true;
  eng::Properties properties;

 private:
  uint64_t id_;
  std::string scope_;
  std::string name_;
  int maxPlayers_;
  std::vector<Member> members_;
  int master_ = 0;
  int nextActor_ = 1;
  uint64_t seq_ = 0;
  uint64_t turnSeq_ = 0;
  std::map<int, std::string> lastStream_;
  std::vector<KeptTick> kept_;
  size_t keptBytes_ = 0;
  bool keptOver_ = false;
};

}  // namespace server
