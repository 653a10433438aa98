#include "net/WebSocketTransport.h"

// Asio of Boost 1.74 under g++ 12 in C++20 needs <utility> before it.
// clang-format off
#include <utility>
// clang-format on

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <string>
#include <vector>

namespace net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// One connection: resolve, connect, upgrade, then one read always pending and a queue of writes
// with at most one in flight (Beast allows no more). Its pending operations keep it alive; its
// link only points at it, and cutting it silences the listener at once.
class Socket : public std::enable_shared_from_this<Socket> {
 public:
  // A connection to address; of the hosts a name resolves to, the first tried is the one at
  // turn (modulo their count), so that attempts after a failure go round all of them.
  Socket(asio::io_context& io, ServerAddress address, LinkListener& listener, size_t turn)
      : resolver_(io), ws_(io), address_(std::move(address)), listener_(&listener), turn_(turn) {}

  void start() {
    if (address_.secure()) {
      // Said from the poll like every other end, never from inside open.
      asio::post(resolver_.get_executor(), [self = shared_from_this()] {
        self->end(0, "this client speaks no TLS: reach the server as ws://HOST:PORT");
      });
      return;
    }
    resolver_.async_resolve(
        address_.host(), address_.port(),
        [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type found) {
          self->onResolve(ec, std::move(found));
        });
  }

  void send(std::string text) {
    queue_.push_back({Kind::Text, std::move(text), 0});
    flush();
  }
  void ping() {
    queue_.push_back({Kind::Ping, {}, 0});
    flush();
  }
  void close(int code) {
    queue_.push_back({Kind::Close, {}, code});
    flush();
  }

  // Ends the connection without a word and without telling the listener.
  void cut() {
    listener_ = nullptr;
    shut();
  }

 private:
  enum class Kind { Text, Ping, Close };
  struct Outgoing {
    Kind kind;
    std::string text;
    int code;
  };

  void onResolve(beast::error_code ec, tcp::resolver::results_type found) {
    if (ec) return end(0, "cannot find " + address_.host() + ": " + ec.message());
    std::vector<tcp::endpoint> hosts;
    for (const auto& entry : found) hosts.push_back(entry.endpoint());
    if (hosts.empty()) return end(0, "cannot find " + address_.host() + ": no address");
    std::rotate(hosts.begin(), hosts.begin() + static_cast<std::ptrdiff_t>(turn_ % hosts.size()),
                hosts.end());
    hosts_ = std::move(hosts);
    beast::get_lowest_layer(ws_).async_connect(
        hosts_,
        [self = shared_from_this()](beast::error_code e, const tcp::endpoint&) { self->onConnect(e); });
  }

  void onConnect(beast::error_code ec) {
    if (ec == asio::error::connection_refused) {
      std::string why = "nobody listens at " + address_.hostHeader() + ": " + ec.message();
      if (ended_) return;
      shut();
      if (LinkListener* listener = listener_) {
        listener_ = nullptr;
        listener->onRefused(why);
      }
      return;
    }
    if (ec) return end(0, "cannot reach " + address_.hostHeader() + ": " + ec.message());
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
    ws_.read_message_max(WebSocketTransport::kMaxIncoming);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& req) { req.set(beast::http::field::user_agent, "ludo"); }));
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind != websocket::frame_type::close && listener_) listener_->onHeartbeat();
    });
    ws_.async_handshake(address_.hostHeader(), address_.path(),
                        [self = shared_from_this()](beast::error_code e) { self->onHandshake(e); });
  }

  void onHandshake(beast::error_code ec) {
    if (ec) return end(0, "the server refused the WebSocket upgrade: " + ec.message());
    open_ = true;
    ws_.text(true);
    if (listener_) listener_->onOpen();
    if (ended_) return;
    read();
    flush();
  }

  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    if (ec == websocket::error::closed) {
      const auto& reason = ws_.reason();
      return end(static_cast<int>(reason.code), std::string(reason.reason.data(), reason.reason.size()));
    }
    if (ec) return end(0, "the connection broke: " + ec.message());
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    if (listener_) listener_->onText(std::move(text));
    if (!ended_) read();
  }

  void flush() {
    if (!open_ || ended_ || writing_ || queue_.empty()) return;
    writing_ = true;
    auto done = [self = shared_from_this()](beast::error_code ec, size_t = 0) { self->onWrite(ec); };
    Outgoing& next = queue_.front();
    switch (next.kind) {
      case Kind::Text:
        ws_.async_write(asio::buffer(next.text), done);
        break;
      case Kind::Ping:
        ws_.async_ping({}, [done](beast::error_code ec) { done(ec); });
        break;
      case Kind::Close:
        ws_.async_close(websocket::close_reason(static_cast<uint16_t>(next.code)),
                        [done](beast::error_code ec) { done(ec); });
        break;
    }
  }

  void onWrite(beast::error_code ec) {
    writing_ = false;
    if (ec) return end(0, "the connection broke: " + ec.message());
    bool closing = queue_.front().kind == Kind::Close;
    queue_.pop_front();
    if (closing) return;  // the pending read ends with the server's answer to the close
    flush();
  }

  // The one way a connection ends: the socket is closed and the listener told once.
  void end(int code, const std::string& why) {
    if (ended_) return;
    shut();
    if (LinkListener* listener = listener_) {
      listener_ = nullptr;
      listener->onClosed(code, why);
    }
  }

  void shut() {
    ended_ = true;
    resolver_.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  tcp::resolver resolver_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  ServerAddress address_;
  LinkListener* listener_;
  size_t turn_;
  std::vector<tcp::endpoint> hosts_;
  std::deque<Outgoing> queue_;
  bool open_ = false;
  bool writing_ = false;
  bool ended_ = false;
};

// The link the owner holds: a handle on its socket that cuts it when dropped.
class SocketLink : public Link {
 public:
  explicit SocketLink(std::shared_ptr<Socket> socket) : socket_(std::move(socket)) {}
  ~SocketLink() override { socket_->cut(); }
  void send(std::string text) override { socket_->send(std::move(text)); }
  void ping() override { socket_->ping(); }
  void close(int code) override { socket_->close(code); }

 private:
  std::shared_ptr<Socket> socket_;
};

}  // namespace

struct WebSocketTransport::Io {
  asio::io_context context{1};
  size_t opened = 0;  // connections opened so far: the turn of the next one
};

WebSocketTransport::WebSocketTransport() : io_(std::make_unique<Io>()) {}

WebSocketTransport::~WebSocketTransport() = default;

std::unique_ptr<Link> WebSocketTransport::open(const ServerAddress& address, LinkListener& listener) {
  auto socket = std::make_shared<Socket>(io_->context, address, listener, io_->opened++);
  socket->start();
  return std::make_unique<SocketLink>(std::move(socket));
}

void WebSocketTransport::poll() {
  if (io_->context.stopped()) io_->context.restart();
  io_->context.poll();
}

}  // namespace net
