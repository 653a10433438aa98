#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "net/Codec.h"
#include "platform/RandomSource.h"
#include "server/EventBus.h"
#include "server/Logger.h"
#include "server/Metrics.h"
#include "server/Peer.h"
#include "server/PlayerSession.h"
#include "server/RoomDirectory.h"
#include "server/ServerLimits.h"
#include "server/TokenBucket.h"

namespace server {

// The rules of ludo-server, without any networking: connections say hello (or resume), players
// create rooms (unique names, a short code when none is given), join them by name or at random
// (uniformly among the open, visible rooms with a free place, preferring those whose "Type" is the
// joiner's "GameType"), publish properties, hand the master client over, relay the state stream
// (only from the master client, only when changed) and chat within their room. Every room event
// carries the room's sequence number; a player whose connection drops keeps his place for the
// resume grace and gets exactly what he missed when he comes back. Every limit is answered with an
// error; a connection that keeps breaking them is closed.
//
// The rooms themselves live in a room directory and their events come through an event bus: in this
// process's memory for a single server (the default), or shared by several nodes.
//
// Everything runs on one thread; times are seconds on one steady clock, passed in.
class RoomManager {
 public:
  // How a connection ended.
  enum class Ending {
    Dropped,  // lost without a goodbye: the player may resume within the grace
    Closed,   // closed by the client: the player leaves at once
    Abused,   // closed for breaking the rules: the player leaves at once
  };

  // How a connection that the client closed with code ended: a page unloading (1001, going away) or
  // a browser letting go of a connection it judged broken (4000) is a drop, after which the player
  // may come back; any other close is a goodbye.
  static Ending closedWith(int code) {
    return code == 1001 || code == 4000 ? Ending::Dropped : Ending::Closed;
  }

  // Makes the secret tokens of new players.
  using TokenMaker = std::function<std::string()>;

  // Room rules with limits, drawing random joins and short codes from random.
  RoomManager(const ServerLimits& limits, eng::RandomSource& random, Metrics& metrics, Logger& log,
              TokenMaker tokens = {});
  // Room rules for the players of node, with the rooms in directory and their events from bus.
  RoomManager(const ServerLimits& limits, eng::RandomSource& random, Metrics& metrics, Logger& log,
              RoomDirectory& directory, EventBus& bus, std::string node, TokenMaker tokens = {});
  ~RoomManager();
  RoomManager(const RoomManager&) = delete;
  RoomManager& operator=(const RoomManager&) = delete;

  // A new connection to peer at now from the client address (empty: not counted by address); 0 when
  // the server, or the share of one address, is full (the peer is then closed).
  uint64_t open(Peer& peer, double now, const std::string& address = "");
  // A message from the connection.
  void receive(uint64_t connection, std::string_view text, double now);
  // The connection has ended; nothing more is sent to its peer.
  void end(uint64_t connection, Ending how, double now);
  // Lets time pass: players past the resume grace leave, connections that never said hello close.
  void tick(double now);
  // The shared rooms are gone (their store came back empty): every player who was in a room is closed
  // with "try again later", so that his game sees the lost connection. With rooms given, only
  // the players of those rooms.
  void roomsLost(double now, const std::vector<uint64_t>& rooms = {});
  // Closes every connection with "going away" and forgets every player.
  void shutdown(double now);

  // The gauges for the metrics page.
  Metrics::Gauges gauges() const;
  // The limits in force.
  const ServerLimits& limits() const { return limits_; }

 private:
  using Json = net::Codec::Json;
  using Text = std::shared_ptr<const std::string>;

  struct Connection {
    uint64_t id;
    Peer* peer;
    uint64_t player = 0;
    double openedAt;
    TokenBucket messages;
    TokenBucket chat;
    TokenBucket strikes;
    double lastRateAnswer = -1e18;
    bool resuming = false;  // another node is being asked for the player
    std::string address;    // the client's address (empty: not counted by address)
  };

  // What one client address holds: its open connections, its hellos' bucket and its players
  // waiting for a resume (by the time they dropped).
  struct AddressUse {
    size_t connections = 0;
    TokenBucket hellos;
    std::set<std::pair<double, uint64_t>> waiting;
  };

  // Runs around each call from outside: players whose grace must end are ended once the call is
  // over, when nothing of the room logic is under way any more.
  class Entry {
   public:
    Entry(RoomManager& rules, double now);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    RoomManager& rules_;
  };

