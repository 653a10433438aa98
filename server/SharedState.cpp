#include "server/SharedState.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/error.hpp>

namespace server {

SharedState::SharedState(const ServerLimits& limits, Logger& log, uint64_t seed)
    : limits_(limits), log_(log), random_(seed), rooms_(limits_, random_, metrics_, log_) {}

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

void SharedState::sessionEnded() {
  if (--sessions_ == 0 && drained_) drained_();
}

}  // namespace server
