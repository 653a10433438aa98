/*
 * Runs one WebSocket connection as a chain of asynchronous steps: run() accepts, each onRead()
 * passes a message to the room logic and reads again, and deliver() fills a queue that write() and
 * onWrite() empty one message at a time. Each pending operation's handler holds a shared pointer
 * to the session, which keeps it alive until the last one completes. A connection ends through
 * close(), cutOff() or finish(), and forgotten_ keeps the room logic from being told twice.
 * Nothing here is locked, so calls and handlers must not overlap.
 */
#include "server/WebSocketSession.h"

#include <chrono>

#include "net/Protocol.h"

namespace server {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using net::Protocol;

namespace {

std::chrono::steady_clock::duration seconds(double s) {
  // The cast keeps fractions: 2.5 becomes two and a half seconds in the clock's own ticks.
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

WebSocketSession::WebSocketSession(boost::asio::ip::tcp::socket socket, SharedState& state,
                                   std::string address, std::shared_ptr<const std::string> hold)
    : ws_(std::move(socket), state.limits().frameRate(), state.limits().frameBudget()),
      state_(state),
      address_(std::move(address)),
      hold_(std::move(hold)) {
  // Paired with sessionEnded() in the destructor, so a session counts even if its handshake fails.
  state_.sessionStarted();
}

WebSocketSession::~WebSocketSession() {
  // Every end of the connection tells the room logic first; this is the last guard.
  if (!forgotten_ && id_) state_.rooms().end(id_, RoomManager::Ending::Dropped, state_.now());
  state_.sessionEnded();
}

// The session must already be owned by a shared_ptr, as shared_from_this() is used below. The
// options are set before the accept because the handshake timeout and the response decorator act
// during it.
void WebSocketSession::run(beast::http::request<beast::http::string_body> request) {
  const ServerLimits& limits = state_.limits();
  websocket::stream_base::timeout timeout;
  timeout.handshake_timeout = seconds(limits.helloTimeout);
  timeout.idle_timeout = seconds(limits.idleTimeout);
  timeout.keep_alive_pings = true;
  ws_.set_option(timeout);
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(beast::http::field::server, "ludo-server"); }));
  // A longer message fails the read with message_too_big, which finish() treats as abuse.
  ws_.read_message_max(limits.hardMessageBytes);
  // What the system holds unsent stays small, so that the messages a slow reader may miss when it
  // is cut off are bounded, and kept for its resume.
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).set_option(
      boost::asio::socket_base::send_buffer_size(ServerLimits::kSocketSendBuffer), ignored);
  ws_.text(true);
  ws_.async_accept(request, [self = shared_from_this()](const beast::error_code& ec) { self->onAccept(ec); });
}

void WebSocketSession::onAccept(const beast::error_code& ec) {
  if (ec) {
    forgotten_ = true;
    return state_.fail(ec, "websocket accept");
  }
  id_ = state_.rooms().open(*this, state_.now(), address_);
  // An id of 0 means the room logic holds no such connection. Reading goes on, but onRead() then
  // discards what arrives.
  if (id_ == 0) forgotten_ = true;
  read();
}

void WebSocketSession::read() {
  ws_.async_read(buffer_,
                 [self = shared_from_this()](const beast::error_code& ec, size_t) { self->onRead(ec); });
}

void WebSocketSession::onRead(const beast::error_code& ec) {
  if (ec) return finish(ec, "websocket read");
  auto data = buffer_.data();
  std::string_view text(static_cast<const char*>(data.data()), data.size());
  // text points into buffer_, so it must be handled before the consume below. The call may itself
  // close this session, which is why forgotten_ is looked at anew for each message.
  if (!forgotten_) state_.rooms().receive(id_, text, state_.now());
  buffer_.consume(buffer_.size());
  read();
}

void WebSocketSession::deliver(const std::shared_ptr<const std::string>& text, bool relay) {
  if (closeWanted_ || closing_) return;
  const ServerLimits& limits = state_.limits();
  // Behind a resume's replay, what comes meanwhile waits its turn: the reader is judged slow only by
  // what piles up beyond everything the replay could hold.
  const size_t most = limits.maxQueuedMessages + (replayQueued_ ? limits.keptMessages() : 0);
  // With a limit of 100 messages and 50 kept ones, 150 may wait while a replay is queued, and 100
  // again once it has gone out. The byte limit is not widened.
  if (queuedCounted_ >= most || queuedBytes_ + text->size() > limits.maxQueuedBytes) {
    // Set at once, so that further messages are dropped and the cut-off is posted only once.
    closing_ = true;
    // Posted rather than called, so that the room logic's end() runs after the present delivery
    // has returned.
    boost::asio::post(ws_.get_executor(), [self = shared_from_this()] { self->cutOff(); });
    return;
  }
  enqueue(text, relay, false);
}

void WebSocketSession::deliverReplay(const std::shared_ptr<const std::string>& text, bool relay) {
  // What a resume sends again goes out at the pace the client reads it: a slow reader cut off
  // once is not cut off again by the replay of what he missed.
  if (closeWanted_ || closing_) return;
  enqueue(text, relay, true);
}

