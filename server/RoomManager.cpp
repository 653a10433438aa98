/*
 * Runs the rules of a room server: open, receive and end follow each connection, and tick acts on
 * deadlines. A player outlives a dropped connection: he waits in graceQueue_ and comes back by his
 * token, here through resume or from another node through adopt. Rooms live in a RoomDirectory,
 * which answers through callbacks, and their events arrive over an EventBus in onEvent, which
 * passes them to the members listed in hosted_. Messages that a resume may have to repeat go
 * through sendKept, which records them before sending.
 */
#include "server/RoomManager.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <vector>

#include "net/Protocol.h"
#include "server/LocalEventBus.h"
#include "server/MemoryRoomDirectory.h"

namespace server {

using net::Codec;
using net::Protocol;

namespace {

// A 128-bit secret from the system's secure random source, in hex.
std::string secureToken() {
  std::random_device device;
  static const char* const hex = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 4; ++i) {
    uint32_t word = device();
    // Lowest four bits first: the word 0x1234abcd is written "dcba4321". Four words of eight
    // digits give a token of 32 characters.
    for (int j = 0; j < 8; ++j) token += hex[(word >> (4 * j)) & 15];
  }
  return token;
}

std::string describe(uint64_t connection) {
  return "connection " + std::to_string(connection) + ": ";
}

}  // namespace

// The stand-alone form: the manager owns both bus and directory, under the node name "local".
// directory_ and bus_ point at them, so the methods below work the same here as with a directory
// and bus given from outside.
RoomManager::RoomManager(const ServerLimits& limits, eng::RandomSource& random, Metrics& metrics, Logger& log,
                         TokenMaker tokens)
    : limits_(limits),
      random_(random),
      metrics_(metrics),
      log_(log),
      tokens_(std::move(tokens)),
      node_("local") {
  if (!tokens_) tokens_ = secureToken;
  // Set before the directory is built, because the directory is given limits_ and not the caller's
  // limits. sendKept passes the same figure on as the bound of each player's record.
  limits_.replayLimit = limits.keptMessages();
  // The bus comes first, since the directory is built on a reference to it.
  ownBus_ = std::make_unique<LocalEventBus>();
  ownDirectory_ = std::make_unique<MemoryRoomDirectory>(limits_, random_, *ownBus_, node_);
  directory_ = ownDirectory_.get();
  bus_ = ownBus_.get();
  bus_->listen([this](const RoomEvent& event) { onEvent(event); });
}

// The shared form: directory and bus belong to the caller and must outlive this object, whose
// destructor still calls both.
RoomManager::RoomManager(const ServerLimits& limits, eng::RandomSource& random, Metrics& metrics, Logger& log,
                         RoomDirectory& directory, EventBus& bus, std::string node, TokenMaker tokens)
    : limits_(limits),
      random_(random),
      metrics_(metrics),
      log_(log),
      tokens_(std::move(tokens)),
      directory_(&directory),
      bus_(&bus),
      node_(std::move(node)) {
  if (!tokens_) tokens_ = secureToken;
  limits_.replayLimit = limits.keptMessages();
  bus_->listen([this](const RoomEvent& event) { onEvent(event); });
  directory_->onTaken([this](uint64_t player) { handedOver(player); });
}

// The callbacks hold this. A bus and directory from outside can live on after the manager, so the
// callbacks are replaced by empty ones before its members go.
RoomManager::~RoomManager() {
  bus_->listen({});
  directory_->onTaken({});
}

// Marks one call into the rules. depth_ counts nested ones, for an event can reach onEvent while
// receive is still at work. now_ only moves forward and serves as the time where none is handed
// in, as in onEvent and in rejoin's answer.
RoomManager::Entry::Entry(RoomManager& rules, double now) : rules_(rules) {
  ++rules_.depth_;
  if (now > rules_.now_) rules_.now_ = now;
}

// The outermost call ends the players queued by endSoon on its way out. It cannot be done earlier:
// ending a player erases him from players_ and hosted_, which a loop such as the one in onEvent
// may be walking.
RoomManager::Entry::~Entry() {
  if (--rules_.depth_ == 0 && !rules_.endingSoon_.empty()) {
    // Counted up again so that an event raised by these endings, which makes an Entry of its own
    // in onEvent, does not start a second endDue inside the first. What it queues is picked up by
    // endDue's own loop.
    ++rules_.depth_;
    rules_.endDue(rules_.now_);
    --rules_.depth_;
  }
}

// Returns the id by which receive and end name this connection, or 0 when it is refused. A refused
// peer is told why and closed without having entered connections_ or its address's count, so there
// is nothing to undo for it.
uint64_t RoomManager::open(Peer& peer, double now, const std::string& address) {
  Entry entry(*this, now);
  if (!address.empty() && use(address, now).connections >= limits_.maxConnectionsPerAddress) {
    metrics_.error(Protocol::kAddressFull);
    metrics_.closed(Protocol::kCloseTryLater);
    logLine(Logger::Level::Warn, now,
            "connection refused: " + std::to_string(limits_.maxConnectionsPerAddress) +
                " connections open from " + address + ", the limit for one address");
    Json msg = {{"t", Protocol::kError},
                {"code", Protocol::kAddressFull},
                {"message", "too many connections from one address; try again later"}};
    peer.deliver(std::make_shared<const std::string>(Codec::text(msg)), false);
    peer.close(Protocol::kCloseTryLater, "too many connections from one address");
    return 0;
  }
  if (connections_.size() >= limits_.maxConnections) {
    metrics_.error(Protocol::kServerFull);
    metrics_.closed(Protocol::kCloseTryLater);
    logLine(Logger::Level::Warn, now,
            "connection refused: " + std::to_string(connections_.size()) + " connections open, the limit");
    Json msg = {{"t", Protocol::kError}, {"code", Protocol::kServerFull}, {"message", "the server is full"}};
    peer.deliver(std::make_shared<const std::string>(Codec::text(msg)), false);
    peer.close(Protocol::kCloseTryLater, "server full");
    return 0;
  }
  uint64_t id = nextConnection_++;
  // The 0 after the peer is the player: none until hello or resume. The -1e18 is the time of the
  // last rate answer, so long ago that the first refusal for flooding is told whatever the clock
  // says.
  connections_.emplace(
      id, Connection{id, &peer, 0, now, TokenBucket(limits_.messagesPerSecond, limits_.messageBurst, now),
                     TokenBucket(limits_.chatPerSecond, limits_.chatBurst, now),
                     TokenBucket(limits_.strikesPerSecond, limits_.strikeBurst, now), -1e18, false, address});
  if (!address.empty()) ++use(address, now).connections;
  // Appended in order of time, which lets tick stop at the first entry that is not due. The entry
  // stays after a hello and is skipped when its turn comes.
  awaitingHello_.emplace_back(now, id);
  logLine(Logger::Level::Debug, now, describe(id) + "opened");
  return id;
}

// A text within the size limit costs one token of the connection's message bucket, whatever its
// form, beats included. Plainly written stream ticks and master requests are tried first, then the
// text is parsed; beats and streams are dealt with here and the rest goes to handle. A text for a
// connection already dropped is ignored.
void RoomManager::receive(uint64_t connection, std::string_view text, double now) {
  Entry entry(*this, now);
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  Connection& c = it->second;
  metrics_.messageIn(text.size());
  if (text.size() > limits_.maxMessageBytes) {
    refuse(c, Protocol::kTooBig,
           "a message may hold at most " + std::to_string(limits_.maxMessageBytes) + " bytes", "", true, now,
           Protocol::kCloseTooBig);
    return;
  }
  if (!c.messages.take(now)) {
    refuse(c, Protocol::kRate,
           "more than " + std::to_string(static_cast<int>(limits_.messagesPerSecond)) +
               " messages a second; this one was dropped",
           "", true, now);
    return;
  }
  // The state stream, most of what a match sends, is read without a JSON tree when it is written
  // plainly (as the game writes it); any other text takes the general reading below.
  if (c.player != 0) {
    if (auto tick = Codec::readStream(text)) {
      if (PlayerSession* p = player(c.player)) stream(c, *p, *tick, text.size(), now);
      return;
    }
    // The master client request, sent at every hand-over of the turn, the same way.
    if (!c.resuming)
      if (auto actor = Codec::readMasterRequest(text))
        if (PlayerSession* p = player(c.player)) return setMaster(c, *p, *actor, now);
  }
  std::string why;
  auto msg = Codec::parse(text, &why);
  if (!msg) {
    refuse(c, Protocol::kMalformed, "not a message: " + why, "", true, now);
    return;
  }
  const std::string type = (*msg)["t"].get<std::string>();
  if (type == Protocol::kBeat) {
    // Answered at once, at any stage: a client that cannot see WebSocket pings (a browser's)
    // tells a quiet server from a dead one by it. The answer has no place and is never replayed.
    static const auto beat = std::make_shared<const std::string>(Codec::text({{"t", Protocol::kBeat}}));
    metrics_.messageOut(beat->size());
    c.peer->deliver(beat, false);
    return;
  }
  if (type == Protocol::kStream && c.player != 0) {
    if (PlayerSession* p = player(c.player)) stream(c, *p, *msg, text, now);
    return;
  }
  handle(c, *msg, now);
}

