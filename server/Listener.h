#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <string>

#include "server/SharedState.h"
#include "server/StaticSite.h"

namespace server {

// Accepts TCP connections on one address and port and hands each to a new HTTP session; turns
// connections away at once (503) when the server, or the client's address, already holds as many as
// it may, and pauses briefly when accepting fails (out of file descriptors), rather than spinning.
class Listener : public std::enable_shared_from_this<Listener> {
 public:
  // A listener bound to endpoint (port 0: any free port), its sessions serving site (may be null);
  // throws when it cannot bind.
  Listener(boost::asio::io_context& ioc, const boost::asio::ip::tcp::endpoint& endpoint, SharedState& state,
           const StaticSite* site = nullptr);
  // Starts accepting.
  void run();
  // Stops accepting.
  void stop();
  // The port it listens on.
  unsigned short port() const;

 private:
  void accept();
  void onAccept(const boost::system::error_code& ec, boost::asio::ip::tcp::socket socket);
  // The address socket is counted under (empty: not counted here).
  std::string addressOf(boost::asio::ip::tcp::socket& socket) const;
  // Tells the client the server is full and closes the socket.
  static void turnAway(boost::asio::ip::tcp::socket& socket);

  boost::asio::io_context& ioc_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer pause_;
  SharedState& state_;
  const StaticSite* site_;
};

}  // namespace server
