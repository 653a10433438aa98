/*
 * Runs batches of commands over one hiredis connection, opened when a batch needs it. run queues
 * the whole batch, then reads one reply per command and copies each into a Reply. A failure keeps
 * its reason in error_ and leaves context_ null, so the next run connects afresh.
 */
#include "server/RedisConnection.h"

#include <hiredis/hiredis.h>

namespace server {

namespace {

// For example, 1500 ms becomes 1 s and 500000 microseconds; the second part has to stay below one
// million.
timeval toTimeval(int ms) {
  return {ms / 1000, (ms % 1000) * 1000};
}

// Copies the whole tree, nested arrays included, so the caller can free r at once. Text is copied
// by length, so zero bytes inside it survive; a nil reply stays Nil.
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

}  // namespace

RedisConnection::RedisConnection(std::string host, int port, int timeoutMs)
    : host_(std::move(host)), port_(port), timeoutMs_(timeoutMs), readTimeoutMs_(timeoutMs) {}

RedisConnection::~RedisConnection() {
  if (context_) redisFree(context_);
}

bool RedisConnection::connect() {
  if (context_) return true;
  redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, toTimeval(timeoutMs_));
  // hiredis can return a context that holds an error: it carries the message and must still be
  // freed.
  if (!c || c->err) {
    error_ = c ? c->errstr : "cannot make a Redis connection";
    if (c) redisFree(c);
    return false;
  }
  redisSetTimeout(c, toTimeval(readTimeoutMs_));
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
    // This only fills the output buffer of hiredis; the first redisGetReply below writes it out,
    // so a failure here still counts as unsent.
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
  for (size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    if (redisGetReply(context_, &raw) != REDIS_OK || !raw) {
      // The connection is given up along with the batch, or replies left unread would be taken for
      // those of the next one.
      drop(context_->errstr[0] ? context_->errstr : "the Redis connection was lost");
      if (raw) freeReplyObject(raw);
      return std::nullopt;
    }
    replies.push_back(flatten(static_cast<redisReply*>(raw)));
    freeReplyObject(raw);
  }
  return replies;
}

std::optional<RedisConnection::Reply> RedisConnection::run(const Command& command) {
  auto replies = run(std::vector<Command>{command});
  if (!replies) return std::nullopt;
  return std::move(replies->front());
}

}  // namespace server
