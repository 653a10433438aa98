#include "net/NetRoomService.h"

#include <algorithm>
#include <cmath>

#include "net/NetChatClient.h"
#include "net/Protocol.h"

namespace net {

namespace {

using P = Protocol;

// A code not listed here, including the empty one used when the server sends none, becomes
// Refused.
eng::RoomError roomError(const std::string& code) {
  if (code == P::kNameTaken) return eng::RoomError::NameTaken;
  if (code == P::kNoSuchRoom) return eng::RoomError::NoSuchRoom;
  if (code == P::kRoomFull) return eng::RoomError::RoomFull;
  if (code == P::kRoomClosed) return eng::RoomError::RoomClosed;
  if (code == P::kNoOpenRoom) return eng::RoomError::NoOpenRoom;
  return eng::RoomError::Refused;
}

bool is(const std::string& type, const char* name) {
  return type == name;
}

// Requests whose loss on a broken connection would leave the game waiting for an answer.
constexpr size_t kMaxPending = 16;
// Seconds before an unconfirmed master-client request is sent again.
constexpr double kMasterRetry = 1;

}  // namespace

// The session is given settings_, the copy kept here, and not the argument. Members are built in
// the order of their declaration, so settings_ has to be declared before session_.
NetRoomService::NetRoomService(Transport& transport, const ClientSettings& settings)
    : settings_(settings), session_(transport, settings_, *this) {}

NetRoomService::~NetRoomService() {
  // lost() clears each client's connected flag, after which its subscribe and publish return
  // before they reach this service.
  for (NetChatClient* chat : chats_) chat->lost();
}

void NetRoomService::connect(const eng::ServiceSettings& settings) {
  // A connect while a session exists is ignored, and its settings are dropped with it.
  if (session_.state() != Session::State::Offline) return;
  settings_.service = settings;
  session_.connect(settings);
}

void NetRoomService::rejoin(const eng::ServiceSettings& settings, const std::string& token) {
  if (session_.state() != Session::State::Offline) return;
  settings_.service = settings;
  rejoining_ = true;
  session_.rejoin(settings, token);
}

void NetRoomService::disconnect() {
  if (session_.state() == Session::State::Offline) return;
  session_.disconnect();
  // Queues the same event as a broken connection, so the room is cleared and the listener told
  // from pump, not inside this call.
  onLost("the game closed the connection");
}

void NetRoomService::setNickname(const std::string& nickname) {
  ++changes_;
  nickname_ = nickname;
  if (eng::RoomPlayer* me = localPlayer()) me->nickname = nickname;
  session_.send({{"t", P::kNick}, {"name", nickname}}, P::kNick);
}

void NetRoomService::setLocalProperties(const eng::Properties& props) {
  ++changes_;
  for (const auto& [key, value] : props) properties_[key] = value;
  if (eng::RoomPlayer* me = localPlayer()) me->properties = properties_;
  sendProps(props);
}

// Property messages share one slot, so a bare change could push out an earlier one: with {a:1}
// waiting, {b:2} has to go as {a:1,b:2}. The caller must have merged the change into properties_
// first.
void NetRoomService::sendProps(const eng::Properties& changed) {
  // A change still waiting to go out is replaced by the whole table, which holds it and this one.
  const eng::Properties& props = session_.waiting(propsNumber_) ? properties_ : changed;
  propsNumber_ = session_.send({{"t", P::kProps}, {"props", Codec::fromProperties(props)}}, P::kProps);
}

void NetRoomService::createRoom(const std::string& name, const eng::RoomOptions& options) {
  request(P::kCreate, {{"t", P::kCreate},
                       {"name", name},
                       {"max", options.maxPlayers},
                       {"open", options.isOpen},
                       {"visible", options.isVisible},
                       {"props", Codec::fromProperties(options.customProperties)}});
}

void NetRoomService::joinRoom(const std::string& name) {
  request(P::kJoin, {{"t", P::kJoin}, {"name", name}});
}

void NetRoomService::joinRandomRoom() {
  request(P::kJoinRandom, {{"t", P::kJoinRandom}});
}

void NetRoomService::leaveRoom() {
  ++changes_;
  if (!room_ || leaving_) {
    note("leave: not in a room");
    return;
  }
  leaving_ = true;
  request(P::kLeave, {{"t", P::kLeave}});
}

void NetRoomService::joinLobby() {
  ++changes_;
  inLobby_ = true;
  session_.send({{"t", P::kLobby}, {"in", true}}, P::kLobby);
}

void NetRoomService::leaveLobby() {
  ++changes_;
  inLobby_ = false;
  session_.send({{"t", P::kLobby}, {"in", false}}, P::kLobby);
}

void NetRoomService::setRoomOpen(bool open) {
  ++changes_;
  if (!room_) return;
  room_->isOpen = open;
  myOpen_ = open;
  session_.send({{"t", P::kRoomOpen}, {"open", open}}, P::kRoomOpen);
}

void NetRoomService::setRoomVisible(bool visible) {
  ++changes_;
  if (!room_) return;
  room_->isVisible = visible;
  myVisible_ = visible;
  session_.send({{"t", P::kRoomVisible}, {"visible", visible}}, P::kRoomVisible);
}

void NetRoomService::setRoomProperties(const eng::Properties& props) {
  ++changes_;
  if (!room_) return;
  for (const auto& [key, value] : props) {
    room_->properties[key] = value;
    myRoomProps_[key] = value;
  }
  session_.send({{"t", P::kRoomProps}, {"props", Codec::fromProperties(props)}});
}

void NetRoomService::setMasterClient(int actor) {
  if (!room_ || actor == room_->masterActor) return;
  // The game asks every frame until the hand-over is confirmed: one request per round trip will do.
  if (actor == askedMaster_ && session_.now() - askedMasterAt_ < kMasterRetry) return;
  askedMaster_ = actor;
  askedMasterAt_ = session_.now();
  askedMasterSeen_.reset();
  session_.sendText(Codec::masterText(actor), P::kMaster);
}

void NetRoomService::setMasterClientIfCurrent(int actor) {
  if (!room_ || actor == room_->masterActor) return;
  if (actor == askedMaster_ && session_.now() - askedMasterAt_ < kMasterRetry) return;
  askedMaster_ = actor;
  askedMasterAt_ = session_.now();
  // The place is what the game has heard, not what the connection has taken in: a request made
  // before this device played out a tick that came is stale once that tick came.
  askedMasterSeen_ = heardSeq_;
  session_.sendText(Codec::masterText(actor, heardSeq_), P::kMaster);
}

void NetRoomService::rewind() {
  if (!room_) return;
  session_.send({{"t", P::kRewind}});
}

void NetRoomService::pump(double dt) {
  session_.advance(dt);
  // Only what has arrived so far: an answer made while delivering waits for the next pump.
  for (size_t n = inbox_.size(); n > 0 && !inbox_.empty(); --n) {
    Inbound in = std::move(inbox_.front());
    inbox_.pop_front();
    deliver(in);
  }
  sinceTick_ += dt;
  const double rate = settings_.tickRate > 0 ? settings_.tickRate : stream_.sendRate;
  double period = rate > 0 ? 1.0 / rate : 0;
  if (sinceTick_ >= period) {
    // Within two periods the remainder is the difference, exactly as the division's would be.
    sinceTick_ = period > 0 ? (sinceTick_ < 2 * period ? sinceTick_ - period : std::fmod(sinceTick_, period)) : 0;
    writeStream();
  }
  session_.poll();
}

void NetRoomService::writeStream() {
  if (!listener_ || !room_ || leaving_ || !isMasterClient() || !session_.connected()) return;
  scratch_.clear();
  listener_->OnStreamWrite(scratch_);
  if (scratch_.empty()) return;
  if (stream_.onChangeOnly && scratch_ == lastStream_) return;
  // Kept for the comparison above and for sending again. forgetRoomBooks empties it, so the first
  // values in a new room go out even if they equal the last ones in the old room.
  lastStream_ = scratch_;
  sendStream();
}

void NetRoomService::sendStream() {
  // Only the newest values matter: a tick still waiting for the message budget is replaced.
  session_.sendText(Codec::streamText(lastStream_), P::kStream);
}

// Sends a message that expects an answer and keeps it in pending_ until settle strikes it off.
// Without a connection nothing is sent, and the refusal waits in the inbox, so the game hears of
// it from pump like a server's answer. Beyond kMaxPending the oldest entry is forgotten: it was
// already handed to the session, but a resume will not repeat it.
void NetRoomService::request(const std::string& type, Json message, NetChatClient* chat) {
  if (!session_.connected()) {
    refuseLater(type, "not connected to the server");
    return;
  }
  uint64_t number = session_.send(message);
  pending_.push_back({type, std::move(message), number, chat});
  while (pending_.size() > kMaxPending) pending_.pop_front();
}

void NetRoomService::refuseLater(const std::string& type, const std::string& message) {
  inbox_.push_back({Inbound::Kind::Refusal, Json{{"t", type}}, message});
}

// Takes out the oldest pending request of one of these types. With two joins open, the first
// answer therefore settles the first join. None means that nothing matched, which callers accept.
std::optional<NetRoomService::Pending> NetRoomService::answered(std::initializer_list<const char*> types) {
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    for (const char* type : types) {
      if (it->type == type) {
        Pending found = std::move(*it);
        pending_.erase(it);
        return found;
      }
    }
  }
  return std::nullopt;
}

