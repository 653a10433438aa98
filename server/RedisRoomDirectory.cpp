#include "server/RedisRoomDirectory.h"

#include <memory>

#include "net/Protocol.h"

namespace server {

using net::Codec;
using net::Protocol;

namespace {

const std::string P = RedisScripts::kPrefix;

RoomDirectory::Outcome failure(std::string code, std::string message) {
  RoomDirectory::Outcome o;
  o.code = std::move(code);
  o.message = std::move(message);
  return o;
}

RoomDirectory::Outcome unreachable() {
  return failure(Protocol::kServerFull, "the rooms cannot be reached just now; try again in a moment");
}

// The error code and message of a script's refusal; none when it said "ok".
std::optional<RoomDirectory::Outcome> refusal(const RedisConnection::Reply& reply) {
  using Kind = RedisConnection::Reply::Kind;
  if (reply.kind == Kind::Error) return unreachable();
  if (reply.kind == Kind::Array && !reply.items.empty() && reply.items[0].text != "ok")
    return failure(reply.items[0].text, reply.items.size() > 1 ? reply.items[1].text : "");
  return std::nullopt;
}

std::string flag(bool value) {
  return value ? "1" : "0";
}

// The body of an event: its JSON without the sequence number, which the script puts first.
std::string body(const Codec::Json& msg) {
  return Codec::text(msg);
}

}  // namespace

RedisRoomDirectory::RedisRoomDirectory(std::string host, int port, std::string node,
                                       const ServerLimits& limits, eng::RandomSource& random,
                                       RedisEventBus& bus, Poster post, int ttlMs)
    : connection_(std::move(host), port, 500),
      node_(std::move(node)),
      limits_(limits),
      random_(random),
      bus_(bus),
      post_(std::move(post)),
      ttlMs_(ttlMs) {
  bus_.onReply([this](uint64_t request, const std::string& answer) { answered(request, answer); });
  bus_.useWriter([this](std::vector<RedisConnection::Command> commands) { write(std::move(commands)); });
}

RedisRoomDirectory::~RedisRoomDirectory() {
  stop();
  bus_.onReply({});
  bus_.useWriter({});
}

void RedisRoomDirectory::start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_) return;
  running_ = true;
  thread_ = std::thread([this] { work(); });
}

void RedisRoomDirectory::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    running_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool RedisRoomDirectory::loadScripts() {
  std::vector<RedisConnection::Command> loads;
  for (int i = 0; i < static_cast<int>(Script::Count); ++i)
    loads.push_back({"SCRIPT", "LOAD", RedisScripts::text(static_cast<Script>(i))});
  auto replies = connection_.run(loads);
  if (!replies) return false;
  std::vector<std::string> shas;
  for (const auto& r : *replies) {
    if (r.kind != Reply::Kind::Text) return false;
    shas.push_back(r.text);
  }
  shas_ = std::move(shas);
  return true;
}

void RedisRoomDirectory::work() {
  auto nextBeat = std::chrono::steady_clock::now();
  bool first = true;
  for (;;) {
    std::deque<Job> batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait_until(lock, nextBeat, [this] { return !running_ || !jobs_.empty(); });
      if (!running_ && jobs_.empty()) break;
      batch.swap(jobs_);
    }
    if (std::chrono::steady_clock::now() >= nextBeat) {
      if (first && connection_.run({"PING"})) {
        // Whatever an earlier run of this node left is cleared before it goes alive again.
        connection_.run({"DEL", P + "alive:" + node_});
        if (loadScripts()) connection_.run({"EVALSHA", shas_[static_cast<int>(Script::Cleanup)], "0", node_});
        first = false;
      }
      if (!first) keepAlive();
      nextBeat = std::chrono::steady_clock::now() + std::chrono::milliseconds(ttlMs_ / 6);
    }
    if (batch.empty()) continue;
    if (shas_.empty() && !loadScripts()) {
      for (Job& job : batch)
        if (job.then) post_([then = std::move(job.then)] { then(std::nullopt); });
      continue;
    }
    std::vector<RedisConnection::Command> commands;
    for (const Job& job : batch) commands.push_back(commandOf(job));
    auto replies = connection_.run(commands);
    bool forgotten = false;
    if (replies)
      for (const auto& r : *replies)
        forgotten |= r.kind == Reply::Kind::Error && r.text.rfind("NOSCRIPT", 0) == 0;
    if (forgotten && loadScripts()) {
      // A Redis that restarted has forgotten the scripts: send the batch once more with them loaded.
      commands.clear();
      for (const Job& job : batch) commands.push_back(commandOf(job));
      replies = connection_.run(commands);
    }
    for (size_t i = 0; i < batch.size(); ++i) {
      if (!batch[i].then) continue;
      std::optional<Reply> reply;
      if (replies) reply = (*replies)[i];
      post_([then = std::move(batch[i].then), reply = std::move(reply)] { then(reply); });
    }
  }
  // Going away cleanly: this node's players have left; nothing of it stays behind.
  if (!shas_.empty())
    connection_.run(std::vector<RedisConnection::Command>{
        {"DEL", P + "alive:" + node_}, {"EVALSHA", shas_[static_cast<int>(Script::Cleanup)], "0", node_}});
}

