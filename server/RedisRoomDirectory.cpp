/*
 * Keeps rooms and player records in Redis, shared by the nodes and changed through Lua scripts.
 * Calls queue a Job and return; the worker thread sends the queue as one batch and posts each
 * callback back through post_. Successful creates, joins and take-overs are answered through the
 * bus inbox instead, matched by request number. mutex_ guards the queue and running_, knownMutex_
 * guards known_; localRooms_ and the pending maps have no lock and belong to the thread that runs
 * posted calls. Before a batch goes out, fence() checks that the connection still reaches the same
 * Redis.
 */
#include "server/RedisRoomDirectory.h"

#include <algorithm>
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

// A refusal for Redis's error reply, naming it.
RoomDirectory::Outcome refusedBy(const std::string& error) {
  if (error.rfind("OOM", 0) == 0)
    return failure(Protocol::kServerFull,
                   "the rooms are out of memory just now (Redis: " + error + "); try again later");
  return failure(Protocol::kServerFull, "the rooms cannot be changed just now (Redis: " + error + ")");
}

// The error code and message of a script's refusal; none when it said "ok".
std::optional<RoomDirectory::Outcome> refusal(const RedisConnection::Reply& reply) {
  using Kind = RedisConnection::Reply::Kind;
  if (reply.kind == Kind::Error) return refusedBy(reply.text);
  // A refusal is an array of code and message. Integers, texts, nil and empty arrays count as
  // success here, so callers that need more check the shape themselves.
  if (reply.kind == Kind::Array && !reply.items.empty() && reply.items[0].text != "ok")
    return failure(reply.items[0].text, reply.items.size() > 1 ? reply.items[1].text : "");
  return std::nullopt;
}

// How a trouble that is Redis's own error reply is reported.
const std::string kErrorReply = "Redis answers with an error: ";

// How far a fence moves every room's event numbers on: far more events than one room makes in the
// moment a replica lags behind its master.
constexpr int kFenceGap = 1000;

// How many jobs wait for a Redis out of reach at most.
constexpr size_t kRetryMost = 100000;

// The scripts that change nothing more when they run a second time: a stream tick is taken only
// when it differs from the last, and a player's or room's properties set twice are the same.
bool harmlessTwice(RedisScripts::Script script) {
  using Script = RedisScripts::Script;
  // putBack() asks this when a batch failed after it may have gone out: a script missing here is
  // then not sent again.
  return script == Script::Leave || script == Script::Keep || script == Script::Forget ||
         script == Script::Rekey || script == Script::Flag || script == Script::Master ||
         script == Script::Cleanup || script == Script::Stream || script == Script::Player ||
         script == Script::RoomProps;
}

// The scripts whose loss leaves the players of a room seeing different things.
bool changesRoom(RedisScripts::Script script) {
  using Script = RedisScripts::Script;
  // When putBack() drops one of these while the node runs, it calls gaveUp(), since the members
  // here can no longer be sure of their copy of the room.
  return script == Script::Leave || script == Script::Stream || script == Script::Player ||
         script == Script::RoomProps || script == Script::Flag || script == Script::Master;
}

std::string flag(bool value) {
  return value ? "1" : "0";
}

// The body of an event: its JSON without the sequence number, which the script puts first.
std::string body(const Codec::Json& msg) {
  return Codec::text(msg);
}

}  // namespace

RedisRoomDirectory::RedisRoomDirectory(const RedisAddress& address, std::string node,
                                       const ServerLimits& limits, eng::RandomSource& random,
                                       RedisEventBus& bus, Poster post, Timing timing)
    : connection_(address, 500),
      node_(std::move(node)),
      limits_(limits),
      random_(random),
      bus_(bus),
      post_(std::move(post)),
      timing_(timing) {
  // A slow Redis is not a lost one: its answers are waited for as long as a stall is ridden out.
  connection_.setReadTimeout(timing_.stall);
  // These handlers capture this, so the destructor has to take them back from the bus.
  bus_.onSeen([this](uint64_t room, uint64_t seq) { seen(room, seq); });
  bus_.onRoomLost([this](uint64_t room) {
    if (localRooms_.count(room) && lost_) lost_({room});
  });
  bus_.onReply([this](uint64_t request, const std::string& answer) { answered(request, answer); });
  bus_.onTaken([this](uint64_t player, uint64_t room) {
    auto it = localRooms_.find(room);
    // localRooms_ counts this node's members per room: from 2 it falls to 1 and the room stays,
    // from 1 it falls to 0 and the room is forgotten. Room 0, a player without a place, finds no
    // entry.
    if (it != localRooms_.end() && --it->second <= 0) forgetRoom(room);
    if (taken_) taken_(player);
  });
  bus_.useWriter([this](std::vector<RedisConnection::Command> commands) { write(std::move(commands)); });
}