void NetRoomService::onUp() {
  // A new player on the server: what the game set before (or before a lost session) goes first.
  if (!nickname_.empty()) session_.send({{"t", P::kNick}, {"name", nickname_}}, P::kNick);
  if (!properties_.empty()) sendProps(properties_);
  inbox_.push_back({Inbound::Kind::Up, {}, {}});
}

void NetRoomService::onMessage(const Json& message) {
  Inbound in{Inbound::Kind::Message, message, {}};
  // Settling happens on arrival, not on delivery, so a resume that comes between the two does not
  // repeat a request already answered.
  settle(in);
  inbox_.push_back(std::move(in));
}

void NetRoomService::onStream(Codec::RelayedTick tick) {
  // A stream event leaves the books as they are: it only waits its turn to be heard.
  inbox_.push_back({Inbound::Kind::Stream, {}, {}, nullptr, std::move(tick.values), 0, tick.seq});
}

void NetRoomService::onMaster(Codec::MasterEvent event) {
  // The books as for any master event: the hand-over asked for has been made.
  if (event.actor == askedMaster_) askedMaster_ = 0;
  Inbound in{Inbound::Kind::Master, {}, {}};
  in.actor = event.actor;
  in.seq = event.seq;
  inbox_.push_back(std::move(in));
}

