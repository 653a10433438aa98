#pragma once

#include <boost/system/error_code.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/SeededRandom.h"
#include "server/AddressBuckets.h"
#include "server/Logger.h"
#include "server/Metrics.h"
#include "server/RedisEventBus.h"
#include "server/RedisRoomDirectory.h"
#include "server/RoomManager.h"
#include "server/ServerLimits.h"

namespace server {

// What every session of one ludo-server shares on its one io thread: the limits, the log, the
// counters, the room rules and the server's clock; the one fail path for network errors; and the
// count of live sessions, so that a shutdown knows when the last one has closed.
class SharedState {
 public:
  // Shared state under limits, logging to log; random joins and short codes drawn from seed.
  SharedState(const ServerLimits& limits, Logger& log, uint64_t seed);
  // The same as one node of several sharing their rooms through the Redis at redis
  // ("redis://HOST:PORT" or "sentinel://HOST:PORT/NAME"), patient with it as timing says, posting
  // to the io thread through post; throws on a bad address.
  SharedState(const ServerLimits& limits, Logger& log, uint64_t seed, const std::string& redis,
              const std::string& node, RedisEventBus::Poster post, RedisRoomDirectory::Timing timing = {});
  ~SharedState();
  // Starts talking to the shared rooms, when there are any.
  void startShared();
  // Stops talking to the shared rooms, after giving up this node's places.
  void stopShared();
  SharedState(const SharedState&) = delete;
  SharedState& operator=(const SharedState&) = delete;

  // The room rules.
  RoomManager& rooms() { return *rooms_; }
  // The counters.
  Metrics& metrics() { return metrics_; }
  // The log.
  Logger& log() { return log_; }
  // The limits.
  const ServerLimits& limits() const { return limits_; }
  // Seconds since the server started, on the steady clock.
  double now() const;

  // Every network error ends here: logged by kind and counted, except the ordinary ends of a
  // connection (closed, reset, cancelled by shutdown), which are only logged at debug level.
  void fail(const boost::system::error_code& ec, const char* what);

  // The page for GET /metrics.
  std::string metricsPage() const { return metrics_.render(rooms_->gauges()); }
  // The answer to GET /health: 200 and "ok", or 503 and what troubles the shared rooms.
  std::pair<int, std::string> health() const;

  // The address a client is counted under: address (a socket's peer) or, when a trusted proxy
  // header is set and forwarded is not empty, the last entry of forwarded; empty (not counted)
  // for loopback unless loopback is counted.
  std::string clientAddress(const std::string& address, std::string_view forwarded = {}) const;
  // A hold on one socket of address, given back when its last copy goes; null when the address
  // already holds as many as it may. An empty address is not counted (an empty hold).
  std::shared_ptr<const std::string> holdSocket(const std::string& address);
  // Spends one of address's plain HTTP requests; false when it has made too many lately.
  bool httpAllowed(const std::string& address);

  // A session has started.
  void sessionStarted() { ++sessions_; }
  // The sessions alive.
  size_t sessions() const { return sessions_; }
  // A session has ended; the last one to end during a shutdown calls the drained hook.
  void sessionEnded();
  // Called once no session is left during a shutdown.
  void whenDrained(std::function<void()> drained) { drained_ = std::move(drained); }

 private:
  ServerLimits limits_;
  Logger& log_;
  Metrics metrics_;
  eng::SeededRandom random_;
  AddressBuckets http_;  // plain HTTP requests by client address
  std::unique_ptr<RedisEventBus> bus_;
  std::unique_ptr<RedisRoomDirectory> directory_;
  std::unique_ptr<RoomManager> rooms_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  size_t sessions_ = 0;
  std::function<void()> drained_;
  std::string redisTrouble_;  // what Redis does wrong just now (empty: nothing)
  std::shared_ptr<std::unordered_map<std::string, size_t>> socketsByAddress_ =
      std::make_shared<std::unordered_map<std::string, size_t>>();
};

}  // namespace server
