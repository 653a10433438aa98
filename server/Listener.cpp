#include "server/Listener.h"

#include "server/HttpSession.h"

namespace server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

Listener::Listener(asio::io_context& ioc, const tcp::endpoint& endpoint, SharedState& state)
    : ioc_(ioc), acceptor_(ioc), state_(state) {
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
  } else {
    socket.set_option(tcp::no_delay(true));
    std::make_shared<HttpSession>(std::move(socket), state_)->run();
  }
  accept();
}

}  // namespace server