void NetRoomService::onResumed() {
  if (rejoining_) {
    // Back as the same player after a restart: connected, and the room follows.
    note("rejoining after a restart");
    inbox_.push_back({Inbound::Kind::Up, {}, {}});
    return;
  }
  note("connection resumed after a drop");
  sendAgain();
}

void NetRoomService::onLost(const std::string& cause) {
  inbox_.push_back({Inbound::Kind::Lost, {}, cause});
}

void NetRoomService::forgetRoomBooks() {
  ++changes_;
  myRoomProps_.clear();
  myOpen_.reset();
  myVisible_.reset();
  askedMaster_ = 0;
  askedMasterSeen_.reset();
  heardSeq_ = 0;
  lastStream_.clear();
}

void NetRoomService::settle(Inbound& in) {
  const Json& m = in.message;
  const std::string type = m["t"].get<std::string>();
  if (is(type, P::kJoined)) {
    answered({P::kCreate, P::kJoin, P::kJoinRandom});
    inRoomOnServer_ = true;
    forgetRoomBooks();
  } else if (is(type, P::kRejoined)) {
    rejoining_ = false;
    inRoomOnServer_ = true;
    forgetRoomBooks();
  } else if (is(type, P::kCreateFailed)) {
    answered({P::kCreate});
  } else if (is(type, P::kJoinFailed)) {
    answered({P::kJoin});
  } else if (is(type, P::kRandomFailed)) {
    answered({P::kJoinRandom});
  } else if (is(type, P::kLeft)) {
    answered({P::kLeave});
    inRoomOnServer_ = false;
    forgetRoomBooks();
  } else if (is(type, P::kChatSubscribed)) {
    if (auto sub = answered({P::kChatSub})) in.chat = sub->chat;
  } else if (is(type, P::kChat)) {
    if (Codec::intField(m, "actor") != localActor()) return;
    auto channel = Codec::textField(m, "channel");
    auto text = Codec::textField(m, "text");
    auto mine = std::find_if(pendingChat_.begin(), pendingChat_.end(),
                             [&](const PendingChat& c) { return c.channel == channel && c.text == text; });
    if (mine != pendingChat_.end()) pendingChat_.erase(mine);
  } else if (is(type, P::kRoomProps)) {
    if (auto props = Codec::toProperties(m.value("props", Json::object())))
      for (const auto& [key, value] : *props) myRoomProps_.erase(key);
  } else if (is(type, P::kRoomFlags)) {
    myOpen_.reset();
    myVisible_.reset();
  } else if (is(type, P::kMaster)) {
    if (Codec::intField(m, "actor") == askedMaster_) askedMaster_ = 0;
  } else if (is(type, P::kError)) {
    std::string about = Codec::textField(m, "about").value_or("");
    if (is(about, P::kLeave)) {
      answered({P::kLeave});
      inRoomOnServer_ = false;
    } else if (is(about, P::kChatSub)) {
      answered({P::kChatSub});
    } else if (is(about, P::kChatPub) && !pendingChat_.empty()) {
      pendingChat_.pop_front();
    } else if (Codec::textField(m, "code") == P::kStaleMaster) {
      // The turn had moved on: the game asks again if it still wants the role, with what it heard.
      askedMaster_ = 0;
    } else if (Codec::textField(m, "code") == P::kRate) {
      // Something went over the rate after all and was dropped, unsaid which: the settings and the
      // last stream values go again (the server relays values only when they differ from what it
      // relayed from us last, so a copy of what did arrive goes nowhere).
      sendState();
    }
  }
}

