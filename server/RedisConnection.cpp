/*
 * Sends batches of commands to one Redis over a blocking hiredis context and turns the replies
 * into plain values. run() connects on demand, queues the whole batch, then reads one reply per
 * command. connect() asks the sentinels for the master when the address has them, checks its role
 * and notes its run id. When a batch fails on an open context, drop() frees it and keeps the
 * reason in error_, so the next run() connects anew; unsent_ tells the caller whether the batch
 * may be repeated. Nothing here locks.
 */
#include "server/RedisConnection.h"

#include <hiredis/hiredis.h>

#include <cstdlib>

namespace server {

namespace {

timeval toTimeval(int ms) {
  // The remainder keeps the microseconds below a million: 1500 ms becomes 1 s and 500 * 1000 =
  // 500000 us.
  return {ms / 1000, (ms % 1000) * 1000};
}

// Makes a deep copy, nested arrays by recursion, so the caller may free r at once. A nil, or a
// type not listed, stays Kind::Nil with empty text.
RedisConnection::Reply flatten(const redisReply* r) {
  RedisConnection::Reply out;
  using Kind = RedisConnection::Reply::Kind;
  switch (r->type) {
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
      out.kind = Kind::Text;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ERROR:
      out.kind = Kind::Error;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_INTEGER:
      out.kind = Kind::Integer;
      out.integer = r->integer;
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = Kind::Array;
      out.items.reserve(r->elements);
      for (size_t i = 0; i < r->elements; ++i) out.items.push_back(flatten(r->element[i]));
      break;
    default:
      break;
  }
  return out;
}

// Redis refused the commands without running any: it is not (or not yet) a master that serves.
bool notServing(const RedisConnection::Reply& reply) {
  if (reply.kind != RedisConnection::Reply::Kind::Error) return false;
  return reply.text.rfind("READONLY", 0) == 0 || reply.text.rfind("LOADING", 0) == 0 ||
         reply.text.rfind("MASTERDOWN", 0) == 0;
}

// One command on c, waiting for its reply; null when none came.
redisReply* ask(redisContext* c, const std::vector<std::string>& command) {
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const std::string& part : command) {
    // argv points into the strings of command, which must stay unchanged until hiredis has
    // formatted them. The lengths let a part hold spaces or zero bytes.
    argv.push_back(part.data());
    lengths.push_back(part.size());
  }
  return static_cast<redisReply*>(
      redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data()));
}

}  // namespace

RedisConnection::RedisConnection(RedisAddress address, int timeoutMs)
    : address_(std::move(address)), timeoutMs_(timeoutMs), readTimeoutMs_(timeoutMs) {}

RedisConnection::RedisConnection(std::string host, int port, int timeoutMs)
    : RedisConnection(RedisAddress::direct(std::move(host), port), timeoutMs) {}

RedisConnection::~RedisConnection() {
  if (context_) redisFree(context_);
}

redisContext* RedisConnection::open(const std::string& host, int port) {
  redisContext* c = redisConnectWithTimeout(host.c_str(), port, toTimeval(timeoutMs_));
  if (!c || c->err) {
    error_ = c ? std::string(c->errstr) + " (" + host + ":" + std::to_string(port) + ")"
               : "cannot make a Redis connection";
    if (c) redisFree(c);
    return nullptr;
  }
  return c;
}

bool RedisConnection::findMaster(std::string& host, int& port) {
  for (const auto& [sentinelHost, sentinelPort] : address_.endpoints()) {
    redisContext* c = open(sentinelHost, sentinelPort);
    if (!c) continue;
    redisSetTimeout(c, toTimeval(timeoutMs_));
    redisReply* r = ask(c, {"SENTINEL", "get-master-addr-by-name", address_.master()});
    // A known master comes as two texts, host and port. A nil for an unknown name, an error or no
    // reply at all moves the search on to the next sentinel.
    bool found = r && r->type == REDIS_REPLY_ARRAY && r->elements == 2;
    if (found) {
      host.assign(r->element[0]->str, r->element[0]->len);
      port = std::atoi(r->element[1]->str);
    } else {
      error_ = "the sentinel at " + sentinelHost + ":" + std::to_string(sentinelPort) + " knows no master " +
               address_.master();
    }
    if (r) freeReplyObject(r);
    redisFree(c);
    if (found) return true;
  }
  return false;
}

