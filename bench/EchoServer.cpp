/*
 * Runs a loopback WebSocket echo on Boost.Asio callbacks. The constructor queues the first accept,
 * but nothing is served until start or runUntilSignalled runs the io_context. An accepted socket
 * goes to an EchoSession, which loops read, write, read and lives as long as a pending handler
 * holds its shared pointer.
 */
#include "EchoServer.h"

#include <boost/asio/signal_set.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <csignal>
#include <memory>

namespace bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

// One echoed client: read a frame, write it back, read the next.
struct EchoSession : std::enable_shared_from_this<EchoSession> {
  explicit EchoSession(tcp::socket socket) : ws(std::move(socket)) {}
  void run() {
    ws.next_layer().set_option(tcp::no_delay(true));
    ws.async_accept([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->read();
    });
  }
  void read() {
    ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return;
      self->ws.text(self->ws.got_text());
      self->ws.async_write(self->buffer.data(), [self](beast::error_code ec, size_t) {
        if (ec) return;
        // Empties the buffer once the write is done with it; async_read appends, so otherwise the
        // next echo would repeat this message.
        self->buffer.consume(self->buffer.size());
        self->read();
      });
    });
  }
  beast::websocket::stream<tcp::socket> ws;
  beast::flat_buffer buffer;
};

}  // namespace

EchoServer::EchoServer(unsigned short port)
    : acceptor_(ioc_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), port)) {
  accept();
}

EchoServer::~EchoServer() {
  // Must come before the join: the pending accept keeps run() busy, so the thread would not end by
  // itself.
  ioc_.stop();
  if (thread_.joinable()) thread_.join();
}

void EchoServer::start() {
  thread_ = std::thread([this] { ioc_.run(); });
}

void EchoServer::runUntilSignalled() {
  asio::signal_set signals(ioc_, SIGINT, SIGTERM);
  signals.async_wait([this](const boost::system::error_code&, int) { ioc_.stop(); });
  ioc_.run();
}

void EchoServer::accept() {
  acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (!ec) std::make_shared<EchoSession>(std::move(socket))->run();
    accept();
  });
}

}  // namespace bench
