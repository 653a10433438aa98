#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ServiceTypes.h"
#include "server/Room.h"

namespace server {

// The rooms every node of ludo-server shares: names unique per application and version, members and
// their actor numbers, properties, flags, the master client, the random-join pool and each room's
// event numbers. Every change is checked, made and numbered in one step, and its event goes out
// through the event bus to the nodes hosting the members.
//
// Requests come from one io thread and their answers come back on it, maybe later; a player's node
// hears the answer to its request before any later event of that room.
class RoomDirectory {
 public:
  // A player taking a place: where he is connected and how the others see him (the actor is given).
  struct Seat {
    std::string node;
    uint64_t player = 0;
    std::string nickname;
    eng::Properties properties;
  };

  // A room asked for; an empty name asks for a fresh short code.
  struct NewRoom {
    std::string scope;
    std::string name;
    int maxPlayers = 2;
    bool open = true;
    bool visible = true;
    eng::Properties properties;
  };

  // The answer to a request: an error code and message, or for a new member the room, his actor,
  // the number of the event that brought him in and the room as he sees it.
  struct Outcome {
    std::string code;  // empty: done
    std::string message;
    uint64_t room = 0;
    int actor = 0;
    uint64_t seq = 0;
    eng::RoomState state;
  };
  using Done = std::function<void(const Outcome&)>;

  // What a node keeps of one of its players where every node finds it, so that a resume reaching
  // another node can take the player over.
  struct PlayerRecord {
    std::string scope;
    std::string nickname;
    eng::Properties properties;
    std::vector<std::string> channels;
    bool inLobby = false;
    uint64_t room = 0;  // 0: in no room
    int actor = 0;
    uint64_t joinSeq = 0;    // the room event that brought him in
    uint64_t masterSeq = 0;  // his count of messages outside rooms
  };

  // A message sent to one player alone (outside rooms, or his joined): its place, the room he was in
  // and the last event of it he had been sent, and its text. index counts these messages.
  struct OwnMessage {
    uint64_t ctx = 0;
    uint64_t seq = 0;
    uint64_t room = 0;
    uint64_t roomSeq = 0;
    std::string text;
    uint64_t index = 0;
  };

  // One event of a room's short log, as it went out.
  struct LoggedEvent {
    uint64_t seq = 0;
    int exceptActor = 0;
    std::string channel;
    bool relay = false;
    std::string text;
  };

  // A player taken over from another node: his record, the room's short log and his own last
  // messages; or an error code and message.
  struct Handover {
    std::string code;  // empty: he is this node's now
    std::string message;
    PlayerRecord record;
    std::vector<LoggedEvent> roomLog;
    std::vector<OwnMessage> own;
    bool ownTrimmed = false;  // older own messages were dropped
    uint64_t ownIndex = 0;    // the index of his last own message
  };
  using HandedOver = std::function<void(const Handover&)>;

  // What a player who rejoins his match after a restart is given: the room as he sees it (in
  // outcome, with the number of its last event) and every stream tick the match relayed; or an
  // error code and message (the room is gone, or its stream is no longer whole).
  struct Rejoin {
    Outcome outcome;
    std::vector<Room::KeptTick> ticks;
  };
  using Rejoined = std::function<void(const Rejoin&)>;

  virtual ~RoomDirectory() = default;
  // Creates a room and seats the creator as its first member (the master client).
  virtual void create(const NewRoom& room, const Seat& seat, Done done) = 0;
  // Seats a player in the open room name of scope, when it has a free place.
  virtual void join(const std::string& scope, const std::string& name, const Seat& seat, Done done) = 0;
  // Seats a player in a room drawn uniformly among the open, visible rooms of scope with a free place,
  // preferring those whose "Type" is gameType; when seats is above 0, only rooms for exactly that
  // many players count.
  virtual void joinRandom(const std::string& scope, const std::string& gameType, int seats, const Seat& seat,
                          Done done) = 0;
  // Takes actor out of room when player still holds that place; a new master is named when needed,
  // an empty room goes.
  virtual void leave(uint64_t room, int actor, uint64_t player) = 0;
  // Merges props into the room's properties unless the table would grow past its limit (code "props").
  virtual void setRoomProperties(uint64_t room, int actor, const eng::Properties& props, Done done) = 0;
  // Tells the room a member's new nickname (when changed) or the properties he changed; player is
  // how he is seen now.
  virtual void setPlayer(uint64_t room, const eng::RoomPlayer& player, bool nicknameChanged,
                         const eng::Properties& changed) = 0;
  // Sets the open or the visible flag.
  virtual void setFlag(uint64_t room, int actor, bool open, bool value) = 0;
  // Makes target the master client (code "badMaster" when he is no member). With seen (the number
  // of the last room event the asker had), only when no stream tick was relayed and no master
  // change made after it (code "staleMaster" otherwise).
  virtual void setMaster(uint64_t room, int actor, int target, std::optional<uint64_t> seen, Done done) = 0;
  // Relays actor's stream values (a JSON array) to the others, when actor is the master client and
  // the values changed; otherwise answers code "unchanged", or "notMaster" with the room's last
  // event number in seq when actor is not the master client and the values are not the ones he
  // last had relayed (a tick that nobody else will see).
  virtual void stream(uint64_t room, int actor, const std::string& values, Done done) = 0;
  // Sends a chat text on channel to the members listening on it.
  virtual void chat(uint64_t room, int actor, const std::string& channel, const std::string& sender,
                    const std::string& text) = 0;
  // The room of actor (held by player) as he sees it now, with its whole kept stream, for a player
  // who rejoins after his game restarted.
  virtual void rejoin(uint64_t room, int actor, uint64_t player, Rejoined done) = 0;
  // Tells the others of room that actor lost his connection and keeps his place for grace seconds
  // (away), or that he is back.
  virtual void presence(uint64_t room, int actor, uint64_t player, bool away, double grace) = 0;
  // The rooms this node knows of, for the metrics page.
  virtual size_t roomCount() const = 0;
  // Forgets every room (the server is shutting down).
  virtual void clear() = 0;

  // True when players are kept where other nodes find them (the calls below do something). A single
  // server keeps its players to itself: it records nothing and takes nobody over.
  virtual bool sharesPlayers() const { return false; }
  // Keeps player's record under his token (first: he has just said hello), with message when given.
  virtual void keepPlayer(const std::string& /*token*/, uint64_t /*player*/, const PlayerRecord& /*record*/,
                          bool /*first*/, const OwnMessage* /*message*/) {}
  // Forgets the record of player.
  virtual void forgetPlayer(const std::string& /*token*/, uint64_t /*player*/) {}
  // Keeps player's record under his new token from now on (a resume gave him a fresh one).
  virtual void rekeyPlayer(const std::string& /*oldToken*/, const std::string& /*newToken*/,
                           uint64_t /*player*/) {}
  // Takes the player of token over from the node holding him, as this node's player, when the
  // client's places (rid, seq, mseq) are still known there, or whatever they are for a client that
  // rejoins afresh (whole).
  virtual void takeOver(const std::string& /*token*/, uint64_t /*player*/, uint64_t /*rid*/, uint64_t /*seq*/,
                        uint64_t /*mseq*/, bool /*whole*/, HandedOver done) {
    Handover refused;
    refused.code = "none";
    refused.message = "no such player to resume (the grace is over)";
    done(refused);
  }
  // Calls taken with the number of a player of this node whom another node has taken over.
  virtual void onTaken(std::function<void(uint64_t player)> /*taken*/) {}
};

}  // namespace server