RedisRoomDirectory::~RedisRoomDirectory() {
  // The worker is joined first, as it uses the members and the queue; only then are the handlers
  // taken off the bus, which is held by reference.
  stop();
  bus_.onReply({});
  bus_.onTaken({});
  bus_.onSeen({});
  bus_.onRoomLost({});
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
  // The worker leaves its loop only when the queue is empty too, so jobs queued before stop()
  // still get one attempt. putBack() keeps none once running_ is false, which lets the loop end.
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool RedisRoomDirectory::loadScripts() {
  std::vector<RedisConnection::Command> loads;
  // A script's number is also its place in shas_, so the loads go out in enum order and rely on
  // the replies keeping it.
  for (int i = 0; i < static_cast<int>(Script::Count); ++i)
    loads.push_back({"SCRIPT", "LOAD",
                     RedisScripts::text(static_cast<Script>(i), limits_.replayLimit, timing_.keyLife,
                                        limits_.maxKeptStream, limits_.maxKeptStreamBytes)});
  auto replies = connection_.run(loads);
  if (!replies) return false;
  std::vector<std::string> shas;
  for (const auto& r : *replies) {
    if (r.kind != Reply::Kind::Text) return false;
    shas.push_back(r.text);
  }
  // Replaced only after each load gave its hash; a partial failure leaves the former list whole.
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
      // Wakes for a job, for stop() or when the next beat is due, whichever comes first.
      wake_.wait_until(lock, nextBeat, [this] { return !running_ || !jobs_.empty(); });
      if (!running_ && jobs_.empty()) break;
      // The swap takes the whole queue in one step, so callers can go on queueing while the worker
      // waits for Redis without the lock.
      batch.swap(jobs_);
    }
    if (std::chrono::steady_clock::now() >= nextBeat) {
      // first stays true until a PING is answered, so a node started while Redis is away tries
      // this opening step again at each beat.
      if (first && connection_.run({"PING"})) {
        // Whatever an earlier run of this node left is cleared before it goes alive again.
        connection_.run({"DEL", P + "alive:" + node_});
        if (loadScripts())
          connection_.run({"EVALSHA", shas_[static_cast<int>(Script::Cleanup)], "0", node_,
                           std::to_string(timing_.deadAfter)});
        // With reached_ still empty this only records which Redis answered, giving later calls
        // something to compare with.
        fence();
        first = false;
      }
      if (!first && fence()) keepAlive();
      // Beating at a sixth of deadAfter leaves room for a few late or failed beats: with 6000 ms a
      // beat is due about every 1000 ms.
      nextBeat = std::chrono::steady_clock::now() + std::chrono::milliseconds(timing_.deadAfter / 6);
    }
    if (batch.empty()) continue;
    // The fence goes before the batch, so that a new master has moved its event numbers on before
    // any queued change makes an event there.
    if (!fence()) {
      // Nothing of the batch went out.
      if (putBack(batch, true)) pause();
      continue;
    }
    if (shas_.empty() && !loadScripts()) {
      if (putBack(batch, connection_.failedUnsent())) pause();
      continue;
    }
    std::vector<RedisConnection::Command> commands;
    for (const Job& job : batch) commands.push_back(commandOf(job));
    auto replies = connection_.run(commands);
    bool forgotten = false;
    // A missing script shows only in the single replies, as an error starting with NOSCRIPT; the
    // batch as a whole still counts as answered.
    if (replies)
      for (const auto& r : *replies)
        forgotten |= r.kind == Reply::Kind::Error && r.text.rfind("NOSCRIPT", 0) == 0;
    if (forgotten && loadScripts()) {
      // A Redis that restarted has forgotten the scripts: send the batch once more with them loaded.
      commands.clear();
      // The commands are built again because they contain the hashes, which loadScripts() has just
      // replaced.
      for (const Job& job : batch) commands.push_back(commandOf(job));
      replies = connection_.run(commands);
    }
    if (!replies) {
      report("Redis cannot be reached: " + connection_.lastError());
      if (putBack(batch, connection_.failedUnsent())) pause();
      continue;
    }
    // One error per batch is enough for the report; each job still gets its own reply below.
    for (const auto& r : *replies)
      if (r.kind == Reply::Kind::Error) {
        report(kErrorReply + r.text);
        break;
      }
    // Replies stand in batch order, so job i belongs to reply i. The callback is moved into the
    // post and runs there, not on this thread.
    for (size_t i = 0; i < batch.size(); ++i) {
      if (!batch[i].then) continue;
      post_([then = std::move(batch[i].then), reply = std::move((*replies)[i])] { then(reply); });
    }
  }
  // Going away cleanly: this node's players have left; nothing of it stays behind.
  if (!shas_.empty())
    connection_.run(
        std::vector<RedisConnection::Command>{{"DEL", P + "alive:" + node_},
                                              {"EVALSHA", shas_[static_cast<int>(Script::Cleanup)], "0",
                                               node_, std::to_string(timing_.deadAfter)}});
}