// Passes one parsed message to its method. Hello and resume work without a player; everything
// after them needs one. A method can close the connection and end the player through refuse, which
// destroys both c and p, so each branch returns at once.
void RoomManager::handle(Connection& c, const Json& msg, double now) {
  const std::string type = msg["t"].get<std::string>();
  if (c.resuming) return refuse(c, Protocol::kNoHello, "the resume is still being answered", type, true, now);
  if (type == Protocol::kHello) return hello(c, msg, now);
  if (type == Protocol::kResume) return resume(c, msg, now);
  PlayerSession* p = player(c.player);
  if (!p) return refuse(c, Protocol::kNoHello, "say hello first", type, true, now);
  if (type == Protocol::kCreate) return createRoom(c, *p, msg, now);
  if (type == Protocol::kJoin) return joinRoom(c, *p, msg, now);
  if (type == Protocol::kJoinRandom) {
    if (p->room || p->seating)
      return refuseRoom(*p, Protocol::kRandomFailed, Protocol::kInRoom, "already in a room");
    return joinRandom(*p);
  }
  if (type == Protocol::kLeave) {
    if (!p->room) return refuse(c, Protocol::kNotInRoom, "not in a room", type, false, now);
    // He leaves before the answer is made, so that the record sendOutside shares already says he
    // is in no room.
    leave(*p);
    sendOutside(*p, {{"t", Protocol::kLeft}});
    return;
  }
  if (type == Protocol::kNick) return setNickname(c, *p, msg, now);
  if (type == Protocol::kProps) return setProperties(c, *p, msg, now, false);
  if (type == Protocol::kRoomProps) return setProperties(c, *p, msg, now, true);
  if (type == Protocol::kRoomOpen) return setFlag(c, *p, msg, now, true);
  if (type == Protocol::kRoomVisible) return setFlag(c, *p, msg, now, false);
  if (type == Protocol::kMaster) return setMaster(c, *p, msg, now);
  if (type == Protocol::kLobby) {
    auto in = Codec::flagField(msg, "in");
    if (!in) return refuse(c, Protocol::kMalformed, "lobby needs a flag \"in\"", type, true, now);
    p->inLobby = *in;
    share(*p);
    return;
  }
  if (type == Protocol::kChatSub) return subscribe(c, *p, msg, now);
  if (type == Protocol::kRewind) {
    if (!p->room) return refuse(c, Protocol::kNotInRoom, "not in a room", type, false, now);
    return rejoin(*p, true);
  }
  if (type == Protocol::kChatPub) return publish(c, *p, msg, now);
  if (type == Protocol::kBye) {
    // Id and peer are copied out because dropConnection destroys c. The player ends here without a
    // grace, and the connection is out of the table before its peer is closed, so a later call of
    // end for it finds nothing.
    uint64_t id = c.id;
    logLine(Logger::Level::Debug, now, describe(id) + "said goodbye");
    Peer* peer = c.peer;
    endPlayer(*p);
    dropConnection(id);
    peer->close(Protocol::kCloseNormal, "goodbye");
    return;
  }
  refuse(c, Protocol::kUnknown, "no such message type: " + type, type, true, now);
}

// Makes a new player for a connection that has none. A wrong version closes the connection at
// once, malformed fields cost a strike, and only a hello that passed those checks draws on its
// address's bucket. The player's token goes back in the welcome and is what resume finds him by.
void RoomManager::hello(Connection& c, const Json& msg, double now) {
  if (c.player) return refuse(c, Protocol::kNoHello, "hello was already said", Protocol::kHello, true, now);
  auto version = Codec::intField(msg, "v");
  if (!version || *version != Protocol::kVersion) {
    std::string theirs = version ? std::to_string(*version) : std::string("none");
    return refuse(c, Protocol::kVersionMismatch,
                  "this server speaks protocol version " + std::to_string(Protocol::kVersion) +
                      ", the client " + theirs + "; update the game",
                  Protocol::kHello, false, now, Protocol::kCloseProtocol);
  }
  auto app = Codec::textField(msg, "app");
  auto appVersion = Codec::textField(msg, "appVersion");
  if (!app || !appVersion)
    return refuse(c, Protocol::kMalformed, "hello needs texts \"app\" and \"appVersion\"", Protocol::kHello,
                  true, now);
  if (app->size() > limits_.maxRoomNameBytes || appVersion->size() > limits_.maxRoomNameBytes)
    return refuse(c, Protocol::kNameLength,
                  "an application id and version may hold at most " +
                      std::to_string(limits_.maxRoomNameBytes) + " bytes",
                  Protocol::kHello, true, now);
  // The bucket belongs to the address, so opening another connection brings no new allowance. A
  // connection opened without an address has no such limit.
  if (!c.address.empty() && !use(c.address, now).hellos.take(now))
    return refuse(c, Protocol::kRate,
                  "more than " + std::to_string(static_cast<int>(limits_.hellosPerSecond)) +
                      " hellos a second from one address; try again shortly",
                  Protocol::kHello, false, now, Protocol::kCloseTryLater);
  if (players_.size() >= limits_.maxConnections) {
    // Players waiting for a resume hold places too, so dropping and coming back cannot pile them up.
    metrics_.error(Protocol::kServerFull);
    logLine(Logger::Level::Warn, now,
            describe(c.id) + "hello refused: " + std::to_string(players_.size()) + " players, the limit");
    sendDirect(c, {{"t", Protocol::kError},
                   {"code", Protocol::kServerFull},
                   {"message", "the server is full"},
                   {"about", Protocol::kHello}});
    return closeConnection(c, Protocol::kCloseTryLater, "server full", now);
  }
  std::string token = tokens_();
  uint64_t id = nextPlayer_++;
  // Application and version, joined by a line break, form the scope that goes to the directory
  // with each create and join. The id "duel" with version "3" gives "duel", a line break and "3".
  auto session = std::make_unique<PlayerSession>(id, token, *app + '\n' + *appVersion);
  session->connection = c.id;
  session->address = c.address;
  players_.emplace(id, std::move(session));
  tokenIndex_.emplace(token, id);
  c.player = id;
  // Sent directly and not recorded for replay: a client that never received the welcome has no
  // token to resume with.
  sendDirect(c, {{"t", Protocol::kWelcome},
                 {"v", Protocol::kVersion},
                 {"token", token},
                 {"grace", limits_.resumeGrace},
                 {"rate", limits_.messagesPerSecond},
                 {"burst", limits_.messageBurst},
                 {"chatRate", limits_.chatPerSecond},
                 {"chatBurst", limits_.chatBurst}});
  logLine(Logger::Level::Debug, now, describe(c.id) + "player " + std::to_string(id) + " said hello");
}

