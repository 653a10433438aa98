#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>

#include "server/FrameCountingStream.h"
#include "server/Peer.h"
#include "server/SharedState.h"

namespace server {

// One client's WebSocket: owns the socket, keeps one read pending, and writes from a bounded
// queue of shared, immutable messages, one write in flight. Pings a silent client and drops it
// after the idle timeout; a client that reads too slowly for its queue is cut off, and one that sends
// more frames of any kind than its budget allows is cut off too.
class WebSocketSession : public Peer, public std::enable_shared_from_this<WebSocketSession> {
 public:
  // A session on socket, which asked for the upgrade, of the client counted under address (empty: not
  // counted by address), holding hold (its socket's place under that address) for its life.
  WebSocketSession(boost::asio::ip::tcp::socket socket, SharedState& state, std::string address = "",
                   std::shared_ptr<const std::string> hold = nullptr);
  ~WebSocketSession() override;
  // Accepts the upgrade request and starts reading.
  void run(boost::beast::http::request<boost::beast::http::string_body> request);

  void deliver(const std::shared_ptr<const std::string>& text, bool relay) override;
  void deliverReplay(const std::shared_ptr<const std::string>& text, bool relay) override;
  void close(int code, const std::string& reason) override;

 private:
  struct Queued {
    std::shared_ptr<const std::string> text;
    bool relay;
    double queuedAt;
    bool replayed;  // sent again by a resume: not counted as unread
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

  // Queues text (replayed or not) and starts writing when nothing is in flight.
  void enqueue(const std::shared_ptr<const std::string>& text, bool relay, bool replayed);

  boost::beast::websocket::stream<FrameCountingStream> ws_;
  boost::beast::flat_buffer buffer_;
  std::deque<Queued> queue_;
  size_t queuedBytes_ = 0;    // of the messages counted as unread
  size_t queuedCounted_ = 0;  // the messages counted as unread
  size_t replayQueued_ = 0;   // the messages of a resume's replay still queued
  SharedState& state_;
  std::string address_;
  std::shared_ptr<const std::string> hold_;
  uint64_t id_ = 0;
  bool forgotten_ = false;  // the room logic no longer knows this connection
  bool closeWanted_ = false;
  bool closing_ = false;
  boost::beast::websocket::close_reason closeReason_;
};

}  // namespace server