void RedisRoomDirectory::report(const std::string& trouble) {
  // A trouble is passed on only when it differs from the last one, so a long outage is told once
  // rather than at each attempt. Empty text, sent by keepAlive(), says that the trouble is over.
  // Only the worker thread calls this, so reported_ needs no lock.
  if (trouble == reported_) return;
  reported_ = trouble;
  post_([this, trouble] {
    if (trouble_) trouble_(trouble);
  });
}

void RedisRoomDirectory::gaveUp() {
  // The empty list names no room in particular, unlike fence(), which passes the rooms that Redis
  // found behind.
  post_([this] {
    if (lost_) lost_({});
  });
}

// Sorts a failed batch into jobs worth another try and jobs given up. unsent says that Redis got
// none of it. The result is true when something went back to the queue, which tells work() to
// pause before it tries again.
bool RedisRoomDirectory::putBack(std::deque<Job>& batch, bool unsent) {
  auto now = std::chrono::steady_clock::now();
  bool running;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running = running_;
  }
  std::deque<Job> again;
  bool lostChange = false;
  for (Job& job : batch) {
    // An event queued by write() has retry set but is not harmless twice, so it goes back only
    // when nothing was sent. A job from ask() has retry off and is given up at once. Past retryFor
    // a job is dropped in either case.
    bool keep = running && job.retry && (unsent || job.harmlessTwice) &&
                now - job.queued < std::chrono::milliseconds(timing_.retryFor);
    if (keep) {
      again.push_back(std::move(job));
      continue;
    }
    lostChange |= running && changesRoom(job.script);
    // A callback is told of the loss with an empty optional, which the callers below turn into
    // unreachable() where somebody waits for an outcome.
    if (job.then) post_([then = std::move(job.then)] { then(std::nullopt); });
  }
  if (!again.empty()) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The kept jobs go in front of those queued meanwhile, so that changes still reach Redis in
    // the order they were made.
    jobs_.insert(jobs_.begin(), std::make_move_iterator(again.begin()), std::make_move_iterator(again.end()));
    // Above the limit the oldest jobs go first: with 100002 in the queue the two at the front are
    // dropped and their callbacks told.
    while (jobs_.size() > kRetryMost) {
      lostChange |= changesRoom(jobs_.front().script);
      if (jobs_.front().then) post_([then = std::move(jobs_.front().then)] { then(std::nullopt); });
      jobs_.pop_front();
    }
  }
  if (lostChange) gaveUp();
  return !again.empty();
}

void RedisRoomDirectory::pause() {
  std::unique_lock<std::mutex> lock(mutex_);
  // A new job does not cut this short, since the predicate looks at running_ alone; otherwise busy
  // callers would make the worker hammer a Redis that is away.
  wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return !running_; });
}

RedisConnection::Command RedisRoomDirectory::commandOf(const Job& job) const {
  // Script::Count is no script but the mark for a plain command queued by write(), which goes out
  // as it is. For the others the "0" tells EVALSHA that there are no keys, so everything after it
  // reaches the script as arguments.
  if (job.script == Script::Count) return job.command;
  RedisConnection::Command command{"EVALSHA", shas_[static_cast<int>(job.script)], "0"};
  command.insert(command.end(), job.command.begin(), job.command.end());
  return command;
}

// Sends the sign of life and acts on the answer: the epoch of this Redis, a mark whether the
// node's previous sign was still there, then the names of silent nodes. It must follow a
// successful fence(), as in work().
void RedisRoomDirectory::keepAlive() {
  auto now = std::chrono::steady_clock::now();
  if (shas_.empty() && !loadScripts()) {
    report("Redis cannot be reached: " + connection_.lastError());
    return;
  }
  // Looks the hash up on each call, so the second try after loadScripts() uses the new one. The
  // time is captured once, which gives both tries the same stamp.
  auto beat = [&] {
    return connection_.run(RedisConnection::Command{
        "EVALSHA", shas_[static_cast<int>(Script::Beat)], "0", node_, std::to_string(timing_.deadAfter),
        std::to_string(timing_.deadAfter / 3), node_ + ":" + std::to_string(now.time_since_epoch().count())});
  };
  auto reply = beat();
  if (reply && reply->kind == Reply::Kind::Error && reply->text.rfind("NOSCRIPT", 0) == 0 && loadScripts())
    reply = beat();
  if (!reply) {
    report("Redis cannot be reached: " + connection_.lastError());
    return;
  }
  if (reply->kind != Reply::Kind::Array || reply->items.size() < 2) {
    report(kErrorReply + reply->text);
    return;
  }
  if (reported_.rfind(kErrorReply, 0) == 0) {
    // Signs of life go on when Redis is out of memory: a write that may grow it tells when it has
    // room again.
    auto probe = connection_.run(RedisConnection::Command{"SET", P + "probe:" + node_, "1", "PX", "1000"});
    // A probe that got no reply at all changes nothing: the error reported before stays until a
    // later beat can tell.
    if (probe && probe->kind == Reply::Kind::Error)
      report(kErrorReply + probe->text);
    else if (probe)
      report("");
  } else {
    report("");
  }
  const std::string& epoch = reply->items[0].text;
  // A Redis that came back empty has a new epoch; a node whose sign of life is gone was taken for dead.
  bool lost = (!epoch_.empty() && epoch != epoch_) || (beaten_ && reply->items[1].text != "1");
  epoch_ = epoch;
  beaten_ = true;
  if (lost) gaveUp();
  // The silent nodes are cleared away; the script leaves a node alone that has come back meanwhile.
  std::vector<RedisConnection::Command> more;
  // Items 0 and 1 are the epoch and the mark; the silent nodes start at 2.
  for (size_t i = 2; i < reply->items.size(); ++i)
    more.push_back({"EVALSHA", shas_[static_cast<int>(Script::Cleanup)], "0", reply->items[i].text,
                    std::to_string(timing_.deadAfter)});
  // Touch runs four times per keyLife: with 3600000 ms it is due every 900000 ms, well before a
  // key touched last time would run out.
  if (now >= nextTouch_) {
    more.push_back({"EVALSHA", shas_[static_cast<int>(Script::Touch)], "0", node_});
    nextTouch_ = now + std::chrono::milliseconds(timing_.keyLife / 4);
  }
  if (more.empty()) return;
  auto replies = connection_.run(more);
  if (!replies) return;
  for (const auto& r : *replies)
    if (r.kind == Reply::Kind::Error) return report(kErrorReply + r.text);
}