// Gives a player back to a new connection, whether he was waiting or his old connection still
// looks open. All refusals come before the first change to the player, so a refused resume leaves
// him as he was, with his token still good.
void RoomManager::resume(Connection& c, const Json& msg, double now) {
  auto version = Codec::intField(msg, "v");
  if (!version || *version != Protocol::kVersion)
    return refuse(c, Protocol::kVersionMismatch,
                  "this server speaks protocol version " + std::to_string(Protocol::kVersion),
                  Protocol::kResume, false, now, Protocol::kCloseProtocol);
  if (c.player)
    return refuse(c, Protocol::kNoHello, "this connection already has a player", Protocol::kResume, true,
                  now);
  // Hellos and resumes draw on one bucket. Here the token is taken before the fields are read, so
  // a malformed resume costs one as well.
  if (!c.address.empty() && !use(c.address, now).hellos.take(now))
    return refuse(c, Protocol::kRate,
                  "more than " + std::to_string(static_cast<int>(limits_.hellosPerSecond)) +
                      " hellos and resumes a second from one address; try again shortly",
                  Protocol::kResume, false, now, Protocol::kCloseTryLater);
  auto token = Codec::textField(msg, "token");
  auto rid = Codec::intField(msg, "rid");
  auto seq = Codec::intField(msg, "seq");
  auto mseq = Codec::intField(msg, "mseq");
  if (!token || !rid || !seq || !mseq || *rid < 0 || *seq < 0 || *mseq < 0)
    return refuse(c, Protocol::kMalformed, "resume needs \"token\", \"rid\", \"seq\" and \"mseq\"",
                  Protocol::kResume, true, now);
  // A client that lost everything but its token (the game restarted) rejoins his match afresh: he
  // gets the room as it is now and the match's whole stream instead of what he missed.
  auto whole = Codec::flagField(msg, "whole");
  if (msg.contains("whole") && !msg["whole"].is_null() && !whole)
    return refuse(c, Protocol::kMalformed, "resume's \"whole\" is a flag", Protocol::kResume, true, now);
  const bool afresh = whole.value_or(false);
  auto found = tokenIndex_.find(*token);
  PlayerSession* p = found == tokenIndex_.end() ? nullptr : player(found->second);
  if (!p && directory_->sharesPlayers()) return resumeElsewhere(c, *token, *rid, *seq, *mseq, afresh, now);
  if (p && afresh && !p->room)
    return refuse(c, Protocol::kResumeRefused, "no match to rejoin: the player is in no room", Protocol::kResume,
                  false, now, Protocol::kCloseNormal);
  // No value means the resume is refused; an empty list means there is nothing to send again. A
  // player rejoining afresh gets the empty list, since rejoin sends him the whole room afterwards.
  // Otherwise after looks for what follows the client's place in the room (rid, seq) and in his
  // own numbering (mseq).
  auto missed = !p ? std::nullopt
                : afresh ? std::optional<std::vector<const PlayerSession::Sent*>>(std::in_place)
                         : p->after(*rid, *seq, *mseq);
  if (!missed) {
    return refuse(
        c, Protocol::kResumeRefused,
        p ? "too much was missed to resume; connect again" : "no such player to resume (the grace is over)",
        Protocol::kResume, false, now, Protocol::kCloseNormal);
  }
  if (p->connection) {
    // The old connection has not been noticed gone yet: this one replaces it.
    auto old = connections_.find(p->connection);
    if (old != connections_.end()) {
      Peer* oldPeer = old->second.peer;
      // Out of the table before the peer is closed: when end is called for the old connection it
      // finds nothing, and so neither starts a new grace nor ends the player who has just come
      // back.
      dropConnection(old->first);
      metrics_.closed(Protocol::kCloseNormal);
      oldPeer->close(Protocol::kCloseNormal, "replaced by a resumed connection");
    }
    p->connection = 0;
  } else {
    // Must run while detachedAt and address still hold the values he was queued under, hence
    // before the address changes below. The directory is then told that he is no longer away.
    stopWaiting(*p);
    if (p->room) directory_->presence(p->room, p->actor, p->id(), false, 0);
  }
  p->connection = c.id;
  p->missedWhileDetached = 0;
  p->address = c.address;
  c.player = p->id();
  Json resumed = {{"t", Protocol::kResumed}, {"missed", missed->size()}};
  // A token serves one resume: whoever replays an old one later is refused, and the player keeps
  // his connection. Shared rooms move his record to the new token, so no node finds him by the old.
  const std::string oldToken = p->token();
  tokenIndex_.erase(oldToken);
  p->rotateToken(tokens_());
  tokenIndex_.emplace(p->token(), p->id());
  if (directory_->sharesPlayers() && p->recorded) directory_->rekeyPlayer(oldToken, p->token(), p->id());
  resumed["token"] = p->token();
  // The answer goes out first, with the count and the new token; after it come exactly that many
  // recorded messages, in their order.
  sendDirect(c, resumed);
  for (const PlayerSession::Sent* s : *missed) {
    metrics_.messageOut(s->text->size());
    c.peer->deliverReplay(s->text, s->relay);
  }
  logLine(Logger::Level::Info, now,
          describe(c.id) + "player " + std::to_string(p->id()) + (afresh ? " rejoins his match" : " resumed, ") +
              (afresh ? std::string() : std::to_string(missed->size()) + " messages sent again"));
  if (afresh) rejoin(*p);
}

// Asks the directory for the room as it is now together with its stream, and sends both as one
// message. After a resume a failure closes the connection; for a rewind the client is only told.
// The answer may come later, so it looks up the player and his connection again by id and does
// nothing if either is gone.
void RoomManager::rejoin(PlayerSession& p, bool rewinding) {
  directory_->rejoin(p.room, p.actor, p.id(), [this, id = p.id(), rewinding](const RoomDirectory::Rejoin& r) {
    PlayerSession* found = player(id);
    if (!found || !found->connection) return;
    PlayerSession& p = *found;
    auto open = connections_.find(p.connection);
    if (open == connections_.end()) return;
    Connection& c = open->second;
    if (!r.outcome.code.empty() && rewinding)
      return refuse(c, Protocol::kResumeRefused, r.outcome.message, Protocol::kRewind, false, now_);
    if (!r.outcome.code.empty())
      return refuse(c, Protocol::kResumeRefused, r.outcome.message, Protocol::kResume, false, now_,
                    Protocol::kCloseNormal);
    // Spliced around the ticks' own texts, which were checked and written compactly when relayed.
    std::string text = "{\"t\":\"rejoined\",\"rid\":" + std::to_string(r.outcome.room) +
                       ",\"seq\":" + std::to_string(r.outcome.seq) + ",\"actor\":" + std::to_string(r.outcome.actor) +
                       ",\"room\":" + Codec::text(Codec::fromRoom(r.outcome.state)) + ",\"ticks\":[";
    // Each tick becomes a pair of actor and values: actor 2 with the values [5,true] is written
    // [2,[5,true]], with commas only between ticks.
    for (size_t i = 0; i < r.ticks.size(); ++i) {
      if (i) text += ',';
      text += '[' + std::to_string(r.ticks[i].actor) + ',' + r.ticks[i].values + ']';
    }
    text += "]}";
    auto kept = std::make_shared<const std::string>(std::move(text));
    // Kept at the room's place it brings, so that a later drop resumes right after it.
    sendKept(p, r.outcome.room, r.outcome.seq, kept, false);
    if (directory_->sharesPlayers()) {
      // The first two numbers say where the message is kept, the next two which room event it
      // followed. Here both are the room's place; adopt sorts by the second pair.
      RoomDirectory::OwnMessage own{r.outcome.room, r.outcome.seq, r.outcome.room, r.outcome.seq, *kept,
                                    ++p.ownCount};
      share(p, &own);
    }
  });
}

// Looks for a player this node does not know among those of the other nodes. The answer arrives in
// adopt, which either refuses the connection or gives it the player.
void RoomManager::resumeElsewhere(Connection& c, const std::string& token, uint64_t rid, uint64_t seq,
                                  uint64_t mseq, bool whole, double now) {
  // Tokens are this server's hex secrets: anything else is nobody's, and is not looked up.
  bool plausible = !token.empty() && token.size() <= 64 &&
                   std::all_of(token.begin(), token.end(), [](char ch) { return std::isalnum(uint8_t(ch)); });
  if (!plausible || players_.size() >= limits_.maxConnections)
    return refuse(c, Protocol::kResumeRefused,
                  plausible ? "the server is full" : "no such player to resume (the grace is over)",
                  Protocol::kResume, false, now, Protocol::kCloseNormal);
  // Until the answer comes, handle refuses every message on this connection. A hello in between
  // would otherwise give it a player of its own before the other one arrives.
  c.resuming = true;
  uint64_t id = nextPlayer_++;
  // The connection is captured by its id, because it may have closed by the time the answer comes.
  // The player's id on this node is drawn beforehand, since takeOver is given it, and it is used
  // up even if the takeover fails.
  directory_->takeOver(
      token, id, rid, seq, mseq, whole,
      [this, connection = c.id, id, token, rid, seq, mseq, whole, now](const RoomDirectory::Handover& h) {
        adopt(connection, id, token, rid, seq, mseq, whole, h, now);
      });
}

