#include "server/Server.h"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <csignal>

#include "server/Listener.h"
#include "server/SharedState.h"
#include "server/StaticSite.h"

namespace server {

namespace asio = boost::asio;

struct Server::Impl {
  Impl(const ServerConfig& config, Logger& log)
      : address(config.address),
        redis(config.redis),
        node(config.node),
        state(
            config.limits, log, config.seed, config.redis, config.node,
            [this](std::function<void()> fn) { asio::post(ioc, std::move(fn)); }, timing(config)),
        site(config.site.empty() ? nullptr : std::make_unique<StaticSite>(config.site)),
        ioc(1),
        listener(std::make_shared<Listener>(
            ioc, asio::ip::tcp::endpoint(asio::ip::make_address(config.address), config.port), state,
            site.get())),
        ticker(ioc),
        deadline(ioc),
        signals(ioc) {}

  static RedisRoomDirectory::Timing timing(const ServerConfig& config) {
    RedisRoomDirectory::Timing t;
    t.keyLife = static_cast<long long>(config.redisKeyLife * 1000);
    return t;
  }

  // Sessions still waiting on a close handshake are freed with the io_context, after the timers
  // and before the shared state they report to; by then nobody may be told the server drained.
  ~Impl() {
    state.whenDrained({});
    state.stopShared();
  }

  // Ends graces and silent connections twice a second, or more often when they are shorter.
  void tick() {
    const ServerLimits& limits = state.limits();
    double interval = std::clamp(std::min(limits.resumeGrace, limits.helloTimeout) / 4, 0.01, 0.5);
    ticker.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(interval)));
    ticker.async_wait([this](const boost::system::error_code& ec) {
      if (ec) return;
      state.rooms().tick(state.now());
      tick();
    });
  }

  void shutdown() {
    if (stopping) return;
    stopping = true;
    state.log().write(Logger::Level::Info, state.now(), "shutting down");
    listener->stop();
    ticker.cancel();
    signals.cancel();
    state.whenDrained([this] { deadline.cancel(); });
    state.rooms().shutdown(state.now());
    state.stopShared();
    // Clients that do not answer the close frame in time are not waited for; with none left, what
    // else may still hold the io_context (the shared rooms' link finishing its last calls) gets a
    // moment, never forever.
    deadline.expires_after(state.sessions() == 0 ? std::chrono::seconds(1) : std::chrono::seconds(3));
    deadline.async_wait([this](const boost::system::error_code& ec) {
      if (!ec) ioc.stop();
    });
  }

  std::string address;
  std::string redis;
  std::string node;
  SharedState state;                 // outlives the io_context, whose last handlers may hold sessions
  std::unique_ptr<StaticSite> site;  // likewise
  asio::io_context ioc;
  std::shared_ptr<Listener> listener;
  asio::steady_timer ticker;
  asio::steady_timer deadline;
  asio::signal_set signals;
  bool stopping = false;
};

Server::Server(const ServerConfig& config, Logger& log) : impl_(std::make_unique<Impl>(config, log)) {}

Server::~Server() = default;

unsigned short Server::port() const {
  return impl_->listener->port();
}

void Server::stopOnSignals() {
  impl_->signals.add(SIGINT);
  impl_->signals.add(SIGTERM);
  impl_->signals.async_wait([this](const boost::system::error_code& ec, int) {
    if (!ec) impl_->shutdown();
  });
}

void Server::run() {
  Impl& impl = *impl_;
  impl.state.log().write(Logger::Level::Info, impl.state.now(),
                         "listening on " + impl.address + " port " + std::to_string(port()));
  if (!impl.redis.empty())
    impl.state.log().write(Logger::Level::Info, impl.state.now(),
                           "node " + impl.node + " shares its rooms through " + impl.redis);
  impl.state.startShared();
  if (impl.site) {
    // Where a browser finds the game; a server on every interface is reached by this machine's
    // address on the network.
    bool everywhere = impl.address == "0.0.0.0" || impl.address == "::";
    std::string host = everywhere                                    ? "<this machine's address>"
                       : impl.address.find(':') != std::string::npos ? "[" + impl.address + "]"
                                                                     : impl.address;
    impl.state.log().write(Logger::Level::Info, impl.state.now(),
                           "serving the browser game from " + impl.site->folder().string() +
                               ": open http://" + host + ":" + std::to_string(port()) + "/");
  }
  impl.listener->run();
  impl.tick();
  impl.ioc.run();
  impl.state.log().write(Logger::Level::Info, impl.state.now(), "stopped");
}

void Server::stop() {
  asio::post(impl_->ioc, [this] { impl_->shutdown(); });
}

}  // namespace server
