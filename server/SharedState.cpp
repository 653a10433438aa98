#include "server/SharedState.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/error.hpp>
#include <stdexcept>

namespace server {

SharedState::SharedState(const ServerLimits& limits, Logger& log, uint64_t seed)
    : limits_(limits),
      log_(log),
      random_(seed),
      rooms_(std::make_unique<RoomManager>(limits_, random_, metrics_, log_)) {}

SharedState::SharedState(const ServerLimits& limits, Logger& log, uint64_t seed, const std::string& redis,
                         const std::string& node, RedisEventBus::Poster post,
                         RedisRoomDirectory::Timing timing)
    : limits_(limits), log_(log), random_(seed) {
  if (redis.empty()) {
    rooms_ = std::make_unique<RoomManager>(limits_, random_, metrics_, log_);
    return;
  }
  if (node.empty()) throw std::invalid_argument("a node sharing its rooms needs a name (--node)");
  RedisAddress address = RedisAddress::parse(redis);
  bus_ = std::make_unique<RedisEventBus>(address, node, post, timing.stall);
  directory_ = std::make_unique<RedisRoomDirectory>(address, node, limits_, random_, *bus_, post, timing);
  rooms_ = std::make_unique<RoomManager>(limits_, random_, metrics_, log_, *directory_, *bus_, node);
  directory_->onLost([this](const std::vector<uint64_t>& rooms) { rooms_->roomsLost(now(), rooms); });
  directory_->onTrouble([this](const std::string& trouble) {
    if (trouble.empty()) {
      if (!redisTrouble_.empty()) log_.write(Logger::Level::Info, now(), "Redis answers normally again");
    } else {
      log_.write(Logger::Level::Warn, now(), trouble);
    }
    redisTrouble_ = trouble;
  });
}

SharedState::~SharedState() {
  stopShared();
}

void SharedState::startShared() {
  if (!directory_) return;
  directory_->start();
  bus_->start();
}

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
  metrics_.error(std::string("net.") + what);
  log_.write(Logger::Level::Warn, now(), std::string(what) + ": " + ec.message());
}

std::pair<int, std::string> SharedState::health() const {
  if (redisTrouble_.empty()) return {200, "ok\n"};
  return {503, redisTrouble_ + "\n"};
}

void SharedState::sessionEnded() {
  if (--sessions_ == 0 && drained_) drained_();
}

}  // namespace server