// Rebuilds a player from the record and messages that came with the handover. It ends in one of
// three ways: the directory refused, and nothing is made; the client's place cannot be continued,
// and the player's seat and record are given up; or he enters the tables, attached to the
// connection, or waiting if that has closed meanwhile.
void RoomManager::adopt(uint64_t connection, uint64_t id, const std::string& token, uint64_t rid,
                        uint64_t seq, uint64_t mseq, bool whole, const RoomDirectory::Handover& h, double now) {
  auto open = connections_.find(connection);
  Connection* c = open == connections_.end() ? nullptr : &open->second;
  if (c) c->resuming = false;
  if (!h.code.empty()) {
    if (c)
      refuse(*c, Protocol::kResumeRefused, h.message, Protocol::kResume, false, now, Protocol::kCloseNormal);
    return;
  }
  const RoomDirectory::PlayerRecord& r = h.record;
  auto session = std::make_unique<PlayerSession>(id, token, r.scope);
  PlayerSession& p = *session;
  p.nickname = r.nickname;
  p.properties = r.properties;
  p.channels.insert(r.channels.begin(), r.channels.end());
  p.inLobby = r.inLobby;
  p.room = r.room;
  p.actor = r.actor;
  p.joinSeq = r.joinSeq;
  p.continueMasterSeq(r.masterSeq);
  p.recorded = true;

  // What the other node sent him, in the order it went: the room's events as he was to get them,
  // and each message to him alone after the last room event he had been sent by then.
  struct Item {
    int64_t key;
    int kind;  // room events before the messages that followed them
    PlayerSession::Sent sent;
  };
  std::vector<Item> items;
  // A message to him alone is placed by the room event it followed. One from outside the room or
  // from before this stay gets the key -1 and so comes ahead of everything in the room.
  for (const auto& m : h.own) {
    bool ofThisStay = r.room && m.room == r.room && m.roomSeq >= r.joinSeq;
    items.push_back({ofThisStay ? static_cast<int64_t>(m.roomSeq) : -1,
                     1,
                     {m.ctx, m.seq, std::make_shared<const std::string>(m.text), false}});
  }
  // Events up to joinSeq are already part of the room state he received on joining. The other two
  // tests are the ones onEvent makes before sending.
  for (const auto& e : h.roomLog) {
    if (e.seq <= r.joinSeq || e.exceptActor == r.actor) continue;
    if (!e.channel.empty() && !p.channels.count(e.channel)) continue;
    items.push_back({static_cast<int64_t>(e.seq),
                     0,
                     {r.room, e.seq, std::make_shared<const std::string>(e.text), e.relay}});
  }
  // With room events 11, 12 and 13 and a private message sent after 12, the order is 11, 12, the
  // message, 13. The sort is stable, so private messages with the same key keep the order they
  // were sent in.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.key != b.key ? a.key < b.key : a.kind < b.kind;
  });
  // Recorded as if they had been sent from here, so that after can answer for them now and at
  // later resumes. roomSeq ends at the last entry that belongs to his room.
  for (const Item& item : items) {
    p.record(item.sent.ctx, item.sent.seq, item.sent.text, item.sent.relay, limits_.replayLimit);
    if (item.sent.ctx == r.room && r.room) p.roomSeq = item.sent.seq;
  }
  p.ownCount = h.ownIndex;
  // With joinSeq 10 the log has to begin at 11 or earlier; if it begins at 15, events 11 to 14 are
  // gone. An empty log counts as short too. The session must be marked before after is asked, or a
  // gap would pass for a complete record.
  bool roomLogShort = r.room && (h.roomLog.empty() || h.roomLog.front().seq > r.joinSeq + 1);
  if (h.ownTrimmed || roomLogShort) p.markTrimmed();

  // A player rejoining afresh needs his room; without one he starts afresh with hello.
  auto missed = !whole  ? p.after(rid, seq, mseq)
                : r.room ? std::optional<std::vector<const PlayerSession::Sent*>>(std::in_place)
                         : std::nullopt;
  // He is in neither players_ nor hosted_ yet, so the directory is called directly to give up his
  // seat and record, and the session built above goes with the return.
  if (!missed) {
    // The place came over but the client's place is not among what came with it: he starts afresh.
    if (r.room) directory_->leave(r.room, r.actor, id);
    directory_->forgetPlayer(token, id);
    if (c)
      refuse(*c, Protocol::kResumeRefused, "too much was missed to resume; connect again", Protocol::kResume,
             false, now, Protocol::kCloseNormal);
    return;
  }
  std::vector<PlayerSession::Sent> again;
  for (const PlayerSession::Sent* sent : *missed) again.push_back(*sent);
  players_.emplace(id, std::move(session));
  tokenIndex_.emplace(token, id);
  if (r.room) hosted_[r.room].push_back(id);
  if (!c) {
    // The new connection went while the other node was asked: the grace starts again here.
    p.detachedAt = now;
    // The queue must hold the same time as detachedAt, because stopWaiting erases by that pair.
    // With no connection there is no address to count him under, so he waits in graceQueue_ alone.
    graceQueue_.emplace(now, id);
    return;
  }
  p.connection = c->id;
  p.address = c->address;
  c->player = id;
  // The taken-over player gets a fresh token too, his record moving to it.
  tokenIndex_.erase(token);
  p.rotateToken(tokens_());
  tokenIndex_.emplace(p.token(), id);
  if (p.recorded) directory_->rekeyPlayer(token, p.token(), id);
  sendDirect(*c, {{"t", Protocol::kResumed}, {"missed", again.size()}, {"token", p.token()}});
  for (const PlayerSession::Sent& sent : again) {
    metrics_.messageOut(sent.text->size());
    c->peer->deliverReplay(sent.text, sent.relay);
  }
  if (r.room) directory_->presence(r.room, r.actor, id, false, 0);
  if (whole && r.room) rejoin(p);
  logLine(Logger::Level::Info, now,
          describe(c->id) + "player " + std::to_string(id) + " taken over from another node, " +
              std::to_string(again.size()) + " messages sent again");
}

// Another node has the player now, so only this node's share of him goes: his connection or
// waiting entry, his line in hosted_ and his session. Unlike endPlayer it tells the directory
// neither to give up the seat nor to forget the record, since both go on serving him there.
void RoomManager::handedOver(uint64_t id) {
  PlayerSession* p = player(id);
  if (!p) return;
  if (p->connection) {
    auto old = connections_.find(p->connection);
    if (old != connections_.end()) {
      Peer* oldPeer = old->second.peer;
      dropConnection(old->first);
      metrics_.closed(Protocol::kCloseNormal);
      oldPeer->close(Protocol::kCloseNormal, "resumed on another node");
    }
  } else {
    stopWaiting(*p);
  }
  unhost(*p);
  tokenIndex_.erase(p->token());
  players_.erase(id);
}

// Hands the directory a snapshot of the player, with a message of his own if one is given; where
// players are not shared it does nothing. The snapshot is taken at the call, so a caller has to
// change the player first and share him afterwards.
void RoomManager::share(PlayerSession& p, const RoomDirectory::OwnMessage* message) {
  if (!directory_->sharesPlayers()) return;
  // The record is made with the first thing worth keeping, not at hello, which saves a script for
  // every player who comes and goes without one.
  bool first = !p.recorded;
  p.recorded = true;
  RoomDirectory::PlayerRecord r;
  r.scope = p.scope();
  r.nickname = p.nickname;
  r.properties = p.properties;
  r.channels.assign(p.channels.begin(), p.channels.end());
  r.inLobby = p.inLobby;
  r.room = p.room;
  r.actor = p.actor;
  r.joinSeq = p.joinSeq;
  r.masterSeq = p.masterSeq();
  directory_->keepPlayer(p.token(), p.id(), r, first, message);
}