void RedisRoomDirectory::seen(uint64_t room, uint64_t seq) {
  // Rooms without a member here are ignored, so a late event cannot bring back an entry that
  // forgetRoom() removed.
  if (!localRooms_.count(room)) return;
  std::lock_guard<std::mutex> lock(knownMutex_);
  uint64_t& known = known_[room];
  // Numbers arrive both from script replies and from the inbox, not always in order: with 12
  // known, a late 10 leaves 12. The lock is needed because fence() reads the map on the worker
  // thread.
  known = std::max(known, seq);
}

void RedisRoomDirectory::forgetRoom(uint64_t room) {
  localRooms_.erase(room);
  // Both maps lose the room together, so that fence() no longer speaks for a room in which nobody
  // here plays.
  std::lock_guard<std::mutex> lock(knownMutex_);
  known_.erase(room);
}

// Finds the event number in a script's reply, either a plain integer or the second item after
// "ok": {"ok", "42"} gives 42. Anything else gives 0, which seen() can take without harm since it
// keeps the larger number. The digit check comes first because std::stoull throws on other text.
uint64_t RedisRoomDirectory::seqOf(const Reply& reply) {
  const std::string* text = nullptr;
  if (reply.kind == Reply::Kind::Integer) return reply.integer > 0 ? static_cast<uint64_t>(reply.integer) : 0;
  if (reply.kind == Reply::Kind::Array && reply.items.size() > 1 && reply.items[0].text == "ok")
    text = &reply.items[1].text;
  if (!text || text->empty() || text->find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoull(*text);
}

// Returns true when jobs may be sent. If the connection has reached another Redis, or the same one
// restarted, it first loads the scripts there and hands over the highest event number known for
// each local room. The reply lists the rooms that are lost.
bool RedisRoomDirectory::fence() {
  if (!connection_.ready()) {
    report("Redis cannot be reached: " + connection_.lastError());
    return false;
  }
  // A copy, because the runs below may connect again and change what reached() says; the next call
  // then notices the difference and fences once more.
  const std::string now = connection_.reached();
  if (now == reached_) return true;
  // At the first contact there are no earlier numbers to defend, so the Redis is only noted.
  if (reached_.empty()) {
    reached_ = now;
    return true;
  }
  // A Redis other than before has not the scripts either.
  if (!loadScripts()) return false;
  // reached() reads like "host:6379 ab12"; the part after the space, "ab12", is the run id. After
  // it and the gap come pairs of room and number.
  RedisConnection::Command command{"EVALSHA", shas_[static_cast<int>(Script::Fence)], "0",
                                   now.substr(now.find(' ') + 1), std::to_string(kFenceGap)};
  {
    std::lock_guard<std::mutex> lock(knownMutex_);
    for (const auto& [room, seq] : known_) {
      command.push_back(std::to_string(room));
      command.push_back(std::to_string(seq));
    }
  }
  auto reply = connection_.run(command);
  if (!reply || reply->kind != Reply::Kind::Array) return false;
  // Noted only once the script has answered, so a fence that failed is repeated before any job
  // goes out.
  reached_ = now;
  std::vector<uint64_t> lost;
  for (const auto& item : reply->items) lost.push_back(std::strtoull(item.text.c_str(), nullptr, 10));
  // The pending maps and the lost_ handler are used without a lock, so this part is posted rather
  // than run on the worker.
  post_([this, lost] {
    refusePending();
    if (!lost.empty() && lost_) lost_(lost);
  });
  return true;
}

void RedisRoomDirectory::refusePending() {
  // Requests whose answer the old master may have taken with it are refused; an answer that comes
  // after all finds nobody waiting and gives its place up.
  auto requests = std::move(pending_);
  pending_.clear();
  for (auto& [request, done] : requests) done(unreachable());
  auto takeOvers = std::move(pendingTakeOvers_);
  pendingTakeOvers_.clear();
  for (auto& [request, done] : takeOvers) {
    Handover h;
    h.code = Protocol::kResumeRefused;
    h.message = "the rooms moved to a new Redis; connect again";
    done(h);
  }
}

// Queues a script and returns at once. then comes back through post_ with the reply, or with an
// empty optional when the job was given up; retry off means that putBack() never keeps it.
void RedisRoomDirectory::call(Script script, std::vector<std::string> args,
                              std::function<void(const std::optional<Reply>&)> then, bool retry) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back({script, std::move(args), std::move(then), retry, harmlessTwice(script)});
  }
  wake_.notify_one();
}

