#include "server/Listener.h"

#include "server/HttpSession.h"

namespace server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

Listener::Listener(asio::io_context& ioc, const tcp::endpoint& endpoint, SharedState& state,
                   const StaticSite* site)
    : ioc_(ioc), acceptor_(ioc), pause_(ioc), state_(state), site_(site) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
}

void Listener::run() {
  accept();
}

void Listener::stop() {
  boost::system::error_code ec;
  acceptor_.close(ec);
  pause_.cancel();
}

unsigned short Listener::port() const {
  return acceptor_.local_endpoint().port();
}

void Listener::accept() {
  acceptor_.async_accept(
      ioc_, [self = shared_from_this()](const boost::system::error_code& ec, tcp::socket socket) {
        self->onAccept(ec, std::move(socket));
      });
}

void Listener::onAccept(const boost::system::error_code& ec, tcp::socket socket) {
  if (ec) {
    state_.fail(ec, "accept");
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    // Typically out of file descriptors: try again shortly instead of failing in a tight loop.
    pause_.expires_after(std::chrono::milliseconds(50));
    pause_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
      if (!ec) self->accept();
    });
    return;
  }
  // Plain HTTP and WebSocket sessions together; the WebSocket limit itself is answered with an
  // error by the room rules, this one only keeps idle sockets from piling up beyond it.
  const size_t most = state_.limits().maxConnections + state_.limits().maxConnections / 10 + 16;
  if (state_.sessions() >= most) {
    state_.metrics().error("tooManySockets");
    state_.log().write(Logger::Level::Warn, state_.now(),
                       "connection turned away: " + std::to_string(state_.sessions()) + " sockets open");
    boost::system::error_code ignored;
    socket.close(ignored);
  } else {
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::make_shared<HttpSession>(std::move(socket), state_, site_)->run();
  }
  accept();
}

}  // namespace server