// Checks the whole request before the directory is asked; the answer to a request that passes
// comes from seated. A field left out or null takes its default: an empty name, 2 players, open
// and visible.
void RoomManager::createRoom(Connection& c, PlayerSession& p, const Json& msg, double now) {
  const char* type = Protocol::kCreateFailed;
  if (p.room || p.seating) return refuseRoom(p, type, Protocol::kInRoom, "already in a room");
  // A refusal of a room request is its *Failed answer alone; a breach of a limit also costs a strike.
  auto refused = [&](const char* code, const std::string& why) {
    // The id is copied first, so that the strike is made only if the connection is still in the
    // table after the answer went out.
    uint64_t id = c.id;
    refuseRoom(p, type, code, why);
    if (connections_.count(id)) strike(c, code, now);
  };
  // A field that is there must be of its kind: a wrong one is refused, never taken for the default.
  auto given = [&](const char* key) {
    auto it = msg.find(key);
    return it != msg.end() && !it->is_null();
  };
  auto name = Codec::textField(msg, "name");
  auto max = Codec::intField(msg, "max");
  auto open = Codec::flagField(msg, "open");
  auto visible = Codec::flagField(msg, "visible");
  if ((given("name") && !name) || (given("max") && !max) || (given("open") && !open) ||
      (given("visible") && !visible))
    return refused(Protocol::kMalformed,
                   "create takes a text \"name\", a whole number \"max\" and flags \"open\" and \"visible\"");
  eng::Properties props;
  if (given("props")) {
    auto parsed = Codec::toProperties(msg["props"]);
    if (!parsed) return refused(Protocol::kBadProps, "room properties must be texts or whole numbers");
    props = std::move(*parsed);
  }
  std::string roomName = name.value_or("");
  if (roomName.size() > limits_.maxRoomNameBytes)
    return refused(Protocol::kNameLength,
                   "a room name may hold at most " + std::to_string(limits_.maxRoomNameBytes) + " bytes");
  if (auto problem = propertiesProblem(props, {})) return refused(Protocol::kBadProps, *problem);
  int players = max.value_or(2);
  if (players < 1 || players > limits_.maxPlayersPerRoom)
    return refused(Protocol::kMaxPlayers,
                   "a room holds 1 to " + std::to_string(limits_.maxPlayersPerRoom) + " players");
  RoomDirectory::NewRoom wanted;
  wanted.scope = p.scope();
  wanted.name = roomName;
  wanted.maxPlayers = players;
  wanted.open = open.value_or(true);
  wanted.visible = visible.value_or(true);
  wanted.properties = std::move(props);
  // Set before the call, in case the directory answers within it: seated clears the flag, and
  // setting it afterwards would leave the player refused at every later request for a room.
  p.seating = true;
  directory_->create(wanted, seatOf(p), seated(p, type, true));
}

// Only a request without a proper name costs a strike. A room that cannot be joined is answered by
// seated, without one.
void RoomManager::joinRoom(Connection& c, PlayerSession& p, const Json& msg, double now) {
  const char* type = Protocol::kJoinFailed;
  if (p.room || p.seating) return refuseRoom(p, type, Protocol::kInRoom, "already in a room");
  auto name = Codec::textField(msg, "name");
  if (!name) {
    uint64_t id = c.id;
    refuseRoom(p, type, Protocol::kMalformed, "join needs a text \"name\"");
    if (connections_.count(id)) strike(c, Protocol::kMalformed, now);
    return;
  }
  p.seating = true;
  directory_->join(p.scope(), *name, seatOf(p), seated(p, type, false));
}

void RoomManager::joinRandom(PlayerSession& p) {
  p.seating = true;
  // A seeker who says how many players he wants ("Size") meets only rooms of that size.
  auto size = p.properties.find("Size");
  // The whole number 4 asks for rooms of 4. Without a "Size", or with one kept as a text, 0 is
  // passed.
  const int* seats = size == p.properties.end() ? nullptr : std::get_if<int>(&size->second);
  directory_->joinRandom(p.scope(), eng::PropertyText(p.properties, "GameType"), seats ? *seats : 0,
                         seatOf(p), seated(p, Protocol::kRandomFailed, false));
}

RoomDirectory::Seat RoomManager::seatOf(const PlayerSession& p) const {
  return {node_, p.id(), p.nickname, p.properties};
}

// Makes the function that finishes a create or join once the directory has decided. It holds the
// player's id and not a reference, since he may be gone by then. type names the failure answer and
// must point to a lasting text, as only the pointer is kept.
RoomDirectory::Done RoomManager::seated(PlayerSession& p, const char* type, bool created) {
  return [this, id = p.id(), type, created](const RoomDirectory::Outcome& o) {
    PlayerSession* found = player(id);
    if (!found) {
      // He went while his request was on its way: the place he got is given up at once.
      if (o.code.empty()) directory_->leave(o.room, o.actor, id);
      return;
    }
    PlayerSession& p = *found;
    p.seating = false;
    if (!o.code.empty()) {
      if (o.code == Protocol::kTooManyRooms)
        logLine(Logger::Level::Warn, 0, "player " + std::to_string(id) + ": room refused, the room limit");
      return refuseRoom(p, type, o.code.c_str(), o.message);
    }
    // Sent while p.room is still 0, so the shared copy is filed as coming from outside the room
    // and a takeover puts it ahead of the room's own messages.
    if (created) sendOutside(p, {{"t", Protocol::kCreated}, {"name", o.state.name}});
    p.room = o.room;
    p.actor = o.actor;
    p.joinSeq = o.seq;
    // From here on onEvent reaches him. p.room is set by now as well, so the sendKept below moves
    // roomSeq to the place he joined at.
    hosted_[o.room].push_back(id);
    Json joined = {{"t", Protocol::kJoined},
                   {"rid", o.room},
                   {"seq", o.seq},
                   {"actor", o.actor},
                   {"room", Codec::fromRoom(o.state)}};
    auto text = std::make_shared<const std::string>(Codec::text(joined));
    sendKept(p, o.room, o.seq, text, false);
    if (directory_->sharesPlayers()) {
      RoomDirectory::OwnMessage own{o.room, o.seq, o.room, o.seq, *text, ++p.ownCount};
      share(p, &own);
    }
  };
}

// Passes one room event to the members this node holds, leaving out the excepted actor and, for
// chat, those not on the channel. Members who are away are included: sendKept records the event
// for them. A room with no member here is ignored.
void RoomManager::onEvent(const RoomEvent& event) {
  Entry entry(*this, now_);
  auto it = hosted_.find(event.room);
  if (it == hosted_.end()) return;
  // Read in place: sending changes nobody's room (a peer never calls back into the rules).
  for (uint64_t id : it->second) {
    PlayerSession* p = player(id);
    if (!p || p->room != event.room || p->actor == event.exceptActor) continue;
    if (!event.channel.empty() && !p->channels.count(event.channel)) continue;
    sendKept(*p, event.room, event.seq, event.text, event.relay);
  }
}

void RoomManager::leave(PlayerSession& p) {
  auto [id, actor] = unhost(p);
  if (id) directory_->leave(id, actor, p.id());
}

// Takes the player out of his room on this node only. It returns the room and actor he had,
// because both are zeroed here and leave still needs them for the directory; for a player in no
// room both are 0. The room's entry goes with its last member.
std::pair<uint64_t, int> RoomManager::unhost(PlayerSession& p) {
  uint64_t id = p.room;
  int actor = p.actor;
  p.room = 0;
  p.actor = 0;
  p.joinSeq = 0;
  p.roomSeq = 0;
  auto it = hosted_.find(id);
  if (it != hosted_.end()) {
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), p.id()), list.end());
    if (list.empty()) hosted_.erase(it);
  }
  return {id, actor};
}

// The waiting entries, the room and the record are all found through p, so they are dealt with
// first, and players_.erase, which destroys p, comes last. A player whose connection is still set
// is in no waiting queue, even when that connection has just been dropped.
void RoomManager::endPlayer(PlayerSession& p) {
  if (!p.connection) stopWaiting(p);
  if (p.room) leave(p);
  if (p.recorded) directory_->forgetPlayer(p.token(), p.id());
  tokenIndex_.erase(p.token());
  players_.erase(p.id());
}