RedisConnection::Command RedisRoomDirectory::commandOf(const Job& job) const {
  if (job.script == Script::Count) return job.command;
  RedisConnection::Command command{"EVALSHA", shas_[static_cast<int>(job.script)], "0"};
  command.insert(command.end(), job.command.begin(), job.command.end());
  return command;
}

void RedisRoomDirectory::keepAlive() {
  auto now = std::chrono::steady_clock::now();
  bool late =
      lastAlive_.time_since_epoch().count() != 0 && now - lastAlive_ > std::chrono::milliseconds(ttlMs_);
  auto replies = connection_.run(std::vector<RedisConnection::Command>{
      {"SET", P + "alive:" + node_, "1", "PX", std::to_string(ttlMs_)},
      {"SADD", P + "nodes", node_},
      {"SET", P + "epoch", node_ + ":" + std::to_string(now.time_since_epoch().count()), "NX"},
      {"GET", P + "epoch"},
      {"SMEMBERS", P + "nodes"}});
  if (!replies) return;
  lastAlive_ = now;
  const std::string& epoch = (*replies)[3].text;
  bool lost = (!epoch_.empty() && epoch != epoch_) || late;
  epoch_ = epoch;
  if (lost && lost_) post_([this] { lost_(); });
  // Nodes whose key has expired are cleared away; the script leaves a live node alone.
  std::vector<RedisConnection::Command> cleanups;
  for (const auto& other : (*replies)[4].items)
    if (other.text != node_)
      cleanups.push_back({"EVALSHA", shas_[static_cast<int>(Script::Cleanup)], "0", other.text});
  if (!cleanups.empty()) connection_.run(cleanups);
}

void RedisRoomDirectory::call(Script script, std::vector<std::string> args,
                              std::function<void(const std::optional<Reply>&)> then) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back({script, std::move(args), std::move(then)});
  }
  wake_.notify_one();
}

void RedisRoomDirectory::write(std::vector<RedisConnection::Command> commands) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& command : commands) jobs_.push_back({Script::Count, std::move(command), {}});
  }
  wake_.notify_one();
}

void RedisRoomDirectory::ask(Script script, std::vector<std::string> args, Done done) {
  uint64_t request = nextRequest_++;
  pending_.emplace(request, std::move(done));
  args.insert(args.begin(), std::to_string(request));
  call(script, std::move(args), [this, request](const std::optional<Reply>& reply) {
    auto it = pending_.find(request);
    if (it == pending_.end()) return;
    std::optional<Outcome> refused = reply ? refusal(*reply) : unreachable();
    if (!refused) return;  // seated: the answer comes through the inbox
    Done done = std::move(it->second);
    pending_.erase(it);
    done(*refused);
  });
}

void RedisRoomDirectory::answered(uint64_t request, const std::string& answer) {
  auto parsed = Json::parse(answer, nullptr, false);
  if (parsed.is_discarded()) return;
  uint64_t room = parsed.value("room", uint64_t{0});
  int actor = parsed.value("actor", 0);
  auto it = pending_.find(request);
  if (it == pending_.end()) {
    // Nobody waits for this place any more (Redis seemed out of reach): give it up.
    call(Script::Leave, {std::to_string(room), std::to_string(actor)});
    return;
  }
  Done done = std::move(it->second);
  pending_.erase(it);
  auto state = parsed.contains("state") ? Codec::toRoom(parsed["state"]) : std::nullopt;
  if (!state) return done(unreachable());
  Outcome o;
  o.room = room;
  o.actor = actor;
  o.seq = parsed.value("seq", uint64_t{0});
  o.state = std::move(*state);
  ++localRooms_[room];
  done(o);
}

std::string RedisRoomDirectory::playerJson(const std::string& nickname, const eng::Properties& props) {
  return Codec::text(Json{{"nick", nickname}, {"props", Codec::fromProperties(props)}});
}

std::string RedisRoomDirectory::fragment(const std::string& key, const eng::PropertyValue& value) {
  eng::Properties one{{key, value}};
  std::string object = Codec::text(Codec::fromProperties(one));
  return object.substr(1, object.size() - 2);
}

std::string RedisRoomDirectory::shortCode() {
  // Letters and digits that cannot be mistaken for one another when read aloud or typed.
  static const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string code;
  for (int i = 0; i < 5; ++i) code += alphabet[random_.range(0, static_cast<int>(alphabet.size()))];
  return code;
}

