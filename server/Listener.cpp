#include "server/Listener.h"

#include "net/Protocol.h"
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

std::string Listener::addressOf(tcp::socket& socket) const {
  // Behind a proxy every socket is the proxy's: its clients are told apart by the header instead.
  if (!state_.limits().clientAddressHeader.empty()) return "";
  boost::system::error_code ec;
  auto peer = socket.remote_endpoint(ec);
  return ec ? std::string() : state_.clientAddress(peer.address().to_string());
}

void Listener::turnAway(tcp::socket& socket) {
  // A short answer that fits any socket's send buffer, written without waiting; then the close.
  static const std::string busy =
      "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nRetry-After: 5\r\n"
      "Content-Length: 19\r\nConnection: close\r\n\r\nthe server is full\n";
  boost::system::error_code ignored;
  socket.non_blocking(true, ignored);
  socket.write_some(asio::buffer(busy), ignored);
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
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
  // Plain HTTP and WebSocket sessions together: at the limit a new socket is told so and closed at
  // once, and so is one more from an address that already holds as many as one address may.
  boost::system::error_code ignored;
  std::shared_ptr<const std::string> hold;
  if (state_.sessions() >= state_.limits().maxConnections) {
    state_.metrics().error("tooManySockets");
    state_.log().write(Logger::Level::Warn, state_.now(),
                       "connection turned away: " + std::to_string(state_.sessions()) + " sockets open");
    turnAway(socket);
  } else if (!(hold = state_.holdSocket(addressOf(socket)))) {
    state_.metrics().error(net::Protocol::kAddressFull);
    state_.log().write(Logger::Level::Warn, state_.now(),
                       "connection turned away: " + std::to_string(state_.limits().maxConnectionsPerAddress) +
                           " sockets open from " + addressOf(socket));
    turnAway(socket);
  } else {
    socket.set_option(tcp::no_delay(true), ignored);
    std::make_shared<HttpSession>(std::move(socket), state_, site_, std::move(hold))->run();
  }
  accept();
}

}  // namespace server