void RedisRoomDirectory::write(std::vector<RedisConnection::Command> commands) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Not marked as harmless twice: adding the same entry to a stream again would deliver the
    // event twice.
    for (auto& command : commands) jobs_.push_back({Script::Count, std::move(command), {}, true, false});
  }
  wake_.notify_one();
}

// Starts a request whose success is told through the inbox. The number goes first among the
// arguments so the answer can name it, and done is stored before the job is queued, so no answer
// can arrive ahead of its entry.
void RedisRoomDirectory::ask(Script script, std::vector<std::string> args, Done done) {
  uint64_t request = nextRequest_++;
  pending_.emplace(request, std::move(done));
  args.insert(args.begin(), std::to_string(request));
  call(
      script, std::move(args),
      [this, request](const std::optional<Reply>& reply) {
        // The script's reply and the inbox answer can come in either order, and refusePending()
        // may have been faster than both. Whoever finds the entry removes it, so done runs only
        // once.
        auto it = pending_.find(request);
        if (it == pending_.end()) return;
        std::optional<Outcome> refused = reply ? refusal(*reply) : unreachable();
        if (!refused) return;  // seated: the answer comes through the inbox
        // Moved out and erased before the call, as done may start another request and change
        // pending_.
        Done done = std::move(it->second);
        pending_.erase(it);
        done(*refused);
      },
      false);
}