void NetRoomService::sendAgain() {
  // What still waits with the session goes out by itself; what was written may have been lost, and
  // goes first: the player's settings (each replacing its own change still waiting, if any), then
  // the requests and chat texts. The room's settings follow what waited.
  sendPlayerState();
  // An entry still waiting in the session is skipped, or it would go out twice. One sent again
  // takes the new number, so the next resume asks about the latest copy.
  for (Pending& p : pending_)
    if (!session_.waiting(p.number)) p.number = session_.send(p.message);
  for (PendingChat& c : pendingChat_)
    if (!session_.waiting(c.number))
      c.number = session_.send({{"t", P::kChatPub}, {"channel", c.channel}, {"text", c.text}});
  session_.sendAfterWaiting();
  sendRoomState();
}

// Repeats settings only. Unlike sendAgain it leaves requests and chat texts alone.
void NetRoomService::sendState() {
  sendPlayerState();
  sendRoomState();
}

void NetRoomService::sendPlayerState() {
  // Sent even when false, since the message that left the lobby may be the one that was lost.
  session_.send({{"t", P::kLobby}, {"in", inLobby_}}, P::kLobby);
  if (!nickname_.empty()) session_.send({{"t", P::kNick}, {"name", nickname_}}, P::kNick);
  if (!properties_.empty()) sendProps(properties_);
}

