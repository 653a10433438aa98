/*
 * Builds the room rules either for this process alone or on top of a Redis bus and directory, and
 * holds what sessions share around them. Without a Redis address bus_ and directory_ stay null,
 * and starting or stopping the shared part does nothing. Sessions report errors and their own end
 * here, and the last end fires the drained hook.
 */
#include "server/SharedState.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/error.hpp>
#include <stdexcept>

namespace server {

namespace {

// HOST and PORT of "redis://HOST:PORT".
std::pair<std::string, int> redisAddress(const std::string& url) {
  const std::string scheme = "redis://";
  auto colon = url.rfind(':');
  if (url.rfind(scheme, 0) != 0 || colon == std::string::npos || colon < scheme.size())
    throw std::invalid_argument("a Redis address looks like redis://HOST:PORT, not " + url);
  std::string host = url.substr(scheme.size(), colon - scheme.size());
  int port = 0;
  try {
    // Text that is no number leaves port at 0, which the range check below rejects.
    port = std::stoi(url.substr(colon + 1));
  } catch (const std::exception&) {
  }
  if (host.empty() || port <= 0 || port > 65535)
    throw std::invalid_argument("a Redis address looks like redis://HOST:PORT, not " + url);
  return {host, port};
}

}  // namespace

SharedState::SharedState(const ServerLimits& limits, Logger& log, uint64_t seed)
    : limits_(limits),
      log_(log),
      random_(seed),
      rooms_(std::make_unique<RoomManager>(limits_, random_, metrics_, log_)) {}

SharedState::SharedState(const ServerLimits& limits, Logger& log, uint64_t seed, const std::string& redis,
                         const std::string& node, RedisEventBus::Poster post)
    : limits_(limits), log_(log), random_(seed) {
  if (redis.empty()) {
    rooms_ = std::make_unique<RoomManager>(limits_, random_, metrics_, log_);
    return;
  }
  if (node.empty()) throw std::invalid_argument("a node sharing its rooms needs a name (--node)");
  auto [host, port] = redisAddress(redis);
  // The order matters: the directory takes the bus, and the rooms take both. Members are declared
  // in the same order, so rooms_ is destroyed first.
  bus_ = std::make_unique<RedisEventBus>(host, port, node, post);
  directory_ = std::make_unique<RedisRoomDirectory>(host, port, node, limits_, random_, *bus_, post);
  rooms_ = std::make_unique<RoomManager>(limits_, random_, metrics_, log_, *directory_, *bus_, node);
  // Set last, because the hook uses rooms_.
  directory_->onLost([this] { rooms_->roomsLost(now()); });
}

SharedState::~SharedState() {
  stopShared();
}

void SharedState::startShared() {
  if (!directory_) return;
  directory_->start();
  bus_->start();
}

// Server calls this in shutdown and again on destruction, and the destructor here repeats it.
void SharedState::stopShared() {
  if (!directory_) return;
  bus_->stop();
  directory_->stop();
}

double SharedState::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SharedState::fail(const boost::system::error_code& ec, const char* what) {
  namespace error = boost::asio::error;
  bool ordinary = ec == error::operation_aborted || ec == error::eof || ec == error::connection_reset ||
                  ec == error::broken_pipe || ec == error::not_connected || ec == error::timed_out ||
                  ec == boost::beast::error::timeout || ec == boost::beast::websocket::error::closed;
  if (ordinary) {
    log_.write(Logger::Level::Debug, now(), std::string(what) + ": " + ec.message());
    return;
  }
  // The counter is named after the failing step: "read" counts as "net.read".
  metrics_.error(std::string("net.") + what);
  log_.write(Logger::Level::Warn, now(), std::string(what) + ": " + ec.message());
}

void SharedState::sessionEnded() {
  // Needs one earlier sessionStarted per call, as the count is unsigned. Until a shutdown sets the
  // hook, reaching zero does nothing.
  if (--sessions_ == 0 && drained_) drained_();
}

}  // namespace server