// Called when a connection is over. Only a dropped one leaves its player waiting for a resume;
// with any other ending he goes at once. A connection that the rules closed themselves is already
// out of the table, so the call returns early.
void RoomManager::end(uint64_t connection, Ending how, double now) {
  Entry entry(*this, now);
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  uint64_t playerId = it->second.player;
  dropConnection(connection);
  PlayerSession* p = player(playerId);
  if (!p) return;
  if (how == Ending::Dropped) {
    logLine(Logger::Level::Info, now,
            describe(connection) + "dropped; player " + std::to_string(playerId) + " may resume for " +
                std::to_string(limits_.resumeGrace) + " s");
    startWaiting(*p, now);
    if (p->room) directory_->presence(p->room, p->actor, p->id(), true, limits_.resumeGrace);
    return;
  }
  logLine(Logger::Level::Debug, now,
          describe(connection) + (how == Ending::Closed ? "closed" : "closed for abuse"));
  endPlayer(*p);
}

void RoomManager::tick(double now) {
  Entry entry(*this, now);
  if (now - prunedAt_ >= 5) {
    prunedAt_ = now;
    pruneAddresses(now);
  }
  // Both queues are in order of their deadlines, so only what is due is looked at.
  while (!graceQueue_.empty() && now - graceQueue_.begin()->first >= limits_.resumeGrace) {
    uint64_t id = graceQueue_.begin()->second;
    // Removed before the player is ended, so the loop moves on even if he no longer exists.
    // stopWaiting then finds nothing here, but still takes him out of his address's waiting set.
    graceQueue_.erase(graceQueue_.begin());
    if (PlayerSession* p = player(id)) {
      logLine(Logger::Level::Info, now,
              "player " + std::to_string(id) + " did not resume in time and leaves");
      endPlayer(*p);
    }
  }
  while (!awaitingHello_.empty() && now - awaitingHello_.front().first >= limits_.helloTimeout) {
    uint64_t id = awaitingHello_.front().second;
    awaitingHello_.pop_front();
    auto it = connections_.find(id);
    // Closed already, or has its player. A connection whose takeover is still pending has none yet
    // and is closed like a silent one; adopt then finds it gone.
    if (it == connections_.end() || it->second.player) continue;
    metrics_.error(Protocol::kNoHello);
    closeConnection(it->second, Protocol::kClosePolicy, "no hello in time", now);
  }
}

// The connections are taken out of the table before any peer is closed, so a call of end for one
// of them finds nothing. For the same reason the events raised as the players leave are delivered
// to nobody on this node.
void RoomManager::shutdown(double now) {
  logLine(Logger::Level::Info, now, "closing " + std::to_string(connections_.size()) + " connections");
  std::vector<Peer*> peers;
  for (auto& [id, c] : connections_) peers.push_back(c.peer);
  connections_.clear();
  addresses_.clear();
  endingSoon_.clear();
  for (Peer* peer : peers) {
    metrics_.closed(Protocol::kCloseGoingAway);
    peer->close(Protocol::kCloseGoingAway, "the server is shutting down");
  }
  // Their places are given up, so that members on other nodes see them go.
  for (auto& [id, p] : players_)
    if (p->room) leave(*p);
  directory_->clear();
  hosted_.clear();
  players_.clear();
  tokenIndex_.clear();
  graceQueue_.clear();
  awaitingHello_.clear();
}

// An empty list means all rooms, and then players with a room request under way are closed too;
// otherwise only the members of the rooms named. The ids are collected first, because closing a
// connection or ending a player erases from players_.
void RoomManager::roomsLost(double now, const std::vector<uint64_t>& rooms) {
  std::vector<uint64_t> inRooms;
  std::set<uint64_t> which(rooms.begin(), rooms.end());
  for (auto& [id, p] : players_)
    if (rooms.empty() ? p->room || p->seating : which.count(p->room) > 0) inRooms.push_back(id);
  logLine(Logger::Level::Warn, now,
          std::string(rooms.empty() ? "the shared rooms were lost" : "rooms lost their last changes") +
              "; closing the " + std::to_string(inRooms.size()) + " players in them");
  for (uint64_t id : inRooms) {
    PlayerSession* p = player(id);
    if (!p) continue;
    // The place is given up too, so that the others see him go where the room is still kept; where
    // it is gone already, giving it up changes nothing.
    if (p->room) leave(*p);
    p->seating = false;
    // A connected player goes together with his connection, since closeConnection ends him as
    // well. One who is waiting for a resume has no connection and is ended directly.
    auto c = connections_.find(p->connection);
    if (c != connections_.end())
      closeConnection(c->second, Protocol::kCloseTryLater, "the rooms were lost; connect again", now);
    else
      endPlayer(*p);
  }
}

Metrics::Gauges RoomManager::gauges() const {
  Metrics::Gauges g;
  g.connections = connections_.size();
  g.rooms = directory_->roomCount();
  g.players = players_.size();
  g.waitingForResume = graceQueue_.size();
  return g;
}

// A player's own table is kept here, and the new values are merged into it. The room's table is
// not: its changes go to the directory, which may still refuse them in the callback.
void RoomManager::setProperties(Connection& c, PlayerSession& p, const Json& msg, double now, bool ofRoom) {
  const char* type = ofRoom ? Protocol::kRoomProps : Protocol::kProps;
  auto table = msg.find("props");
  if (table == msg.end() || !table->is_object())
    return refuse(c, Protocol::kMalformed, std::string(type) + " needs an object \"props\"", type, true, now);
  auto props = Codec::toProperties(*table);
  if (!props)
    return refuse(c, Protocol::kBadProps, "properties must be texts or whole numbers", type, true, now);
  if (ofRoom && !p.room) return refuse(c, Protocol::kNotInRoom, "not in a room", type, false, now);
  // The room's table is shared: its size is checked where it lives; the sizes of keys and texts here.
  if (auto problem = propertiesProblem(*props, ofRoom ? eng::Properties{} : p.properties))
    return refuse(c, Protocol::kBadProps, *problem, type, true, now);
  if (ofRoom) {
    directory_->setRoomProperties(p.room, p.actor, *props,
                                  [this, id = c.id, type, now](const RoomDirectory::Outcome& o) {
                                    // Looked up by id, because the connection may have closed
                                    // before the directory answered.
                                    auto found = connections_.find(id);
                                    if (!o.code.empty() && found != connections_.end())
                                      refuse(found->second, o.code.c_str(), o.message, type, true, now);
                                  });
    return;
  }
  // Only what changed goes to the others; a table that changes nothing makes no event.
  eng::Properties changed;
  // If he holds a = 1 and b = 2, a request with a = 1 and b = 3 passes on b alone. The number 3
  // and the text "3" count as different values.
  for (const auto& [key, value] : *props) {
    auto found = p.properties.find(key);
    if (found == p.properties.end() || found->second != value) changed[key] = value;
  }
  if (changed.empty()) return;
  for (const auto& [key, value] : changed) p.properties[key] = value;
  share(p);
  if (p.room) directory_->setPlayer(p.room, {p.actor, p.nickname, p.properties, false}, false, changed);
}

void RoomManager::setNickname(Connection& c, PlayerSession& p, const Json& msg, double now) {
  auto name = Codec::textField(msg, "name");
  if (!name) return refuse(c, Protocol::kMalformed, "nick needs a text \"name\"", Protocol::kNick, true, now);
  if (name->size() > limits_.maxNicknameBytes)
    return refuse(c, Protocol::kNameLength,
                  "a nickname may hold at most " + std::to_string(limits_.maxNicknameBytes) + " bytes",
                  Protocol::kNick, true, now);
  if (*name == p.nickname) return;
  p.nickname = *name;
  share(p);
  if (p.room) directory_->setPlayer(p.room, {p.actor, p.nickname, p.properties, false}, true, {});
}

// open says which of the two flags is meant, not its new value, which comes from the message.
void RoomManager::setFlag(Connection& c, PlayerSession& p, const Json& msg, double now, bool open) {
  const char* type = open ? Protocol::kRoomOpen : Protocol::kRoomVisible;
  const char* key = open ? "open" : "visible";
  auto value = Codec::flagField(msg, key);
  if (!value)
    return refuse(c, Protocol::kMalformed, std::string(type) + " needs a flag \"" + key + "\"", type, true,
                  now);
  if (!p.room) return refuse(c, Protocol::kNotInRoom, "not in a room", type, false, now);
  directory_->setFlag(p.room, p.actor, open, *value);
}

