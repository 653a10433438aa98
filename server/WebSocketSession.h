#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>

#include "server/Peer.h"
#include "server/SharedState.h"

namespace server {

// One client's WebSocket: owns the socket, keeps one read pending, and writes from a bounded
// queue of shared, immutable messages, one write in flight. Pings a silent client and drops it
// after the idle timeout; a client that reads too slowly for its queue is cut off.
class WebSocketSession : public Peer, public std::enable_shared_from_this<WebSocketSession> {
 public:
  // A session on socket, which asked for the upgrade.
  WebSocketSession(boost::asio::ip::tcp::socket socket, SharedState& state);
  ~WebSocketSession() override;
  // Accepts the upgrade request and starts reading.
  void run(boost::beast::http::request<boost::beast::http::string_body> request);

  void deliver(const std::shared_ptr<const std::string>& text, bool relay) override;
  void close(int code, const std::string& reason) override;

 private:
  struct Queued {
    std::shared_ptr<const std::string> text;
    bool relay;
    double queuedAt;
  };

  void onAccept(const boost::system::error_code& ec);
  void read();
  void onRead(const boost::system::error_code& ec);
  void write();
  void onWrite(const boost::system::error_code& ec);
  void sendClose();
  // Cuts off a client whose queue is full.
  void cutOff();
  // The connection has ended with ec: tells the room logic, unless it already forgot it.
  void finish(const boost::system::error_code& ec, const char* what);

  // On the plain socket: the WebSocket keeps its own timers (handshake, idle pings), and a
  // timed stream below it would only add its own layer to every read and write.
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  boost::beast::flat_buffer buffer_;
  std::deque<Queued> queue_;
  size_t queuedBytes_ = 0;
  SharedState& state_;
  uint64_t id_ = 0;
  bool forgotten_ = false;  // the room logic no longer knows this connection
  bool closeWanted_ = false;
  bool closing_ = false;
  boost::beast::websocket::close_reason closeReason_;
};

}  // namespace server