void RedisRoomDirectory::create(const NewRoom& room, const Seat& seat, Done done) {
  std::vector<std::string> names;
  if (room.name.empty())
    for (int i = 0; i < 8; ++i) names.push_back(shortCode());
  else
    names.push_back(room.name);
  std::vector<std::string> args{room.scope,
                                std::to_string(room.maxPlayers),
                                flag(room.open),
                                flag(room.visible),
                                eng::PropertyText(room.properties, "Type"),
                                node_,
                                std::to_string(seat.player),
                                playerJson(seat.nickname, seat.properties),
                                std::to_string(limits_.maxRooms),
                                std::to_string(names.size())};
  for (const std::string& name : names) {
    args.push_back(name);
    args.push_back(Codec::text(Json(name)));
  }
  for (const auto& [key, value] : room.properties) {
    args.push_back(key);
    args.push_back(fragment(key, value));
  }
  ask(Script::Create, std::move(args), std::move(done));
}

void RedisRoomDirectory::join(const std::string& scope, const std::string& name, const Seat& seat,
                              Done done) {
  ask(Script::Join,
       {scope, name, node_, std::to_string(seat.player), playerJson(seat.nickname, seat.properties)},
       std::move(done));
}

void RedisRoomDirectory::joinRandom(const std::string& scope, const std::string& gameType, const Seat& seat,
                                    Done done) {
  // The draw is the engine's; the script takes it modulo the size of the pool it finds.
  int draw = random_.range(0, 1 << 30);
  ask(Script::JoinRandom,
       {scope, gameType, std::to_string(draw), node_, std::to_string(seat.player),
        playerJson(seat.nickname, seat.properties)},
       std::move(done));
}

void RedisRoomDirectory::leave(uint64_t room, int actor) {
  auto it = localRooms_.find(room);
  if (it != localRooms_.end() && --it->second <= 0) localRooms_.erase(it);
  call(Script::Leave, {std::to_string(room), std::to_string(actor)});
}

void RedisRoomDirectory::setRoomProperties(uint64_t room, int actor, const eng::Properties& props,
                                           Done done) {
  std::string type(1, '\0');
  if (props.count("Type")) type = eng::PropertyText(props, "Type");
  std::vector<std::string> args{std::to_string(room), std::to_string(actor),
                                std::to_string(limits_.maxProperties), type,
                                body({{"t", Protocol::kRoomProps}, {"props", Codec::fromProperties(props)}})};
  for (const auto& [key, value] : props) {
    args.push_back(key);
    args.push_back(fragment(key, value));
  }
  call(Script::RoomProps, std::move(args), [done = std::move(done)](const std::optional<Reply>& reply) {
    auto refused = reply ? refusal(*reply) : unreachable();
    done(refused ? *refused : Outcome{});
  });
}

void RedisRoomDirectory::setPlayer(uint64_t room, const eng::RoomPlayer& player, bool nicknameChanged,
                                   const eng::Properties& changed) {
  Json event = nicknameChanged ? Json{{"t", Protocol::kPlayerProps},
                                      {"actor", player.actor},
                                      {"nick", player.nickname},
                                      {"props", Json::object()}}
                               : Json{{"t", Protocol::kPlayerProps},
                                      {"actor", player.actor},
                                      {"props", Codec::fromProperties(changed)}};
  call(Script::Player, {std::to_string(room), std::to_string(player.actor),
                        Codec::text(Codec::fromPlayer(player)), body(event)});
}

void RedisRoomDirectory::setFlag(uint64_t room, int actor, bool open, bool value) {
  call(Script::Flag, {std::to_string(room), std::to_string(actor), open ? "open" : "visible", flag(value)});
}

void RedisRoomDirectory::setMaster(uint64_t room, int actor, int target, Done done) {
  call(Script::Master, {std::to_string(room), std::to_string(actor), std::to_string(target)},
       [done = std::move(done)](const std::optional<Reply>& reply) {
         auto refused = reply ? refusal(*reply) : unreachable();
         done(refused ? *refused : Outcome{});
       });
}

void RedisRoomDirectory::stream(uint64_t room, int actor, const std::string& values, Done done) {
  std::string event = "{\"t\":\"stream\",\"actor\":" + std::to_string(actor) + ",\"values\":" + values + "}";
  call(Script::Stream, {std::to_string(room), std::to_string(actor), values, event},
       [done = std::move(done)](const std::optional<Reply>& reply) {
         auto refused = reply ? refusal(*reply) : unreachable();
         done(refused ? *refused : Outcome{});
       });
}

void RedisRoomDirectory::chat(uint64_t room, int actor, const std::string& channel, const std::string& sender,
                              const std::string& text) {
  call(Script::Chat,
       {std::to_string(room), std::to_string(actor), channel,
        body({{"t", Protocol::kChat}, {"channel", channel}, {"sender", sender}, {"text", text}})});
}

void RedisRoomDirectory::clear() {
  // Every member here leaves through the room manager before it forgets them; what is left is local.
  pending_.clear();
  localRooms_.clear();
}

}  // namespace server
