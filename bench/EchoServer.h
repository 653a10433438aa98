#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <thread>

namespace bench {

// The yardstick of the relay benchmarks: a plain Boost.Beast WebSocket echo on 127.0.0.1 with one
// io thread, writing every text frame back as it came, with no delay on its sockets.
class EchoServer {
 public:
  // An echo listening on port (0: any free one).
  explicit EchoServer(unsigned short port = 0);
  // Stops it and waits for its thread.
  ~EchoServer();
  EchoServer(const EchoServer&) = delete;
  EchoServer& operator=(const EchoServer&) = delete;

  // Serves on a thread of its own.
  void start();
  // Serves on the calling thread until SIGTERM or SIGINT.
  void runUntilSignalled();
  // The port it listens on.
  unsigned short port() const { return acceptor_.local_endpoint().port(); }

 private:
  void accept();

  boost::asio::io_context ioc_{1};
  boost::asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
};

}  // namespace bench
