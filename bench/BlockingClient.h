#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <string>

namespace bench {

// A benchmark's blocking WebSocket client of a server on loopback, one text message at a time, with
// no delay on its socket.
class BlockingClient {
 public:
  // Connects to port on 127.0.0.1 and opens the WebSocket.
  BlockingClient(boost::asio::io_context& ioc, unsigned short port);
  // Writes text as one message.
  void send(const std::string& text);
  // Reads the next message.
  std::string read();
  // Reads until a message holding needle arrives.
  void readUntil(const std::string& needle);
  // Closes the WebSocket normally.
  void close();
  // Greets the server on both clients, then master makes the room called name and other joins it;
  // returns once both are in the room.
  static void meet(BlockingClient& master, BlockingClient& other, const std::string& name);

 private:
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace bench