void RoomManager::setMaster(Connection& c, PlayerSession& p, const Json& msg, double now) {
  auto actor = Codec::intField(msg, "actor");
  if (!actor)
    return refuse(c, Protocol::kMalformed, "master needs a whole number \"actor\"", Protocol::kMaster, true,
                  now);
  // The place in the room's events the asker had seen: the hand-over is made only if the turn has
  // not moved on since (a request that waited behind a stall asks for nothing stale).
  std::optional<uint64_t> seen;
  if (auto field = msg.find("seq"); field != msg.end() && !field->is_null()) {
    if (!field->is_number_unsigned())
      return refuse(c, Protocol::kMalformed, "master's \"seq\" is a whole number of at least 0", Protocol::kMaster,
                    true, now);
    seen = field->get<uint64_t>();
  }
  setMaster(c, p, *actor, now, seen);
}

// Also called straight from receive for the plainly written form, which passes no place seen. A
// hand-over that is refused here or by the directory is told to the client but costs no strike.
void RoomManager::setMaster(Connection& c, PlayerSession& p, int actor, double now, std::optional<uint64_t> seen) {
  if (!p.room) return refuse(c, Protocol::kNotInRoom, "not in a room", Protocol::kMaster, false, now);
  directory_->setMaster(p.room, p.actor, actor, seen, [this, id = c.id, now](const RoomDirectory::Outcome& o) {
    auto found = connections_.find(id);
    if (!o.code.empty() && found != connections_.end())
      refuse(found->second, o.code.c_str(), o.message, Protocol::kMaster, false, now);
  });
}

void RoomManager::stream(Connection& c, PlayerSession& p, const Json& msg, std::string_view text,
                         double now) {
  if (!p.room) return refuse(c, Protocol::kNotInRoom, "not in a room", Protocol::kStream, false, now);
  auto values = msg.find("values");
  if (values == msg.end() || !values->is_array() || !Codec::toStream(*values))
    return refuse(c, Protocol::kMalformed,
                  "stream needs an array \"values\" of texts, flags and whole numbers", Protocol::kStream,
                  true, now);
  // The values go on rewritten by the codec, without the sender's own spacing. The byte limit,
  // however, is applied to the whole message as it arrived, and the count limit to the number of
  // values in the array.
  const std::string compact = Codec::text(*values);
  stream(c, p, Codec::StreamTick{compact, values->size()}, text.size(), now);
}

// Both ways of reading a tick end here. A tick over a limit costs a strike. One that the directory
// does not relay costs none and is only counted, except that a sender who is not the master is
// told.
void RoomManager::stream(Connection& c, PlayerSession& p, const Codec::StreamTick& tick, size_t bytes,
                         double now) {
  if (!p.room) return refuse(c, Protocol::kNotInRoom, "not in a room", Protocol::kStream, false, now);
  if (tick.count > limits_.maxStreamValues || bytes > limits_.maxStreamBytes)
    return refuse(c, Protocol::kStreamSize,
                  "a stream tick may hold at most " + std::to_string(limits_.maxStreamValues) +
                      " values in " + std::to_string(limits_.maxStreamBytes) + " bytes",
                  Protocol::kStream, true, now);
  // Kept in one buffer that every tick reuses, so that handing the values on allocates nothing.
  streamValues_.assign(tick.values);
  directory_->stream(p.room, p.actor, streamValues_, [this, id = c.id, now](const RoomDirectory::Outcome& o) {
    if (o.code.empty())
      return metrics_.relayed();
    metrics_.relaySkipped();
    if (o.code != Protocol::kNotMaster) return;
    // The sender played on a turn whose stream had gone to another member: he is told, with the
    // room's place, so that he can take back what nobody else saw.
    auto found = connections_.find(id);
    if (found == connections_.end()) return;
    metrics_.error(Protocol::kNotMaster);
    sendDirect(found->second, {{"t", Protocol::kError},
                               {"code", Protocol::kNotMaster},
                               {"message", o.message},
                               {"about", Protocol::kStream},
                               {"seq", o.seq}});
  });
}

void RoomManager::subscribe(Connection& c, PlayerSession& p, const Json& msg, double now) {
  auto list = msg.find("channels");
  if (list == msg.end() || !list->is_array())
    return refuse(c, Protocol::kMalformed, "chatSub needs an array \"channels\"", Protocol::kChatSub, true,
                  now);
  // Worked on in a copy, so that a bad item halfway through the list leaves the player's channels
  // as they were. The list adds to what he has and removes nothing: holding a and b and asking for
  // b and c makes three, and the limit applies to that total.
  std::set<std::string> channels = p.channels;
  for (const auto& item : *list) {
    if (!item.is_string())
      return refuse(c, Protocol::kMalformed, "chatSub needs an array \"channels\" of texts",
                    Protocol::kChatSub, true, now);
    if (item.get<std::string>().size() > limits_.maxChannelBytes)
      return refuse(c, Protocol::kNameLength,
                    "a channel is a text of at most " + std::to_string(limits_.maxChannelBytes) + " bytes",
                    Protocol::kChatSub, true, now);
    channels.insert(item.get<std::string>());
  }
  if (channels.size() > limits_.maxChannels)
    return refuse(c, Protocol::kNameLength, "at most " + std::to_string(limits_.maxChannels) + " channels",
                  Protocol::kChatSub, true, now);
  // Changed before the answer is sent, because sendOutside also shares his record, and the new
  // channels have to be in it.
  p.channels = std::move(channels);
  sendOutside(p, {{"t", Protocol::kChatSubscribed}, {"channels", *list}});
}

void RoomManager::publish(Connection& c, PlayerSession& p, const Json& msg, double now) {
  auto channel = Codec::textField(msg, "channel");
  auto text = Codec::textField(msg, "text");
  if (!channel || !text)
    return refuse(c, Protocol::kMalformed, "chatPub needs texts \"channel\" and \"text\"", Protocol::kChatPub,
                  true, now);
  if (text->size() > limits_.maxChatBytes)
    return refuse(c, Protocol::kChatLength,
                  "a chat text may hold at most " + std::to_string(limits_.maxChatBytes) + " bytes",
                  Protocol::kChatPub, true, now);
  // The chat token is spent before the room is looked at, so a text sent outside a room costs one
  // too. The code is not kRate, so refuse answers each of these and not just one a second.
  if (!c.chat.take(now))
    return refuse(c, Protocol::kChatRate,
                  "more than " + std::to_string(static_cast<int>(limits_.chatBurst)) +
                      " chat texts in a row; wait a moment",
                  Protocol::kChatPub, true, now);
  if (!p.room)
    return refuse(c, Protocol::kNotInRoom, "chat reaches the players of your room: join one first",
                  Protocol::kChatPub, false, now);
  directory_->chat(p.room, p.actor, *channel, p.nickname, *text);
}

// Closes a connection from the server's side and ends its player without a grace. What is needed
// is copied first, since dropConnection destroys c; afterwards the caller may use neither c nor
// the player. The peer is closed last, when the tables no longer know it.
void RoomManager::closeConnection(Connection& c, int code, const std::string& reason, double now) {
  uint64_t id = c.id;
  uint64_t playerId = c.player;
  Peer* peer = c.peer;
  dropConnection(id);
  metrics_.closed(code);
  logLine(Logger::Level::Warn, now, describe(id) + "closed with " + std::to_string(code) + ": " + reason);
  if (PlayerSession* p = player(playerId)) endPlayer(*p);
  peer->close(code, reason);
}

// For messages to one player that have no number in a room. They are kept under context 0 and
// numbered by a counter of his own, which the client sees as "mseq" and gives back when he
// resumes.
void RoomManager::sendOutside(PlayerSession& p, Json msg) {
  uint64_t seq = p.nextMasterSeq();
  msg["mseq"] = seq;
  auto text = std::make_shared<const std::string>(Codec::text(msg));
  sendKept(p, 0, seq, text, false);
  if (directory_->sharesPlayers()) {
    // 0 and seq are where the message is kept. p.room and p.roomSeq name the last room event
    // before it, by which adopt puts it back in order on another node.
    RoomDirectory::OwnMessage own{0, seq, p.room, p.roomSeq, *text, ++p.ownCount};
    share(p, &own);
  }
}

