#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/Codec.h"
#include "platform/RandomSource.h"
#include "server/EventBus.h"
#include "server/Room.h"
#include "server/RoomDirectory.h"
#include "server/ServerLimits.h"

namespace server {

// The room directory of a single ludo-server: every room in this process's memory, every answer
// given at once, every event handed to the bus for this one node.
class MemoryRoomDirectory : public RoomDirectory {
 public:
  // Rooms under limits for players of node, random joins and short codes drawn from random.
  MemoryRoomDirectory(const ServerLimits& limits, eng::RandomSource& random, EventBus& bus, std::string node);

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
  size_t roomCount() const override { return rooms_.size(); }
  void clear() override;

 private:
  using Json = net::Codec::Json;

  // Seats seat in room, tells the others and answers done.
  void enter(Room& room, const Seat& seat, const Done& done);
  // Numbers msg as room's next event and sends it; returns its number. (The stream's relays are
  // spliced by stream itself.)
  uint64_t broadcast(Room& room, Json msg, int exceptActor, const std::string& channel = "");
  // The room as its members see it.
  eng::RoomState snapshot(const Room& room) const;
  // A fresh short room code, unique in scope.
  std::string shortCode(const std::string& scope);
  Room* room(uint64_t id);
  static std::string nameKey(const std::string& scope, const std::string& name) {
    return scope + '\n' + name;
  }

  ServerLimits limits_;
  eng::RandomSource& random_;
  EventBus& bus_;
  std::string node_;
  std::vector<std::string> self_;  // where this directory's events go: this node alone
  uint64_t nextRoom_ = 1;
  std::map<uint64_t, std::unique_ptr<Room>> rooms_;
  std::unordered_map<std::string, uint64_t> names_;
  std::unordered_map<uint64_t, eng::RoomPlayer> people_;  // by player: how the others see him
};

}  // namespace server
