/*
 * Turns room calls into operations for the hub, and applies the events that come back to a local
 * copy of the room. Request methods fill an Operation and pass it on without waiting for an
 * answer. deliver is the return path: it updates the flags, room_ and actor_ before it calls the
 * listener, so a callback already sees the new state. room_ and actor_ count only while inRoom_ is
 * true. tick is separate from both and writes the stream from the frame clock.
 */
#include "platform/InProcessRoomClient.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace eng {

namespace {
// Keys in changes overwrite, other keys stay and none is removed: {a:1, b:1} with {b:2} becomes
// {a:1, b:2}.
void merge(Properties& into, const Properties& changes) {
  for (const auto& [key, value] : changes) into[key] = value;
}

// The hub keeps players of different applications and versions apart.
std::string partition(const std::string& appId, const std::string& appVersion) {
  // The newline keeps the two parts from running together: "ab" with "c" and "a" with "bc" would
  // otherwise give the same key.
  return appId + '\n' + appVersion;
}
}  // namespace

InProcessRoomClient::InProcessRoomClient(InProcessHub& hub, int device) : hub_(hub), device_(device) {}

void InProcessRoomClient::connect(const ServiceSettings& settings) {
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::Connect;
  op.name = partition(settings.appId, settings.appVersion);
  send(std::move(op));
}

void InProcessRoomClient::disconnect() {
  send(InProcessHub::OpKind::Disconnect);
}

void InProcessRoomClient::setNickname(const std::string& nickname) {
  nickname_ = nickname;
  // Outside a room player returns null and only nickname_ changes; sendAsPlayer then carries it
  // with the next create or join.
  if (RoomPlayer* me = player(actor_)) me->nickname = nickname;
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::Nickname;
  op.text = nickname;
  send(std::move(op));
}

void InProcessRoomClient::setLocalProperties(const Properties& props) {
  merge(properties_, props);
  if (RoomPlayer* me = player(actor_)) merge(me->properties, props);
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::PlayerProperties;
  // Only the keys given here travel; the merged set in properties_ goes out with a create or join.
  op.properties = props;
  send(std::move(op));
}

void InProcessRoomClient::createRoom(const std::string& name, const RoomOptions& options) {
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::CreateRoom;
  op.name = name;
  op.options = options;
  sendAsPlayer(std::move(op));
}

void InProcessRoomClient::joinRoom(const std::string& name) {
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::JoinRoom;
  op.name = name;
  sendAsPlayer(std::move(op));
}

void InProcessRoomClient::joinRandomRoom() {
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::JoinRandom;
  sendAsPlayer(std::move(op));
}

void InProcessRoomClient::leaveRoom() {
  send(InProcessHub::OpKind::LeaveRoom);
}

void InProcessRoomClient::setRoomOpen(bool open) {
  // Outside a room the request is dropped and nothing reaches the hub.
  if (!inRoom_) return;
  room_.isOpen = open;
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::RoomOpen;
  op.flag = open;
  send(std::move(op));
}

void InProcessRoomClient::setRoomVisible(bool visible) {
  if (!inRoom_) return;
  room_.isVisible = visible;
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::RoomVisible;
  op.flag = visible;
  send(std::move(op));
}

void InProcessRoomClient::setRoomProperties(const Properties& props) {
  if (!inRoom_) return;
  merge(room_.properties, props);
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::RoomProperties;
  op.properties = props;
  send(std::move(op));
}

// Unlike the room setters this leaves room_ alone: isMasterClient keeps its answer until
// MasterSwitched is delivered.
void InProcessRoomClient::setMasterClient(int actor) {
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::MasterClient;
  op.number = actor;
  send(std::move(op));
}