void NetRoomService::sendRoomState() {
  if (!inRoomOnServer_) return;
  if (!myRoomProps_.empty())
    session_.send({{"t", P::kRoomProps}, {"props", Codec::fromProperties(myRoomProps_)}});
  if (myOpen_) session_.send({{"t", P::kRoomOpen}, {"open", *myOpen_}}, P::kRoomOpen);
  if (myVisible_) session_.send({{"t", P::kRoomVisible}, {"visible", *myVisible_}}, P::kRoomVisible);
  if (askedMaster_ && askedMasterSeen_)
    session_.sendText(Codec::masterText(askedMaster_, *askedMasterSeen_), P::kMaster);
  else if (askedMaster_)
    session_.send({{"t", P::kMaster}, {"actor", askedMaster_}}, P::kMaster);
  // The server relays it only if it differs from what it relayed from us last, so a copy that did
  // arrive goes nowhere.
  if (!lastStream_.empty()) sendStream();
}

void NetRoomService::deliver(Inbound& in) {
  // Everything but a relayed tick or a new master may change the room or its players.
  if (in.kind != Inbound::Kind::Stream && in.kind != Inbound::Kind::Master) ++changes_;
  if (in.kind == Inbound::Kind::Message) {
    if (auto seq = in.message.find("seq"); seq != in.message.end() && seq->is_number_unsigned())
      heardSeq_ = std::max(heardSeq_, seq->get<uint64_t>());
  } else if (in.seq) {
    heardSeq_ = std::max(heardSeq_, in.seq);
  }
  switch (in.kind) {
    case Inbound::Kind::Up:
      if (listener_) listener_->OnConnectedToMaster();
      break;
    case Inbound::Kind::Lost: {
      bool wasInRoom = room_.has_value();
      rejoining_ = false;
      room_.reset();
      actor_ = 0;
      leaving_ = false;
      inRoomOnServer_ = false;
      inLobby_ = false;
      pending_.clear();
      pendingChat_.clear();
      channels_.clear();
      forgetRoomBooks();
      inbox_.clear();
      for (NetChatClient* chat : chats_) chat->lost();
      note(std::string("disconnected") + (wasInRoom ? " in a room" : "") + ": " + in.cause);
      if (listener_) listener_->OnDisconnected(in.cause);
      break;
    }
    case Inbound::Kind::Refusal: {
      const std::string type = in.message["t"].get<std::string>();
      if (!listener_) break;
      if (is(type, P::kCreate)) listener_->OnCreateRoomFailed(eng::RoomError::NotConnected, in.cause);
      if (is(type, P::kJoin)) listener_->OnJoinRoomFailed(eng::RoomError::NotConnected, in.cause);
      if (is(type, P::kJoinRandom)) listener_->OnJoinRandomFailed(eng::RoomError::NotConnected, in.cause);
      break;
    }
    case Inbound::Kind::Message:
      apply(in.message["t"].get<std::string>(), in.message, in.chat);
      break;
    case Inbound::Kind::Master:
      // As apply hears a "master" event.
      if (!room_) break;
      room_->masterActor = in.actor;
      if (listener_) listener_->OnMasterClientSwitched(in.actor);
      break;
    case Inbound::Kind::Stream:
      // As apply hears a "stream" event: nothing once this device has left its room.
      if (room_ && listener_) listener_->OnStreamRead(in.values);
      break;
  }
}

bool NetRoomService::takeRoom(const Json& m, const char* what) {
  auto snapshot = m.contains("room") ? Codec::toRoom(m["room"]) : std::nullopt;
  auto actor = Codec::intField(m, "actor");
  if (!snapshot || !actor) {
    note(std::string(what) + ": a room the client cannot read");
    return false;
  }
  room_ = std::move(*snapshot);
  // Each actor once, whatever the server says: the room's events name players by actor.
  std::set<int> seen;
  std::erase_if(room_->players, [&](const eng::RoomPlayer& p) { return !seen.insert(p.actor).second; });
  actor_ = *actor;
  leaving_ = false;
  return true;
}

// Null without a room or for an unknown actor. The pointer leads into room_->players, so do not
// keep it across a change to that list.
eng::RoomPlayer* NetRoomService::player(int actor) {
  if (!room_) return nullptr;
  for (eng::RoomPlayer& p : room_->players)
    if (p.actor == actor) return &p;
  return nullptr;
}