  void handle(Connection& c, const Json& msg, double now);
  void hello(Connection& c, const Json& msg, double now);
  void resume(Connection& c, const Json& msg, double now);
  // Asks the other nodes for the player of token, whom this node does not know.
  void resumeElsewhere(Connection& c, const std::string& token, uint64_t rid, uint64_t seq, uint64_t mseq,
                       bool whole, double now);
  // Sends p, who rejoins his match afresh, the room as it is and the match's whole kept stream.
  // With rewinding, p is connected all along and asked for it: a refusal leaves him connected.
  void rejoin(PlayerSession& p, bool rewinding = false);
  // Makes the player taken over from another node this node's own, on connection when it is still open.
  void adopt(uint64_t connection, uint64_t id, const std::string& token, uint64_t rid, uint64_t seq,
             uint64_t mseq, bool whole, const RoomDirectory::Handover& h, double now);
  // Another node took the player over: he is forgotten here without leaving his room.
  void handedOver(uint64_t id);
  // Keeps p's record where the other nodes find it, with message when given (shared rooms only).
  void share(PlayerSession& p, const RoomDirectory::OwnMessage* message = nullptr);
  void createRoom(Connection& c, PlayerSession& p, const Json& msg, double now);
  void joinRoom(Connection& c, PlayerSession& p, const Json& msg, double now);
  void joinRandom(PlayerSession& p);
  void setProperties(Connection& c, PlayerSession& p, const Json& msg, double now, bool ofRoom);
  void setNickname(Connection& c, PlayerSession& p, const Json& msg, double now);
  void setFlag(Connection& c, PlayerSession& p, const Json& msg, double now, bool open);
  void setMaster(Connection& c, PlayerSession& p, const Json& msg, double now);
  void setMaster(Connection& c, PlayerSession& p, int actor, double now,
                 std::optional<uint64_t> seen = std::nullopt);
  // A stream message read as a JSON tree: its values checked and written compactly, then relayed.
  void stream(Connection& c, PlayerSession& p, const Json& msg, std::string_view text, double now);
  // A stream tick of bytes in all, relayed to the room when p is its master client and it changed.
  void stream(Connection& c, PlayerSession& p, const net::Codec::StreamTick& tick, size_t bytes, double now);
  void subscribe(Connection& c, PlayerSession& p, const Json& msg, double now);
  void publish(Connection& c, PlayerSession& p, const Json& msg, double now);

  // The seat p asks the directory for.
  RoomDirectory::Seat seatOf(const PlayerSession& p) const;
  // The answer to p's request for a place: seats p, or tells him why not with a message of type.
  RoomDirectory::Done seated(PlayerSession& p, const char* type, bool created);
  // An event of a room with members here: to each of them who wants it.
  void onEvent(const RoomEvent& event);
  // Takes p out of its room and tells the others; an empty room goes.
  void leave(PlayerSession& p);
  // Takes p off this node's list of room members; returns his room and actor and clears them.
  std::pair<uint64_t, int> unhost(PlayerSession& p);
  // Forgets p (leaving its room first).
  void endPlayer(PlayerSession& p);
  // Closes c with code, forgetting it (and its player, unless the player may resume).
  void closeConnection(Connection& c, int code, const std::string& reason, double now);
  // Forgets the connection id (and its count under its address).
  void dropConnection(uint64_t id);
  // The use of address, made when it is new.
  AddressUse& use(const std::string& address, double now);
  // p's connection has dropped: his grace starts; an address, or the server, holding more waiting
  // players than it may has its oldest leave.
  void startWaiting(PlayerSession& p, double now);
  // p no longer waits for a resume (he came back, or leaves).
  void stopWaiting(PlayerSession& p);
  // p's grace is to end as soon as the current call is over, saying why.
  void endSoon(uint64_t player, std::string why);
  // Ends the players whose grace was to end.
  void endDue(double now);
  // Forgets addresses that hold nothing and whose hellos are forgiven.
  void pruneAddresses(double now);
  // A breach that is answered elsewhere still costs a strike; true when it was the last and c is closed.
  bool strike(Connection& c, const char* code, double now);

  // Sends a message outside rooms to p (numbered and kept for a resume).
  void sendOutside(PlayerSession& p, Json msg);
  // Sends a kept message to p, on its connection if it has one.
  void sendKept(PlayerSession& p, uint64_t ctx, uint64_t seq, const Text& text, bool relay);
  // Sends text straight to c (not kept).
  void sendDirect(Connection& c, const Json& msg);
  // Answers c with an error of code; a breach of a limit costs a strike, and the last strike closes.
  void refuse(Connection& c, const char* code, const std::string& message, const std::string& about,
              bool strike, double now, int closeCode = 0);
  // Answers a refused room request (createFailed, joinFailed, randomFailed) with code.
  void refuseRoom(PlayerSession& p, const char* type, const char* code, const std::string& message);

  // A property table within the limits once merged into base; otherwise the error's text.
  std::optional<std::string> propertiesProblem(const eng::Properties& add, const eng::Properties& base) const;
  PlayerSession* player(uint64_t id);
  void logLine(Logger::Level level, double now, const std::string& line) { log_.write(level, now, line); }

  ServerLimits limits_;
  eng::RandomSource& random_;
  Metrics& metrics_;
  Logger& log_;
  TokenMaker tokens_;
  std::unique_ptr<EventBus> ownBus_;
  std::unique_ptr<RoomDirectory> ownDirectory_;
  RoomDirectory* directory_;
  EventBus* bus_;
  std::string node_;
  uint64_t nextConnection_ = 1;
  uint64_t nextPlayer_ = 1;
  std::unordered_map<uint64_t, Connection> connections_;
  std::unordered_map<uint64_t, std::unique_ptr<PlayerSession>> players_;
  std::unordered_map<std::string, uint64_t> tokenIndex_;
  std::unordered_map<uint64_t, std::vector<uint64_t>> hosted_;  // by room: its members here, as they came
  std::set<std::pair<double, uint64_t>> graceQueue_;            // dropped players by the time they dropped
  std::deque<std::pair<double, uint64_t>> awaitingHello_;       // connections by the time they opened
  std::string streamValues_;                                    // the tick being relayed
  std::unordered_map<std::string, AddressUse> addresses_;
  std::vector<std::pair<uint64_t, std::string>> endingSoon_;  // players whose grace ends, and why
  int depth_ = 0;                                             // calls from outside under way
  double now_ = 0;                                            // the time of the latest of them
  double prunedAt_ = 0;
};

}  // namespace server