void InProcessRoomClient::deliver(const InProcessHub::Event& ev) {
  using K = InProcessHub::EventKind;
  RoomListener* to = listener_;
  switch (ev.kind) {
    case K::ConnectedToMaster:
      connected_ = true;
      if (to) to->OnConnectedToMaster();
      break;
    case K::Disconnected:
      connected_ = false;
      inLobby_ = false;
      // Runs before the callback, so inside OnDisconnected room() is null and localActor() is 0.
      leaveView();
      if (to) to->OnDisconnected(ev.text);
      break;
    case K::CreatedRoom:
      // Changes no state: inRoom_ is set by JoinedRoom, so room() can still be null in this
      // callback.
      if (to) to->OnCreatedRoom();
      break;
    case K::CreateRoomFailed:
      if (to) to->OnCreateRoomFailed(ev.error, ev.text);
      break;
    case K::JoinedRoom:
      room_ = *ev.room;
      actor_ = ev.actor;
      // Must be set before player is called below, which returns null while inRoom_ is false.
      inRoom_ = true;
      // What this device set since it asked to join is already its own view.
      for (RoomPlayer& p : room_.players) p.isLocal = p.actor == actor_;
      if (RoomPlayer* me = player(actor_)) {
        me->nickname = nickname_;
        me->properties = properties_;
      }
      // Forgets what was sent in an earlier room, so the first values written in this one go out
      // even if they are the same.
      lastSent_.clear();
      sentAny_ = false;
      if (to) to->OnJoinedRoom();
      break;
    case K::JoinRoomFailed:
      if (to) to->OnJoinRoomFailed(ev.error, ev.text);
      break;
    case K::JoinRandomFailed:
      if (to) to->OnJoinRandomFailed(ev.error, ev.text);
      break;
    case K::LeftRoom:
      leaveView();
      if (to) to->OnLeftRoom();
      break;
    case K::PlayerEntered:
      if (!inRoom_) break;
      room_.players.push_back(ev.player);
      if (to) to->OnPlayerEnteredRoom(ev.player);
      break;
    case K::PlayerLeft: {
      auto it = std::find_if(room_.players.begin(), room_.players.end(),
                             [&](const RoomPlayer& p) { return p.actor == ev.actor; });
      if (!inRoom_ || it == room_.players.end()) break;
      // Moved out before the erase, so the listener still gets the whole player although the list
      // no longer holds it.
      RoomPlayer gone = std::move(*it);
      room_.players.erase(it);
      if (to) to->OnPlayerLeftRoom(gone);
      break;
    }
    case K::MasterSwitched:
      if (!inRoom_) break;
      room_.masterActor = ev.actor;
      if (to) to->OnMasterClientSwitched(ev.actor);
      break;
    case K::PlayerChanged:
      if (RoomPlayer* p = inRoom_ ? player(ev.player.actor) : nullptr) {
        p->nickname = ev.player.nickname;
        // Replaces the whole set, where RoomChanged merges; ev.properties is only passed on to the
        // listener.
        p->properties = ev.player.properties;
        if (to) to->OnPlayerPropertiesUpdate(*p, ev.properties);
      }
      break;
    case K::RoomOpen:
      if (inRoom_) room_.isOpen = ev.flag;
      break;
    case K::RoomVisible:
      if (inRoom_) room_.isVisible = ev.flag;
      break;
    case K::RoomChanged:
      if (!inRoom_) break;
      merge(room_.properties, ev.properties);
      if (to) to->OnRoomPropertiesUpdate(ev.properties);
      break;
    case K::StreamRead:
      if (inRoom_ && to) to->OnStreamRead(*ev.values);
      break;
    default:
      break;
  }
}

void InProcessRoomClient::tick(double clock, double rate) {
  if (rate <= 0) rate = stream_.sendRate;
  if (rate <= 0) return;
  // Counts whole ticks since clock zero: 0.35 s at 10 per second is 3. The small addition catches
  // products that land just under a whole number, such as 0.29 * 100, which would otherwise floor
  // to 28.
  auto tick = static_cast<int64_t>(std::floor(clock * rate + 1e-9));
  if (tick == lastTick_) return;
  // Recorded before the master check, so a device that becomes master within a tick waits for the
  // next one. A frame that jumps from tick 3 to tick 6 writes once, not three times.
  lastTick_ = tick;
  if (!listener_ || !isMasterClient()) return;
  writing_.clear();
  listener_->OnStreamWrite(writing_);
  if (writing_.empty()) return;
  if (stream_.onChangeOnly && sentAny_ && writing_ == lastSent_) return;
  lastSent_ = writing_;
  sentAny_ = true;
  InProcessHub::Operation op;
  op.kind = InProcessHub::OpKind::Stream;
  // A copy of its own, because writing_ is cleared and refilled at the next tick while the hub may
  // still hold these values.
  op.values = std::make_shared<const std::vector<StreamValue>>(writing_);
  send(std::move(op));
}

void InProcessRoomClient::send(InProcessHub::OpKind kind) {
  InProcessHub::Operation op;
  op.kind = kind;
  send(std::move(op));
}

void InProcessRoomClient::send(InProcessHub::Operation op) {
  hub_.submit(device_, std::move(op));
}

// Overwrites text and properties with the player's identity as it is now, so callers must not put
// anything of their own in those two fields.
void InProcessRoomClient::sendAsPlayer(InProcessHub::Operation op) {
  op.text = nickname_;
  op.properties = properties_;
  send(std::move(op));
}

// The pointer leads into room_.players, so it must not be kept across a change to that list.
RoomPlayer* InProcessRoomClient::player(int actor) {
  if (!inRoom_) return nullptr;
  for (RoomPlayer& p : room_.players)
    if (p.actor == actor) return &p;
  return nullptr;
}

void InProcessRoomClient::leaveView() {
  // Leaves nickname_ and properties_ alone, as they go with the player into the next room.
  inRoom_ = false;
  actor_ = 0;
  room_ = RoomState();
}

}  // namespace eng