void NetRoomService::apply(const std::string& type, const Json& m, NetChatClient* chat) {
  eng::RoomListener* l = listener_;
  if (is(type, P::kCreated)) {
    if (l) l->OnCreatedRoom();
  } else if (is(type, P::kCreateFailed) || is(type, P::kJoinFailed) || is(type, P::kRandomFailed)) {
    std::string code = Codec::textField(m, "code").value_or("");
    std::string why = Codec::textField(m, "message").value_or(code);
    note(type + ": " + why);
    if (!l) return;
    if (is(type, P::kCreateFailed)) l->OnCreateRoomFailed(roomError(code), why);
    if (is(type, P::kJoinFailed)) l->OnJoinRoomFailed(roomError(code), why);
    if (is(type, P::kRandomFailed)) l->OnJoinRandomFailed(roomError(code), why);
  } else if (is(type, P::kJoined)) {
    if (!takeRoom(m, "joined")) return;
    if (eng::RoomPlayer* me = localPlayer()) {
      me->isLocal = true;
      me->nickname = nickname_;
      me->properties = properties_;
    }
    if (l) l->OnJoinedRoom();
  } else if (is(type, P::kRejoined)) {
    if (!takeRoom(m, "rejoined")) return;
    // The game restarted knowing nothing: the player is as the room keeps him.
    if (eng::RoomPlayer* me = localPlayer()) {
      me->isLocal = true;
      nickname_ = me->nickname;
      properties_ = me->properties;
    }
    std::vector<eng::StreamTick> ticks;
    for (const Json& tick : m.value("ticks", Json::array())) {
      if (!tick.is_array() || tick.size() != 2 || !tick[0].is_number_integer()) continue;
      // A player's departure keeps its place among the ticks.
      if (tick[1].is_object()) {
        if (auto left = Codec::toPlayer(tick[1].value("left", Json())))
          ticks.push_back({tick[0].get<int>(), {}, std::move(*left)});
        continue;
      }
      auto values = Codec::toStream(tick[1]);
      if (values) ticks.push_back({tick[0].get<int>(), std::move(*values)});
    }
    if (l) l->OnRejoinedRoom(ticks);
  } else if (is(type, P::kLeft)) {
    room_.reset();
    actor_ = 0;
    leaving_ = false;
    if (l) l->OnLeftRoom();
    if (listener_) listener_->OnConnectedToMaster();
  } else if (is(type, P::kChatSubscribed)) {
    std::vector<std::string> list;
    for (const auto& c : m.value("channels", Json::array()))
      if (c.is_string()) list.push_back(c.get<std::string>());
    channels_.insert(list.begin(), list.end());
    if (chat) chat->subscribed(list);
  } else if (is(type, P::kChat)) {
    // The sender is named by his player number in the room, which the server stamps: two players
    // may share a nickname.
    auto channel = Codec::textField(m, "channel");
    auto actor = Codec::intField(m, "actor");
    auto text = Codec::textField(m, "text");
    if (!channel || !actor || !text) return;
    const std::string sender = std::to_string(*actor);
    for (NetChatClient* c : std::vector<NetChatClient*>(chats_)) c->message(*channel, sender, *text);
  } else if (is(type, P::kError)) {
    note("the server refused " + Codec::textField(m, "about").value_or("a message") + ": " +
         Codec::textField(m, "message").value_or(""));
    if (Codec::textField(m, "code") == P::kNotMaster && l && room_) l->OnStreamRefused();
  } else if (!room_) {
    // A room event after this device has left its room: nothing to apply it to.
  } else if (is(type, P::kEntered)) {
    auto p = m.contains("player") ? Codec::toPlayer(m["player"]) : std::nullopt;
    if (!p || player(p->actor)) return;
    room_->players.push_back(*p);
    if (l) l->OnPlayerEnteredRoom(*p);
  } else if (is(type, P::kGone)) {
    auto actor = Codec::intField(m, "actor");
    auto master = Codec::intField(m, "master");
    if (!actor) return;
    auto it = std::find_if(room_->players.begin(), room_->players.end(),
                           [&](const eng::RoomPlayer& p) { return p.actor == *actor; });
    if (it == room_->players.end()) return;
    eng::RoomPlayer gone = *it;
    room_->players.erase(it);
    bool switched = master && *master != room_->masterActor;
    if (master) room_->masterActor = *master;
    if (l) l->OnPlayerLeftRoom(gone);
    if (switched && listener_ && room_) listener_->OnMasterClientSwitched(room_->masterActor);
  } else if (is(type, P::kPlayerProps)) {
    auto actor = Codec::intField(m, "actor");
    eng::RoomPlayer* p = actor ? player(*actor) : nullptr;
    if (!p) return;
    if (auto nick = Codec::textField(m, "nick")) p->nickname = *nick;
    if (auto props = Codec::toProperties(m.value("props", Json::object())))
      for (const auto& [key, value] : *props) p->properties[key] = value;
  } else if (is(type, P::kRoomProps)) {
    if (auto props = Codec::toProperties(m.value("props", Json::object())))
      for (const auto& [key, value] : *props) room_->properties[key] = value;
  } else if (is(type, P::kRoomFlags)) {
    if (auto open = Codec::flagField(m, "open")) room_->isOpen = *open;
    if (auto visible = Codec::flagField(m, "visible")) room_->isVisible = *visible;
  } else if (is(type, P::kMaster)) {
    auto actor = Codec::intField(m, "actor");
    if (!actor) return;
    room_->masterActor = *actor;
    if (l) l->OnMasterClientSwitched(*actor);
  } else if (is(type, P::kStream)) {
    auto values = m.contains("values") ? Codec::toStream(m["values"]) : std::nullopt;
    if (values && l) l->OnStreamRead(*values);
  } else if (is(type, P::kAway)) {
    auto actor = Codec::intField(m, "actor");
    auto grace = m.find("grace");
    if (actor && player(*actor) && l)
      l->OnPlayerAway(*actor, grace != m.end() && grace->is_number() ? grace->get<double>() : 0);
  } else if (is(type, P::kBack)) {
    auto actor = Codec::intField(m, "actor");
    if (actor && player(*actor) && l) l->OnPlayerBack(*actor);
  }
}