void WebSocketSession::enqueue(const std::shared_ptr<const std::string>& text, bool relay, bool replayed) {
  queue_.push_back({text, relay, state_.now(), replayed});
  if (replayed) ++replayQueued_;
  if (!replayed) {
    queuedBytes_ += text->size();
    ++queuedCounted_;
  }
  // The message being written stays at the front until onWrite() removes it, so a size of 1 means
  // nothing was in flight. Starting a write in any other case would overlap two writes, which the
  // stream does not allow.
  if (queue_.size() == 1) write();
}

void WebSocketSession::close(int code, const std::string& reason) {
  // Set before the early return: if a cut-off is already posted, it then closes the socket without
  // reporting the end again.
  forgotten_ = true;
  if (closeWanted_ || closing_) return;
  closeWanted_ = true;
  closeReason_.code = static_cast<uint16_t>(code);
  // A close frame holds at most 125 bytes, two of them for the code, so the reason has to stay
  // short.
  closeReason_.reason = reason.substr(0, 120);
  // Otherwise onWrite() sends the close after the last queued message.
  if (queue_.empty()) sendClose();
}

void WebSocketSession::write() {
  // The queue entry owns the text and must stay in place until the write completes; adding to the
  // back of a deque does not move it.
  ws_.async_write(boost::asio::buffer(*queue_.front().text),
                  [self = shared_from_this()](const beast::error_code& ec, size_t) { self->onWrite(ec); });
}

void WebSocketSession::onWrite(const beast::error_code& ec) {
  if (ec) return finish(ec, "websocket write");
  const Queued& done = queue_.front();
  // Replayed messages are left out, since they were first sent earlier and their wait says nothing
  // about the relay.
  if (done.relay && !done.replayed) state_.metrics().relayLatency(state_.now() - done.queuedAt);
  if (done.replayed) --replayQueued_;
  if (!done.replayed) {
    // Undoes exactly what enqueue() counted; done is a reference into the queue and is not valid
    // after the pop below.
    queuedBytes_ -= done.text->size();
    --queuedCounted_;
  }
  queue_.pop_front();
  if (!queue_.empty()) return write();
  if (closeWanted_ && !closing_) sendClose();
}

void WebSocketSession::sendClose() {
  closing_ = true;
  // Comes before the close, as async_close goes on reading what the peer sends until its close
  // frame arrives.
  ws_.next_layer().stopCounting();
  ws_.async_close(closeReason_, [self = shared_from_this()](const beast::error_code& ec) {
    if (ec) self->state_.fail(ec, "websocket close");
  });
}

void WebSocketSession::cutOff() {
  state_.metrics().error(Protocol::kSlowReader);
  state_.log().write(Logger::Level::Warn, state_.now(),
                     "connection " + std::to_string(id_) + ": " + std::to_string(queue_.size()) +
                         " messages unread, cut off as a slow reader");
  if (!forgotten_) {
    forgotten_ = true;
    state_.rooms().end(id_, RoomManager::Ending::Dropped, state_.now());
  }
  beast::error_code ignored;
  // Closing the socket makes the pending read and write fail. Their handlers reach finish(), where
  // forgotten_ stops a second report.
  beast::get_lowest_layer(ws_).close(ignored);
}

void WebSocketSession::finish(const beast::error_code& ec, const char* what) {
  // Checked before ec is interpreted, so that a flood is reported as abuse whatever error the read
  // or write ended with.
  if (ws_.next_layer().flooded()) {
    // Frames past the budget (empty fragments and pings count too): cut off as an abuser, with no
    // close frame, which would only invite more of them.
    state_.metrics().error("frameFlood");
    state_.log().write(Logger::Level::Warn, state_.now(),
                       "connection " + std::to_string(id_) + ": " +
                           std::to_string(ws_.next_layer().frames()) + " frames, more than its budget of " +
                           std::to_string(static_cast<int>(state_.limits().frameRate())) +
                           " a second; cut off");
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).close(ignored);
    // Tested only after the socket is closed, so a flooding client loses its connection even when
    // the room logic has already let it go.
    if (forgotten_) return;
    forgotten_ = true;
    state_.rooms().end(id_, RoomManager::Ending::Abused, state_.now());
    return;
  }
  state_.fail(ec, what);
  if (forgotten_) return;
  forgotten_ = true;
  RoomManager::Ending how = RoomManager::Ending::Dropped;
  // The peer closed by itself, so its close code decides how the room logic sees the end.
  if (ec == websocket::error::closed) how = RoomManager::closedWith(ws_.reason().code);
  if (ec == websocket::error::message_too_big) {
    how = RoomManager::Ending::Abused;
    state_.metrics().error(Protocol::kTooBig);
    state_.metrics().closed(Protocol::kCloseTooBig);
    state_.log().write(Logger::Level::Warn, state_.now(),
                       "connection " + std::to_string(id_) + ": a frame over " +
                           std::to_string(state_.limits().hardMessageBytes) + " bytes, closed with 1009");
  }
  state_.rooms().end(id_, how, state_.now());
}

}  // namespace server