bool RedisConnection::connect() {
  if (context_) return true;
  std::string host = address_.endpoints().front().first;
  int port = address_.endpoints().front().second;
  if (address_.sentinel() && !findMaster(host, port)) return false;
  redisContext* c = open(host, port);
  if (!c) return false;
  // open() set the limit for connecting; replies have their own, which setReadTimeout() may have
  // made longer for commands that block.
  redisSetTimeout(c, toTimeval(readTimeoutMs_));
  if (address_.sentinel()) {
    // The sentinels may still name the old master for a moment after a failover: only a master will do.
    redisReply* role = ask(c, {"ROLE"});
    bool master = role && role->type == REDIS_REPLY_ARRAY && role->elements > 0 &&
                  role->element[0]->type == REDIS_REPLY_STRING &&
                  std::string(role->element[0]->str) == "master";
    if (role) freeReplyObject(role);
    if (!master) {
      error_ =
          "the Redis at " + host + ":" + std::to_string(port) + " that the sentinels name is not a master";
      redisFree(c);
      return false;
    }
  }
  // Which Redis this is: a restarted one, or another master, has a run id of its own.
  redisReply* info = ask(c, {"INFO", "server"});
  std::string runId;
  if (info && info->type == REDIS_REPLY_STRING) {
    std::string text(info->str, info->len);
    auto at = text.find("run_id:");
    // Seven is the length of "run_id:". With at = 10 and the line ending at 21, the id starts at
    // 17 and is 21 - 10 - 7 = 4 characters long.
    if (at != std::string::npos) runId = text.substr(at + 7, text.find_first_of("\r\n", at) - at - 7);
  }
  if (info) freeReplyObject(info);
  if (runId.empty()) {
    error_ = "the Redis at " + host + ":" + std::to_string(port) + " did not say who it is";
    redisFree(c);
    return false;
  }
  reached_ = host + ":" + std::to_string(port) + " " + runId;
  // Set only after the role and run id are known, so an open context_ is one that passed these
  // checks; the failing paths above free c themselves.
  context_ = c;
  return true;
}

void RedisConnection::drop(const std::string& why) {
  error_ = why;
  if (context_) redisFree(context_);
  context_ = nullptr;
}

void RedisConnection::setReadTimeout(int ms) {
  readTimeoutMs_ = ms > 0 ? ms : timeoutMs_;
  if (context_) redisSetTimeout(context_, toTimeval(readTimeoutMs_));
}

std::optional<std::vector<RedisConnection::Reply>> RedisConnection::run(
    const std::vector<Command>& commands) {
  // Stays true through connecting and queueing, because redisAppendCommandArgv only fills a local
  // buffer. A failure up to there has run nothing on the server.
  unsent_ = true;
  if (!connect()) return std::nullopt;
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const Command& command : commands) {
    argv.clear();
    lengths.clear();
    for (const std::string& part : command) {
      argv.push_back(part.data());
      lengths.push_back(part.size());
    }
    if (redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()) !=
        REDIS_OK) {
      drop(context_->errstr);
      return std::nullopt;
    }
  }
  // From the first reply on, the commands have gone out: some may have run.
  unsent_ = false;
  std::vector<Reply> replies;
  replies.reserve(commands.size());
  // The first redisGetReply sends out the whole buffer; the replies then come in the order of the
  // commands.
  for (size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(context_, &raw) != REDIS_OK || !raw) {
      // The argument becomes a std::string before drop() frees the context that holds errstr.
      drop(context_->errstr[0] ? context_->errstr : "the Redis connection was lost");
      if (raw) freeReplyObject(raw);
      return std::nullopt;
    }
    replies.push_back(flatten(static_cast<redisReply*>(raw)));
    freeReplyObject(raw);
  }
  for (const Reply& reply : replies)
    if (notServing(reply)) {
      // A replica or a Redis still loading wrote nothing: the commands may all be sent again.
      drop(reply.text);
      unsent_ = true;
      return std::nullopt;
    }
  return replies;
}

std::optional<RedisConnection::Reply> RedisConnection::run(const Command& command) {
  auto replies = run(std::vector<Command>{command});
  if (!replies) return std::nullopt;
  return std::move(replies->front());
}

}  // namespace server