void NetRoomService::addChat(NetChatClient& chat) {
  chats_.push_back(&chat);
}

void NetRoomService::removeChat(NetChatClient& chat) {
  chats_.erase(std::remove(chats_.begin(), chats_.end(), &chat), chats_.end());
  // Requests and answers may still point at this client. They stay in their queues without it, so
  // a late confirmation reaches no destroyed client.
  for (Pending& p : pending_)
    if (p.chat == &chat) p.chat = nullptr;
  for (Inbound& in : inbox_)
    if (in.chat == &chat) in.chat = nullptr;
}

bool NetRoomService::subscribeChat(NetChatClient& chat, const std::vector<std::string>& channels) {
  // Answers false at once, where request would queue a refusal for which chat has no call.
  if (!session_.connected()) return false;
  request(P::kChatSub, {{"t", P::kChatSub}, {"channels", channels}}, &chat);
  return true;
}

bool NetRoomService::publishChat(const std::string& channel, const std::string& text) {
  if (!session_.connected()) return false;
  // A text over the server's chat rate would be dropped there: it is refused here instead.
  if (!session_.chatBudget().take()) {
    note("chat: too many texts in a row; this one was not sent");
    return false;
  }
  // True tells the caller that the text was handed to the session, not that it arrived.
  uint64_t number = session_.send({{"t", P::kChatPub}, {"channel", channel}, {"text", text}});
  // Only a text the server will send back to us can be known to have arrived.
  if (channels_.count(channel) && inRoomOnServer_) {
    // Waits here for its echo, and sendAgain repeats it after a resume. Beyond kMaxPending the
    // oldest text is no longer repeated.
    pendingChat_.push_back({channel, text, number});
    while (pendingChat_.size() > kMaxPending) pendingChat_.pop_front();
  }
  return true;
}

}  // namespace net