void RedisRoomDirectory::answered(uint64_t request, const std::string& answer) {
  auto handover = pendingTakeOvers_.find(request);
  if (handover != pendingTakeOvers_.end()) {
    HandedOver done = std::move(handover->second);
    pendingTakeOvers_.erase(handover);
    Handover h = handoverOf(answer);
    // A take-over brings a member into this node's count only when it succeeded and the player had
    // a place.
    if (h.code.empty() && h.record.room) ++localRooms_[h.record.room];
    done(h);
    return;
  }
  auto parsed = Json::parse(answer, nullptr, false);
  if (parsed.is_discarded()) return;
  uint64_t room = parsed.value("room", uint64_t{0});
  int actor = parsed.value("actor", 0);
  auto it = pending_.find(request);
  if (it == pending_.end()) {
    // Nobody waits for this place any more (Redis seemed out of reach): give it up.
    call(Script::Leave, {std::to_string(room), std::to_string(actor), node_,
                         std::to_string(parsed.value("player", uint64_t{0}))});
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
  // The member has to be counted before seen(), which ignores rooms missing from localRooms_.
  ++localRooms_[room];
  seen(room, o.seq);
  done(o);
}

std::string RedisRoomDirectory::playerJson(const std::string& nickname, const eng::Properties& props) {
  return Codec::text(Json{{"nick", nickname}, {"props", Codec::fromProperties(props)}});
}

std::string RedisRoomDirectory::fragment(const std::string& key, const eng::PropertyValue& value) {
  eng::Properties one{{key, value}};
  std::string object = Codec::text(Codec::fromProperties(one));
  // Cuts off the braces, leaving a bare member: the 9 characters {"Map":3} become the 7 of
  // "Map":3.
  return object.substr(1, object.size() - 2);
}

std::string RedisRoomDirectory::shortCode() {
  // Letters and digits that cannot be mistaken for one another when read aloud or typed.
  static const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string code;
  // Five places of 32 characters each allow 32^5 = 33554432 codes, so a code can repeat; create()
  // therefore offers several.
  for (int i = 0; i < 5; ++i) code += alphabet[random_.range(0, static_cast<int>(alphabet.size()))];
  return code;
}

void RedisRoomDirectory::create(const NewRoom& room, const Seat& seat, Done done) {
  std::vector<std::string> names;
  // Without a name the script gets eight candidates in one call, which avoids a new round trip
  // when a code is already in use.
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

void RedisRoomDirectory::joinRandom(const std::string& scope, const std::string& gameType, int seats,
                                    const Seat& seat, Done done) {
  // The draw is the engine's; the script takes it modulo the size of the pool it finds.
  int draw = random_.range(0, 1 << 30);
  // A wish for a number of seats goes as text; zero or less goes as empty text, meaning no such
  // wish.
  ask(Script::JoinRandom,
      {scope, gameType, std::to_string(draw), node_, std::to_string(seat.player),
       playerJson(seat.nickname, seat.properties), seats > 0 ? std::to_string(seats) : std::string()},
      std::move(done));
}

// The local count falls at once, without waiting for Redis, and the outcome is not reported. If
// the batch fails, the script may be sent again, being harmless twice.
void RedisRoomDirectory::leave(uint64_t room, int actor, uint64_t player) {
  auto it = localRooms_.find(room);
  if (it != localRooms_.end() && --it->second <= 0) forgetRoom(room);
  call(Script::Leave, {std::to_string(room), std::to_string(actor), node_, std::to_string(player)});
}

void RedisRoomDirectory::setRoomProperties(uint64_t room, int actor, const eng::Properties& props,
                                           Done done) {
  // A single zero byte stands for "Type is not among the changes", which must stay distinct from a
  // Type that is set to empty text.
  std::string type(1, '\0');
  if (props.count("Type")) type = eng::PropertyText(props, "Type");
  std::vector<std::string> args{std::to_string(room), std::to_string(actor),
                                std::to_string(limits_.maxProperties), type,
                                body({{"t", Protocol::kRoomProps}, {"props", Codec::fromProperties(props)}})};
  for (const auto& [key, value] : props) {
    args.push_back(key);
    args.push_back(fragment(key, value));
  }
  call(Script::RoomProps, std::move(args),
       [this, room, done = std::move(done)](const std::optional<Reply>& reply) {
         auto refused = reply ? refusal(*reply) : unreachable();
         if (!refused) seen(room, seqOf(*reply));
         // Success is an Outcome without a code; it holds no room or state, as the caller knows
         // the room already.
         done(refused ? *refused : Outcome{});
       });
}

void RedisRoomDirectory::setPlayer(uint64_t room, const eng::RoomPlayer& player, bool nicknameChanged,
                                   const eng::Properties& changed) {
  // The event names either the new nickname, with empty props, or the changed properties. The
  // script gets the whole player besides, so the stored record does not depend on which form was
  // sent.
  Json event = nicknameChanged ? Json{{"t", Protocol::kPlayerProps},
                                      {"actor", player.actor},
                                      {"nick", player.nickname},
                                      {"props", Json::object()}}
                               : Json{{"t", Protocol::kPlayerProps},
                                      {"actor", player.actor},
                                      {"props", Codec::fromProperties(changed)}};
  call(Script::Player,
       {std::to_string(room), std::to_string(player.actor), Codec::text(Codec::fromPlayer(player)),
        body(event)},
       [this, room](const std::optional<Reply>& reply) {
         if (reply) seen(room, seqOf(*reply));
       });
}

void RedisRoomDirectory::setFlag(uint64_t room, int actor, bool open, bool value) {
  // One script serves both flags: open selects which one is meant, value is what it becomes.
  call(Script::Flag, {std::to_string(room), std::to_string(actor), open ? "open" : "visible", flag(value)},
       [this, room](const std::optional<Reply>& reply) {
         if (reply) seen(room, seqOf(*reply));
       });
}

void RedisRoomDirectory::setMaster(uint64_t room, int actor, int target, std::optional<uint64_t> seenSeq,
                                   Done done) {
  call(Script::Master,
       {std::to_string(room), std::to_string(actor), std::to_string(target), seenSeq ? std::to_string(*seenSeq) : ""},
       [this, room, done = std::move(done)](const std::optional<Reply>& reply) {
         auto refused = reply ? refusal(*reply) : unreachable();
         if (!refused) seen(room, seqOf(*reply));
         done(refused ? *refused : Outcome{});
       });
}

void RedisRoomDirectory::stream(uint64_t room, int actor, const std::string& values, Done done) {
  // values is put in as it stands, without being parsed or quoted, so the caller must pass valid
  // JSON or the whole event becomes unreadable.
  std::string event = "{\"t\":\"stream\",\"actor\":" + std::to_string(actor) + ",\"values\":" + values + "}";
  call(Script::Stream,
       {std::to_string(room), std::to_string(actor), values, event, std::to_string(limits_.maxKeptStream),
        std::to_string(limits_.maxKeptStreamBytes)},
       [this, room, done = std::move(done)](const std::optional<Reply>& reply) {
         auto refused = reply ? refusal(*reply) : unreachable();
         if (!refused) seen(room, seqOf(*reply));
         // A tick from a member who is no longer master: the room's place comes third.
         if (refused && refused->code == Protocol::kNotMaster && reply->items.size() > 2) {
           const std::string& place = reply->items[2].text;
           if (!place.empty() && place.find_first_not_of("0123456789") == std::string::npos)
             refused->seq = std::stoull(place);
         }
         done(refused ? *refused : Outcome{});
       });
}

void RedisRoomDirectory::chat(uint64_t room, int actor, const std::string& channel, const std::string& sender,
                              const std::string& text) {
  call(Script::Chat,
       {std::to_string(room), std::to_string(actor), channel,
        body({{"t", Protocol::kChat}, {"channel", channel}, {"sender", sender}, {"actor", actor}, {"text", text}})},
       [this, room](const std::optional<Reply>& reply) {
         if (reply) seen(room, seqOf(*reply));
       });
}

void RedisRoomDirectory::rejoin(uint64_t room, int actor, uint64_t player, Rejoined done) {
  call(Script::Rejoin, {std::to_string(room), std::to_string(actor), node_ + '\n' + std::to_string(player)},
       [room, actor, done = std::move(done)](const std::optional<Reply>& reply) {
         Rejoin answer;
         if (auto refused = reply ? refusal(*reply) : unreachable()) {
           answer.outcome = *refused;
           return done(answer);
         }
         const std::vector<Reply>& items = reply->items;
         // The reply holds "ok", the event number, the room's JSON, then the ticks from item 3 on.
         // refusal() lets other shapes pass, so the size is checked here; a short reply ends as a
         // refused resume.
         auto parsed = items.size() >= 3 ? Json::parse(items[2].text, nullptr, false) : Json();
         auto state = parsed.is_object() ? Codec::toRoom(parsed) : std::nullopt;
         if (!state) {
           answer.outcome = failure(Protocol::kResumeRefused, "the match's room could not be read");
           return done(answer);
         }
         answer.outcome.room = room;
         answer.outcome.actor = actor;
         answer.outcome.seq = std::strtoull(items[1].text.c_str(), nullptr, 10);
         answer.outcome.state = std::move(*state);
         for (size_t i = 3; i < items.size(); ++i) {
           const std::string& tick = items[i].text;
           // Only the first line break divides: "7\nabc" gives the number 7 and the text "abc". An
           // item without a break is passed over.
           size_t cut = tick.find('\n');
           if (cut == std::string::npos) continue;
           answer.ticks.push_back({std::atoi(tick.substr(0, cut).c_str()), tick.substr(cut + 1)});
         }
         done(answer);
       });
}

void RedisRoomDirectory::presence(uint64_t room, int actor, uint64_t player, bool away, double grace) {
  Json event = away ? Json{{"t", Protocol::kAway}, {"actor", actor}, {"grace", grace}}
                    : Json{{"t", Protocol::kBack}, {"actor", actor}};
  call(Script::Presence,
       {std::to_string(room), std::to_string(actor), node_ + '\n' + std::to_string(player), body(event)},
       [this, room](const std::optional<Reply>& reply) {
         if (reply) seen(room, seqOf(*reply));
       });
}

void RedisRoomDirectory::clear() {
  // Every member here leaves through the room manager before it forgets them; what is left is local.
  pending_.clear();
  pendingTakeOvers_.clear();
  localRooms_.clear();
  std::lock_guard<std::mutex> lock(knownMutex_);
  known_.clear();
}

void RedisRoomDirectory::keepPlayer(const std::string& token, uint64_t player, const PlayerRecord& record,
                                    bool first, const OwnMessage* message) {
  // Four numbers, one a line, then the text: the layout that handoverOf() splits again on the node
  // that takes the player over. Without a message both this and the index, sent as 0, say that
  // there is nothing to add.
  std::string own;
  if (message)
    own = std::to_string(message->ctx) + '\n' + std::to_string(message->seq) + '\n' +
          std::to_string(message->room) + '\n' + std::to_string(message->roomSeq) + '\n' + message->text;
  // The first seven arguments have fixed places; from "scope" on they are pairs of field name and
  // value. handoverOf() reads the record by these same names, so a change here needs the same
  // change there.
  call(Script::Keep, {token,
                      node_,
                      std::to_string(player),
                      first ? "1" : "0",
                      std::to_string(limits_.replayLimit),
                      std::to_string(message ? message->index : 0),
                      own,
                      "scope",
                      record.scope,
                      "nick",
                      record.nickname,
                      "props",
                      Codec::text(Codec::fromProperties(record.properties)),
                      "chan",
                      Codec::text(Json(record.channels)),
                      "lobby",
                      flag(record.inLobby),
                      "room",
                      std::to_string(record.room),
                      "actor",
                      std::to_string(record.actor),
                      "js",
                      std::to_string(record.joinSeq),
                      "ms",
                      std::to_string(record.masterSeq)});
}

void RedisRoomDirectory::forgetPlayer(const std::string& token, uint64_t player) {
  call(Script::Forget, {token, node_, std::to_string(player)});
}

void RedisRoomDirectory::rekeyPlayer(const std::string& oldToken, const std::string& newToken,
                                     uint64_t player) {
  call(Script::Rekey, {oldToken, newToken, node_, std::to_string(player)});
}

void RedisRoomDirectory::takeOver(const std::string& token, uint64_t player, uint64_t rid, uint64_t seq,
                                  uint64_t mseq, bool whole, HandedOver done) {
  // Both kinds of request draw from one counter, so a number is never in pending_ and
  // pendingTakeOvers_ at once, and answered() can look it up in one after the other.
  uint64_t request = nextRequest_++;
  pendingTakeOvers_.emplace(request, std::move(done));
  call(
      Script::TakeOver,
      {std::to_string(request), token, node_, std::to_string(player), std::to_string(rid),
       std::to_string(seq), std::to_string(mseq), whole ? "1" : "0"},
      [this, request](const std::optional<Reply>& reply) {
        // As in ask(), the entry may be gone already, settled by the inbox answer or by
        // refusePending().
        auto it = pendingTakeOvers_.find(request);
        if (it == pendingTakeOvers_.end()) return;
        std::optional<Outcome> refused = reply ? refusal(*reply) : unreachable();
        if (!refused) return;  // taken over: the answer comes through the inbox
        HandedOver done = std::move(it->second);
        pendingTakeOvers_.erase(it);
        Handover h;
        h.code = refused->code;
        h.message = refused->message;
        done(h);
      },
      false);
}

// Rebuilds a player's record and logs from the JSON another node's calls left in Redis. A missing
// field falls back to empty or 0, but an unreadable frame or log entry refuses the whole take-over
// with a code, as a player resumed with a hole in the log would miss events unawares.
RoomDirectory::Handover RedisRoomDirectory::handoverOf(const std::string& answer) {
  Handover h;
  auto parsed = Json::parse(answer, nullptr, false);
  auto bad = [] {
    Handover broken;
    broken.code = Protocol::kResumeRefused;
    broken.message = "the player could not be taken over; connect again";
    return broken;
  };
  if (!parsed.is_object() || !parsed.contains("record") || !parsed["record"].is_array()) return bad();
  // Lua's empty tables come as {} rather than [].
  auto items = [&](const char* key) {
    std::vector<std::string> out;
    const Json& list = parsed.value(key, Json::array());
    if (list.is_array())
      for (const Json& item : list)
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
  };
  std::unordered_map<std::string, std::string> fields;
  std::vector<std::string> flat = items("record");
  // The record is flat, name and value in turn; a last name without a value is left out.
  for (size_t i = 0; i + 1 < flat.size(); i += 2) fields[flat[i]] = flat[i + 1];
  auto number = [&](const char* key) -> uint64_t {
    // A field that is absent or not a number throws in std::stoull and becomes 0.
    try {
      return std::stoull(fields[key]);
    } catch (const std::exception&) {
      return 0;
    }
  };
  PlayerRecord& r = h.record;
  r.scope = fields["scope"];
  r.nickname = fields["nick"];
  if (auto props = Codec::toProperties(Json::parse(fields["props"], nullptr, false))) r.properties = *props;
  Json channels = Json::parse(fields["chan"], nullptr, false);
  if (channels.is_array())
    for (const Json& c : channels)
      if (c.is_string()) r.channels.push_back(c.get<std::string>());
  r.inLobby = fields["lobby"] == "1";
  r.room = number("room");
  r.actor = static_cast<int>(number("actor"));
  r.joinSeq = number("js");
  r.masterSeq = number("ms");
  h.ownTrimmed = fields["ot"] == "1";
  h.ownIndex = number("oi");
  // Each entry: its numbers, one a line, then the text (which holds no line break).
  auto split = [](const std::string& entry, size_t numbers, std::vector<std::string>& parts) {
    // With numbers = 3, "12\n4\n1\nrest" gives the parts "12", "4", "1" and "rest". Too few line
    // breaks return false; further ones stay in the last part.
    parts.clear();
    size_t from = 0;
    for (size_t i = 0; i < numbers; ++i) {
      size_t end = entry.find('\n', from);
      if (end == std::string::npos) return false;
      parts.push_back(entry.substr(from, end - from));
      from = end + 1;
    }
    parts.push_back(entry.substr(from));
    return true;
  };
  std::vector<std::string> parts;
  try {
    for (const std::string& entry : items("log")) {
      if (!split(entry, 3, parts)) return bad();
      // A room entry has one more line after its three numbers, so the last part is cut again:
      // what stands before the break becomes the final value of the logged event, what follows is
      // its text.
      std::string rest = parts[3];
      size_t cut = rest.find('\n');
      if (cut == std::string::npos) return bad();
      h.roomLog.push_back({std::stoull(parts[0]), std::stoi(parts[1]), rest.substr(cut + 1), parts[2] == "1",
                           rest.substr(0, cut)});
    }
    for (const std::string& entry : items("own")) {
      if (!split(entry, 4, parts)) return bad();
      h.own.push_back({std::stoull(parts[0]), std::stoull(parts[1]), std::stoull(parts[2]),
                       std::stoull(parts[3]), parts[4], 0});
    }
  } catch (const std::exception&) {
    return bad();
  }
  // The log is a ring: its entries come in no order.
  std::sort(h.roomLog.begin(), h.roomLog.end(),
            [](const LoggedEvent& a, const LoggedEvent& b) { return a.seq < b.seq; });
  return h;
}

}  // namespace server
