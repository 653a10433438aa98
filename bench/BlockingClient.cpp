/*
 * Wraps Beast's synchronous calls, so each method returns when its transfer is done and a failure
 * surfaces as an exception.
 */
#include "BlockingClient.h"

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

#include "Messages.h"

namespace bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

BlockingClient::BlockingClient(asio::io_context& ioc, unsigned short port) : ws_(ioc) {
  ws_.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  ws_.next_layer().set_option(tcp::no_delay(true));
  ws_.handshake("127.0.0.1", "/");
  ws_.text(true);
}

void BlockingClient::send(const std::string& text) {
  ws_.write(asio::buffer(text));
}

std::string BlockingClient::read() {
  // A Beast read appends to the buffer, so without this the previous message would be returned
  // again in front of the new one.
  buffer_.clear();
  ws_.read(buffer_);
  return beast::buffers_to_string(buffer_.data());
}

void BlockingClient::readUntil(const std::string& needle) {
  // Messages without needle are dropped. A closed connection ends the loop through the exception
  // from read.
  while (read().find(needle) == std::string::npos) {
  }
}

void BlockingClient::close() {
  ws_.close(beast::websocket::close_code::normal);
}

void BlockingClient::meet(BlockingClient& master, BlockingClient& other, const std::string& name) {
  master.send(Messages::hello());
  other.send(Messages::hello());
  master.send(Messages::create(name));
  // The room must exist before the other client asks to join it.
  master.readUntil("\"joined\"");
  other.send(Messages::join(name));
  other.readUntil("\"joined\"");
}

}  // namespace bench
