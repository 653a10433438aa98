#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/RedisAddress.h"

struct redisContext;

namespace server {

// One blocking connection to Redis (hiredis), for one thread: commands sent in a batch and their
// replies read back in order; a lost connection is made again on the next batch. Behind Sentinel
// each new connection asks the sentinels for the master first, and a reply saying the server is a
// replica (the old master after a failover) drops the connection, so the next batch finds the new one.
class RedisConnection {
 public:
  // A reply, flattened: an error, a text, a number, or an array of replies.
  struct Reply {
    enum class Kind { Nil, Text, Integer, Array, Error } kind = Kind::Nil;
    std::string text;  // for Text and Error
    long long integer = 0;
    std::vector<Reply> items;
  };
  using Command = std::vector<std::string>;

  // Talks to the Redis of address, waiting at most timeoutMs for a connection or a reply.
  RedisConnection(RedisAddress address, int timeoutMs);
  // Talks to host:port, waiting at most timeoutMs for a connection or a reply.
  RedisConnection(std::string host, int port, int timeoutMs);
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Sends commands in one go and reads their replies; none when the connection failed.
  std::optional<std::vector<Reply>> run(const std::vector<Command>& commands);
  // One command; none when the connection failed.
  std::optional<Reply> run(const Command& command);
  // Connects when not connected; true when connected.
  bool ready() { return connect(); }
  // Waits at most ms for each reply from now on (0: the timeout given at construction).
  void setReadTimeout(int ms);
  // True while connected.
  bool connected() const { return context_ != nullptr; }
  // Why the last call failed.
  const std::string& lastError() const { return error_; }
  // True when the last call that failed sent Redis nothing (no connection could be made), so its
  // commands can be sent again without any running twice.
  bool failedUnsent() const { return unsent_; }
  // HOST:PORT and run id of the Redis the connection reached last (empty before the first): it
  // changes with a failover and with a restart.
  const std::string& reached() const { return reached_; }

 private:
  bool connect();
  // Connects to host:port; null when that fails (error_ says why).
  redisContext* open(const std::string& host, int port);
  // Asks the sentinels where the master is; false when none knows.
  bool findMaster(std::string& host, int& port);
  void drop(const std::string& why);

  RedisAddress address_;
  std::string reached_;
  int timeoutMs_;
  int readTimeoutMs_;
  redisContext* context_ = nullptr;
  std::string error_;
  bool unsent_ = false;
};

}  // namespace server
