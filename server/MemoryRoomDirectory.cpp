/*
 * Keeps the rooms of one process and carries out each request at once, answering through the
 * caller's callback before the method returns. Three maps have to agree: rooms_ owns the rooms by
 * number, names_ finds that number by scope and name, and people_ holds what the others see of a
 * seated player. A change to a room is made first, then numbered with the room's next sequence
 * number and sent to the bus, so the event tells of something already done. No lock is taken here,
 * so calls must not overlap.
 */
#include "server/MemoryRoomDirectory.h"

#include <vector>

#include "net/Protocol.h"

namespace server {

using net::Codec;
using net::Protocol;

namespace {

// Leaves the outcome's other fields at their defaults; stream adds seq itself when it refuses a
// tick.
RoomDirectory::Outcome failure(const char* code, std::string message) {
  RoomDirectory::Outcome o;
  o.code = code;
  o.message = std::move(message);
  return o;
}

}  // namespace

// self_ is built from node_, which works because the class declares node_ first. The limits are
// copied, so a later change to the caller's object has no effect here.
MemoryRoomDirectory::MemoryRoomDirectory(const ServerLimits& limits, eng::RandomSource& random, EventBus& bus,
                                         std::string node)
    : limits_(limits), random_(random), bus_(bus), node_(std::move(node)), self_{node_} {}

// Both refusals come before a number is taken or a map is changed, so a failed create leaves no
// half-made room behind.
void MemoryRoomDirectory::create(const NewRoom& wanted, const Seat& seat, Done done) {
  if (rooms_.size() >= limits_.maxRooms)
    return done(failure(Protocol::kTooManyRooms, "the server holds as many rooms as it can"));
  std::string name = wanted.name.empty() ? shortCode(wanted.scope) : wanted.name;
  if (names_.count(nameKey(wanted.scope, name)))
    return done(failure(Protocol::kNameTaken, "a room called " + name + " exists"));
  // Numbers start at 1 and are not handed out twice, which leaves 0 free to mean "in no room", as
  // PlayerSession uses it.
  uint64_t id = nextRoom_++;
  auto made = std::make_unique<Room>(id, wanted.scope, name, wanted.maxPlayers);
  made->open = wanted.open;
  made->visible = wanted.visible;
  made->properties = wanted.properties;
  // Taken before the pointer moves into the map: the move passes on ownership but the Room itself
  // stays put, so r remains valid for enter.
  Room& r = *made;
  rooms_.emplace(id, std::move(made));
  names_.emplace(nameKey(wanted.scope, name), id);
  enter(r, seat, done);
}

void MemoryRoomDirectory::join(const std::string& scope, const std::string& name, const Seat& seat,
                               Done done) {
  // A room that is not visible can still be joined by its name; only joinRandom looks at that
  // flag.
  auto found = names_.find(nameKey(scope, name));
  if (found == names_.end()) return done(failure(Protocol::kNoSuchRoom, "no room called " + name));
  Room& r = *rooms_.at(found->second);
  if (!r.open) return done(failure(Protocol::kRoomClosed, "the room " + name + " is closed"));
  if (r.full()) return done(failure(Protocol::kRoomFull, "the room " + name + " is full"));
  enter(r, seat, done);
}

void MemoryRoomDirectory::joinRandom(const std::string& scope, const std::string& gameType, int seats,
                                     const Seat& seat, Done done) {
  // Rooms of the wanted type are preferred, not required. With three joinable rooms of which one
  // has the type, the pool is that one; with none of the type, it is all three. An empty gameType
  // puts every candidate in others, and seats of 0 or less accepts any size.
  std::vector<Room*> matching, others;
  for (auto& [id, r] : rooms_) {
    if (r->scope() != scope || !r->open || !r->visible || r->full()) continue;
    if (seats > 0 && r->maxPlayers() != seats) continue;
    bool same = !gameType.empty() && eng::PropertyText(r->properties, "Type") == gameType;
    (same ? matching : others).push_back(r.get());
  }
  std::vector<Room*>& pool = matching.empty() ? others : matching;
  if (pool.empty()) return done(failure(Protocol::kNoOpenRoom, "no open room to join"));
  enter(*pool[random_.range(0, static_cast<int>(pool.size()))], seat, done);
}

// The newcomer must be in both the room and people_ before the snapshot, which leaves out members
// it finds no person for. He is excepted from the event and learns of his own entry from the
// outcome, whose seq is that event's number. r is still used after the broadcast, so an event
// handler that runs at once must not remove the room.
void MemoryRoomDirectory::enter(Room& r, const Seat& seat, const Done& done) {
  int actor = r.add(seat.player);
  eng::RoomPlayer self{actor, seat.nickname, seat.properties, false};
  people_[seat.player] = self;
  uint64_t seq = broadcast(r, {{"t", Protocol::kEntered}, {"player", Codec::fromPlayer(self)}}, actor);
  Outcome o;
  o.room = r.id();
  o.actor = actor;
  o.seq = seq;
  o.state = snapshot(r);
  done(o);
}

void MemoryRoomDirectory::leave(uint64_t id, int actor, uint64_t player) {
  Room* r = room(id);
  // An actor number alone is not enough: the player must still hold that seat, or a late request
  // could remove somebody else.
  if (!r || r->playerOf(actor) != player) return;
  // A departure during a match has its place among the match's ticks, so that a rejoining game
  // rebuilds it at the same point of the match.
  if (auto person = people_.find(player); person != people_.end())
    r->keepDeparture(actor, Codec::text(Codec::fromPlayer(person->second)), limits_.maxKeptStream,
                     limits_.maxKeptStreamBytes);
  // The person goes only after keepDeparture has written him down, and before remove, while the
  // room can still tell whose seat this is.
  people_.erase(r->playerOf(actor));
  r->remove(actor);
  if (r->members().empty()) {
    // The name goes first because its key is read from the room, which the next line destroys.
    names_.erase(nameKey(r->scope(), r->name()));
    rooms_.erase(id);
    return;
  }
  // Sent after the removal, so the master named is the one the room has without the departed
  // player.
  broadcast(*r, {{"t", Protocol::kGone}, {"actor", actor}, {"master", r->master()}}, 0);
}

void MemoryRoomDirectory::setRoomProperties(uint64_t id, int actor, const eng::Properties& props, Done done) {
  Room* r = room(id);
  if (!r) return done(failure(Protocol::kNotInRoom, "not in a room"));
  // Counts the size the table would have, so that keys already present cost nothing. With a limit
  // of 10, 9 properties held and 3 sent of which 1 exists, the count is 11 and the whole request
  // is refused with nothing written.
  size_t count = r->properties.size();
  for (const auto& entry : props)
    if (!r->properties.count(entry.first)) ++count;
  if (count > limits_.maxProperties)
    return done(failure(Protocol::kBadProps,
                        "a table may hold at most " + std::to_string(limits_.maxProperties) + " properties"));
  for (const auto& [key, value] : props) r->properties[key] = value;
  broadcast(*r, {{"t", Protocol::kRoomProps}, {"props", Codec::fromProperties(props)}}, actor);
  done({});
}

void MemoryRoomDirectory::setPlayer(uint64_t id, const eng::RoomPlayer& player, bool nicknameChanged,
                                    const eng::Properties& changed) {
  const int actor = player.actor;
  const std::string& nickname = player.nickname;
  Room* r = room(id);
  if (!r) return;
  auto person = people_.find(r->playerOf(actor));
  if (person == people_.end()) return;
  // A nickname change goes out alone with an empty props table, and whatever is in changed is not
  // applied on this path.
  if (nicknameChanged) {
    person->second.nickname = nickname;
    broadcast(
        *r, {{"t", Protocol::kPlayerProps}, {"actor", actor}, {"nick", nickname}, {"props", Json::object()}},
        actor);
    return;
  }
  for (const auto& [key, value] : changed) person->second.properties[key] = value;
  broadcast(*r, {{"t", Protocol::kPlayerProps}, {"actor", actor}, {"props", Codec::fromProperties(changed)}},
            actor);
}

void MemoryRoomDirectory::setFlag(uint64_t id, int actor, bool open, bool value) {
  Room* r = room(id);
  if (!r) return;
  // open chooses which of the two flags is set. Setting the value it already has sends no event;
  // otherwise the event carries both flags.
  bool& flag = open ? r->open : r->visible;
  if (flag == value) return;
  flag = value;
  broadcast(*r, {{"t", Protocol::kRoomFlags}, {"open", r->open}, {"visible", r->visible}}, actor);
}

void MemoryRoomDirectory::setMaster(uint64_t id, int, int target, std::optional<uint64_t> seen, Done done) {
  Room* r = room(id);
  if (!r || r->playerOf(target) == 0)
    return done(failure(Protocol::kBadMaster, "no such player in the room"));
  // Guards against a hand-over decided on an old view. With seen at 40, a turnSeq of 42 is refused
  // and one of 40 goes through; without seen the check is skipped.
  if (seen && r->turnSeq() > *seen)
    return done(failure(Protocol::kStaleMaster, "the turn moved on after the request was made"));
  // Everyone hears who is master, even when the request names the one who already is.
  r->setMaster(target);
  // Written as its text, without a JSON tree: every hand-over of a match's turns comes this way.
  RoomEvent event;
  event.room = r->id();
  event.seq = r->nextSeq();
  r->turnMoved(event.seq);
  event.text = std::make_shared<const std::string>(Codec::masterRelay(target, event.seq));
  bus_.send(self_, event);
  done({});
}

void MemoryRoomDirectory::stream(uint64_t id, int actor, const std::string& values, Done done) {
  Room* r = room(id);
  // Someone who is not master gets the notMaster refusal, with the room's current number, only if
  // his values differ from those relayed. If they are the same he falls through to the quieter
  // "unchanged" answer, which also covers a missing room and a master whose values did not change.
  if (r && r->master() != actor && !r->sameAsRelayed(actor, values)) {
    Outcome refused = failure(Protocol::kNotMaster, "not the master client: the tick was not relayed");
    refused.seq = r->seq();
    return done(refused);
  }
  if (!r || r->master() != actor || !r->streamChanged(actor, values))
    return done(failure("unchanged", "not relayed"));
  r->keepStream(actor, values, limits_.maxKeptStream, limits_.maxKeptStreamBytes);
  // The relay is spliced around the values' own text: no JSON tree is built or printed for it, and
  // every member here gets the same buffer.
  RoomEvent event;
  event.room = r->id();
  event.seq = r->nextSeq();
  r->turnMoved(event.seq);
  event.text = std::make_shared<const std::string>(Codec::streamRelay(actor, values, event.seq));
  event.relay = true;
  event.exceptActor = actor;
  bus_.send(self_, event);
  done({});
}

void MemoryRoomDirectory::chat(uint64_t id, int actor, const std::string& channel, const std::string& sender,
                               const std::string& text) {
  Room* r = room(id);
  if (!r) return;
  // The sender's actor tells him apart from a player who took the same nickname.
  broadcast(
      *r,
      {{"t", Protocol::kChat}, {"channel", channel}, {"sender", sender}, {"actor", actor}, {"text", text}}, 0,
      channel);
}

void MemoryRoomDirectory::rejoin(uint64_t id, int actor, uint64_t player, Rejoined done) {
  Rejoin answer;
  Room* r = room(id);
  if (!r || r->playerOf(actor) != player) {
    answer.outcome = failure(Protocol::kNotInRoom, "the match's room is gone");
    return done(answer);
  }
  // A rejoining game replays the kept ticks from the start, so a stream that is no longer whole
  // cannot rebuild the match.
  if (!r->streamWhole()) {
    answer.outcome = failure(Protocol::kResumeRefused, "the match is too long to rebuild");
    return done(answer);
  }
  // State, number and ticks are read in one go with no event in between, so they describe the same
  // moment of the room.
  answer.outcome.room = id;
  answer.outcome.actor = actor;
  answer.outcome.seq = r->seq();
  answer.outcome.state = snapshot(*r);
  answer.ticks = r->keptStream();
  done(answer);
}

void MemoryRoomDirectory::presence(uint64_t id, int actor, uint64_t player, bool away, double grace) {
  Room* r = room(id);
  if (!r || r->playerOf(actor) != player) return;
  // Nothing is stored about the absence; the others are only told of it.
  if (away)
    broadcast(*r, {{"t", Protocol::kAway}, {"actor", actor}, {"grace", grace}}, actor);
  else
    broadcast(*r, {{"t", Protocol::kBack}, {"actor", actor}}, actor);
}

// Sends no events and leaves nextRoom_ as it is, so rooms made afterwards still get new numbers.
void MemoryRoomDirectory::clear() {
  rooms_.clear();
  names_.clear();
  people_.clear();
}

uint64_t MemoryRoomDirectory::broadcast(Room& r, Json msg, int exceptActor, const std::string& channel) {
  RoomEvent event;
  event.room = r.id();
  // The number is drawn before the text is printed, because it travels both inside the message and
  // beside it in the event.
  event.seq = r.nextSeq();
  msg["seq"] = event.seq;
  event.text = std::make_shared<const std::string>(Codec::text(msg));
  event.exceptActor = exceptActor;
  event.channel = channel;
  bus_.send(self_, event);
  return event.seq;
}

eng::RoomState MemoryRoomDirectory::snapshot(const Room& r) const {
  eng::RoomState state;
  state.name = r.name();
  state.maxPlayers = r.maxPlayers();
  state.isOpen = r.open;
  state.isVisible = r.visible;
  state.properties = r.properties;
  state.masterActor = r.master();
  for (const Room::Member& m : r.members()) {
    auto it = people_.find(m.player);
    if (it != people_.end()) state.players.push_back(it->second);
  }
  return state;
}

std::string MemoryRoomDirectory::shortCode(const std::string& scope) {
  // Letters and digits that cannot be mistaken for one another when read aloud or typed.
  static const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  // Eight tries are made at each length before it grows by one: after eight taken codes of 5
  // characters the next has 6. A crowded scope therefore gets longer codes instead of an endless
  // search at one length.
  for (size_t length = 5;; ++length) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      std::string code;
      for (size_t i = 0; i < length; ++i)
        code += alphabet[random_.range(0, static_cast<int>(alphabet.size()))];
      if (!names_.count(nameKey(scope, code))) return code;
    }
  }
}

// The pointer is null for a room that is gone, and is good only until leave or clear erases the
// room.
Room* MemoryRoomDirectory::room(uint64_t id) {
  auto it = rooms_.find(id);
  return it == rooms_.end() ? nullptr : it->second.get();
}

}  // namespace server