// Records before sending, so that a message lost with its connection can be found again at a
// resume. For a player who is away it is only recorded and counted: with a limit of 100, the 101st
// message queues him to be ended. The test is for equality, so he is queued by it once per
// absence, and he stays valid for the caller until the outermost Entry ends.
void RoomManager::sendKept(PlayerSession& p, uint64_t ctx, uint64_t seq, const Text& text, bool relay) {
  p.record(ctx, seq, text, relay, limits_.replayLimit);
  if (ctx && ctx == p.room) p.roomSeq = seq;
  if (p.connection) {
    auto it = connections_.find(p.connection);
    if (it != connections_.end()) {
      metrics_.messageOut(text->size());
      it->second.peer->deliver(text, relay);
    }
  } else if (++p.missedWhileDetached == limits_.maxMissedWhileAway + 1) {
    // So much was missed that the match has gone on without him: the grace ends at once.
    endSoon(p.id(), "missed more than " + std::to_string(limits_.maxMissedWhileAway) +
                        " messages while away and leaves");
  }
}

void RoomManager::sendDirect(Connection& c, const Json& msg) {
  auto text = std::make_shared<const std::string>(Codec::text(msg));
  metrics_.messageOut(text->size());
  c.peer->deliver(text, false);
}

// Counts and answers an error, then applies its penalty. Without strike the client is only told,
// or closed if there is a closeCode. With strike, one is taken from the bucket, and the connection
// closes once none is left. c and its player may be destroyed on return, so a caller must not
// touch them afterwards.
void RoomManager::refuse(Connection& c, const char* code, const std::string& message,
                         const std::string& about, bool strike, double now, int closeCode) {
  metrics_.error(code);
  bool rate = std::string_view(code) == Protocol::kRate;
  // A flood is told once a second, not once per dropped message.
  if (!rate || now - c.lastRateAnswer >= 1) {
    // Only the answer and the log line are held back. The error count above and the penalty below
    // apply to every dropped message, so a lasting flood can still use up the strikes.
    if (rate) c.lastRateAnswer = now;
    Json msg = {{"t", Protocol::kError}, {"code", code}, {"message", message}};
    if (!about.empty()) msg["about"] = about;
    sendDirect(c, msg);
    logLine(Logger::Level::Warn, now, describe(c.id) + code + ": " + message);
  }
  if (!strike) {
    if (closeCode) closeConnection(c, closeCode, code, now);
    return;
  }
  // A message that is too big comes with both a strike and a closeCode: while strikes are left it
  // costs one and the connection stays open, and only without any left is it closed with
  // kCloseTooBig.
  if (closeCode && !c.strikes.take(now)) return closeConnection(c, closeCode, code, now);
  if (!closeCode) this->strike(c, code, now);
}

// Returns true when no strike was left, in which case the connection and its player are gone.
bool RoomManager::strike(Connection& c, const char* code, double now) {
  if (c.strikes.take(now)) return false;
  closeConnection(c, Protocol::kClosePolicy, std::string("too many errors, the last: ") + code, now);
  return true;
}

// Goes through sendOutside and not sendDirect, so the refusal is numbered and recorded: a client
// that drops before reading it can still get it with his resume.
void RoomManager::refuseRoom(PlayerSession& p, const char* type, const char* code,
                             const std::string& message) {
  metrics_.error(code);
  sendOutside(p, {{"t", type}, {"code", code}, {"message", message}});
}

// Returns the first limit that adding these properties would break, or nothing. Only the new keys
// and texts are measured; base matters for the count alone. With 3 properties in base and 2 to
// add, one of them replacing an old one, the count is 4.
std::optional<std::string> RoomManager::propertiesProblem(const eng::Properties& add,
                                                          const eng::Properties& base) const {
  size_t count = base.size();
  for (const auto& [key, value] : add) {
    if (key.size() > limits_.maxPropertyKeyBytes)
      return "a property key may hold at most " + std::to_string(limits_.maxPropertyKeyBytes) + " bytes";
    const auto* text = std::get_if<std::string>(&value);
    if (text && text->size() > limits_.maxPropertyValueBytes)
      return "a property text may hold at most " + std::to_string(limits_.maxPropertyValueBytes) + " bytes";
    if (!base.count(key)) ++count;
  }
  if (count > limits_.maxProperties)
    return "a table may hold at most " + std::to_string(limits_.maxProperties) + " properties";
  return std::nullopt;
}

// Takes the connection out of the table and off its address's count, but leaves its player as he
// is: the caller has to attach him elsewhere, let him wait or end him. The address's entry stays
// behind with its hello bucket until pruneAddresses removes it.
void RoomManager::dropConnection(uint64_t id) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  if (!it->second.address.empty()) {
    auto a = addresses_.find(it->second.address);
    if (a != addresses_.end() && a->second.connections > 0) --a->second.connections;
  }
  connections_.erase(it);
}

// Finds the entry of an address, or makes one. A new entry gets its hello bucket here, because
// AddressUse by itself knows nothing of the limits.
RoomManager::AddressUse& RoomManager::use(const std::string& address, double now) {
  auto it = addresses_.find(address);
  if (it == addresses_.end()) {
    it = addresses_.emplace(address, AddressUse{}).first;
    it->second.hellos = TokenBucket(limits_.hellosPerSecond, limits_.helloBurst, now);
  }
  return it->second;
}

void RoomManager::startWaiting(PlayerSession& p, double now) {
  p.connection = 0;
  p.detachedAt = now;
  p.missedWhileDetached = 0;
  graceQueue_.emplace(now, p.id());
  if (!p.address.empty()) {
    // One address cannot fill the server with players who will never come back.
    auto& waiting = use(p.address, now).waiting;
    // Ordered by time, so the first entry is the player who has waited longest. With a limit of 3,
    // the fourth to drop from one address makes that one give way.
    waiting.emplace(now, p.id());
    if (waiting.size() > limits_.maxWaitingPerAddress)
      endSoon(waiting.begin()->second, "gives way: " + std::to_string(waiting.size()) + " players of " +
                                           p.address + " wait for a resume, more than one address may hold");
  }
  // Nor can every address together take the places kept for players who are here.
  const auto most =
      static_cast<size_t>(static_cast<double>(limits_.maxConnections) * (1 - limits_.newPlayerShare));
  // With 1000 connections and a newPlayerShare of 0.25, most is 750, and the 751st player to wait
  // displaces the one who has waited longest. Both limits may queue the same player; endDue finds
  // him gone the second time.
  if (graceQueue_.size() > most)
    endSoon(graceQueue_.begin()->second, "gives way: " + std::to_string(graceQueue_.size()) +
                                             " players wait for a resume, more than " + std::to_string(most) +
                                             " may");
}

// Erases by the pair of detachedAt and id, and finds the waiting set by address, so neither
// detachedAt nor address may change while a player waits. Erasing an entry that is no longer there
// does nothing.
void RoomManager::stopWaiting(PlayerSession& p) {
  graceQueue_.erase({p.detachedAt, p.id()});
  if (p.address.empty()) return;
  auto a = addresses_.find(p.address);
  if (a != addresses_.end()) a->second.waiting.erase({p.detachedAt, p.id()});
}

void RoomManager::endSoon(uint64_t player, std::string why) {
  endingSoon_.emplace_back(player, std::move(why));
}

void RoomManager::endDue(double now) {
  while (!endingSoon_.empty()) {
    // The list is taken out whole, because ending a player can raise room events, and sendKept may
    // then add others who are away to endingSoon_. The outer loop goes round again for those.
    auto due = std::move(endingSoon_);
    endingSoon_.clear();
    for (auto& [id, why] : due) {
      PlayerSession* p = player(id);
      if (!p || p->connection) continue;  // gone already, or back
      logLine(Logger::Level::Info, now, "player " + std::to_string(id) + " " + why);
      endPlayer(*p);
    }
  }
}

// An entry goes only when it holds nothing worth keeping: no connection, nobody waiting and a full
// hello bucket. Forgetting it while the bucket is partly used would hand the address a fresh
// allowance at its next hello.
void RoomManager::pruneAddresses(double now) {
  for (auto it = addresses_.begin(); it != addresses_.end();) {
    const AddressUse& a = it->second;
    if (a.connections == 0 && a.waiting.empty() && a.hellos.full(now))
      it = addresses_.erase(it);
    else
      ++it;
  }
}

PlayerSession* RoomManager::player(uint64_t id) {
  auto it = players_.find(id);
  return it == players_.end() ? nullptr : it->second.get();
}

}  // namespace server
