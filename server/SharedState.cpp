/*
 * Keeps the state that sessions share and chooses between rooms held by this process alone and
 * rooms shared through Redis. With Redis, the directory reports lost rooms and trouble through
 * callbacks, and the trouble text feeds both the log and the health answer. Sockets are counted
 * per client address through shared holds, while a separate session count fires the drained hook
 * at zero. Nothing is locked, so calls belong on the one io thread.
 */
#include "server/SharedState.h"

#include <boost/asio/error.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/error.hpp>
#include <stdexcept>

namespace server {

SharedState::SharedState(const ServerLimits& limits, Logger& log, uint64_t seed)
    : limits_(limits),
      log_(log),
      random_(seed),
      http_(limits.httpPerSecond, limits.httpBurst),
      rooms_(std::make_unique<RoomManager>(limits_, random_, metrics_, log_)) {
  limits_.replayLimit = limits.keptMessages();
}

SharedState::SharedState(const ServerLimits& limits, Logger& log, uint64_t seed, const std::string& redis,
                         const std::string& node, RedisEventBus::Poster post,
                         RedisRoomDirectory::Timing timing)
    : limits_(limits), log_(log), random_(seed), http_(limits.httpPerSecond, limits.httpBurst) {
  limits_.replayLimit = limits.keptMessages();
  if (redis.empty()) {
    rooms_ = std::make_unique<RoomManager>(limits_, random_, metrics_, log_);
    return;
  }
  // The name and the address are both dealt with before the bus is built, so a bad one throws with
  // no Redis object created.
  if (node.empty()) throw std::invalid_argument("a node sharing its rooms needs a name (--node)");
  RedisAddress address = RedisAddress::parse(redis);
  // The order matters: the directory is handed the bus, and the manager is handed both. The header
  // declares them the same way, so they are destroyed in reverse.
  bus_ = std::make_unique<RedisEventBus>(address, node, post, timing.stall);
  directory_ = std::make_unique<RedisRoomDirectory>(address, node, limits_, random_, *bus_, post, timing);
  rooms_ = std::make_unique<RoomManager>(limits_, random_, metrics_, log_, *directory_, *bus_, node);
  directory_->onLost([this](const std::vector<uint64_t>& rooms) { rooms_->roomsLost(now(), rooms); });
  // Empty text means recovered. That is logged only after an earlier trouble, so the old text must
  // be looked at before it is overwritten below.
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

// Reached from Server::Impl's shutdown and destructor and from this class's destructor, so
// stopping has to bear being repeated. The order is the reverse of startShared().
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

std::string SharedState::clientAddress(const std::string& address, std::string_view forwarded) const {
  std::string client = address;
  if (!limits_.clientAddressHeader.empty() && !forwarded.empty()) {
    // The proxy appends the address it saw to whatever the client sent: only the last entry is its.
    auto comma = forwarded.rfind(',');
    std::string_view last = comma == std::string_view::npos ? forwarded : forwarded.substr(comma + 1);
    while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
    while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
    // An empty or over-long last entry leaves the socket's own address in place, which also bounds
    // the length of a forwarded key.
    if (!last.empty() && last.size() <= 64) client = std::string(last);
  }
  if (!limits_.countLoopback) {
    boost::system::error_code ec;
    auto ip = boost::asio::ip::make_address(client, ec);
    namespace ipns = boost::asio::ip;
    // is_loopback() on an IPv6 address does not recognise a mapped IPv4 loopback, so that is
    // unwrapped first; the mapped test has to precede make_address_v4, which throws on other IPv6
    // addresses.
    if (!ec && (ip.is_loopback() || (ip.is_v6() && ip.to_v6().is_v4_mapped() &&
                                     ipns::make_address_v4(ipns::v4_mapped, ip.to_v6()).is_loopback())))
      return "";
  }
  return client;
}

std::shared_ptr<const std::string> SharedState::holdSocket(const std::string& address) {
  if (address.empty()) return std::make_shared<const std::string>();
  auto counts = socketsByAddress_;
  size_t& held = (*counts)[address];
  // With a limit of 64, the 64th hold finds 63 and succeeds; the 65th finds 64 and gets null.
  if (held >= limits_.maxConnectionsPerAddress) return nullptr;
  ++held;
  // The count may outlive this state in a handler freed late: it is shared with each hold.
  return std::shared_ptr<const std::string>(new std::string(address), [counts](const std::string* a) {
    auto it = counts->find(*a);
    if (it != counts->end() && --it->second == 0) counts->erase(it);
    delete a;
  });
}

bool SharedState::httpAllowed(const std::string& address) {
  return address.empty() || http_.take(address, now());
}

// Each call must match one sessionStarted(): the count is unsigned and would wrap below zero.
// Server sets the hook only in its shutdown, so reaching zero earlier does nothing.
void SharedState::sessionEnded() {
  if (--sessions_ == 0 && drained_) drained_();
}

}  // namespace server
