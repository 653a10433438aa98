/*
 * Keeps one optional room beside this device's nickname and properties, and applies requests to
 * them on the spot without calling the listener. Room edits made while no room is held change
 * nothing in it, yet still raise the change counter. Entering a room replaces the local nickname
 * and properties with those of its local player.
 */
#include "FakeRoomService.h"

#include <algorithm>

void FakeRoomService::disconnect() {
  ++changes_;
  connected_ = false;
  room_.reset();
}

void FakeRoomService::setLocalProperties(const eng::Properties& props) {
  ++changes_;
  // Keys merge rather than replace: {a:1, b:2} given {b:3} becomes {a:1, b:3}, and the whole
  // merged set is copied to the local player.
  for (const auto& [key, value] : props) local_[key] = value;
  if (!room_) return;
  for (eng::RoomPlayer& p : room_->players)
    if (p.isLocal) p.properties = local_;
}

int FakeRoomService::localActor() const {
  if (!room_) return 0;
  for (const eng::RoomPlayer& p : room_->players)
    if (p.isLocal) return p.actor;
  return 0;
}

bool FakeRoomService::isMasterClient() const {
  return room_ && room_->masterActor == localActor();
}

void FakeRoomService::setRoomOpen(bool open) {
  ++changes_;
  if (room_) room_->isOpen = open;
}

void FakeRoomService::setRoomVisible(bool visible) {
  ++changes_;
  if (room_) room_->isVisible = visible;
}

void FakeRoomService::setRoomProperties(const eng::Properties& props) {
  ++changes_;
  if (!room_) return;
  for (const auto& [key, value] : props) room_->properties[key] = value;
}

void FakeRoomService::setMasterClient(int actor) {
  ++changes_;
  if (room_) room_->masterActor = actor;
}

void FakeRoomService::enterRoom(const eng::RoomState& room) {
  ++changes_;
  room_ = room;
  for (const eng::RoomPlayer& p : room_->players) {
    if (!p.isLocal) continue;
    nickname_ = p.nickname;
    local_ = p.properties;
  }
}

void FakeRoomService::removePlayer(const std::string& nickname) {
  ++changes_;
  if (!room_) return;
  // Removes every player with this nickname, the local one included; masterActor keeps its value.
  std::erase_if(room_->players, [&](const eng::RoomPlayer& p) { return p.nickname == nickname; });
}
