#include "server/HttpSession.h"

#include <boost/beast/websocket.hpp>
#include <chrono>

#include "server/WebSocketSession.h"

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;

HttpSession::HttpSession(boost::asio::ip::tcp::socket socket, SharedState& state)
    : stream_(std::move(socket)), state_(state) {
  state_.sessionStarted();
}

HttpSession::~HttpSession() {
  state_.sessionEnded();
}

void HttpSession::run() {
  read();
}

void HttpSession::read() {
  parser_.emplace();
  parser_->header_limit(8192);
  parser_->body_limit(8192);
  // A request (or the upgrade) must arrive as promptly as a hello.
  stream_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(state_.limits().helloTimeout)));
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](const beast::error_code& ec, size_t) { self->onRead(ec); });
}

void HttpSession::onRead(const beast::error_code& ec) {
  if (ec == http::error::end_of_stream) {
    beast::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    return;
  }
  if (ec) return state_.fail(ec, "http read");
  if (beast::websocket::is_upgrade(parser_->get())) {
    stream_.expires_never();
    std::make_shared<WebSocketSession>(stream_.release_socket(), state_)->run(parser_->release());
    return;
  }
  Request request = parser_->release();
  response_ = std::make_shared<Response>(answer(request));
  bool close = response_->need_eof();
  http::async_write(
      stream_, *response_,
      [self = shared_from_this(), close](const beast::error_code& ec, size_t) { self->onWrite(ec, close); });
}

HttpSession::Response HttpSession::answer(const Request& request) {
  Response response;
  response.version(request.version());
  response.keep_alive(request.keep_alive());
  response.set(http::field::server, "ludo-server");
  response.set(http::field::content_type, "text/plain");
  auto target = request.target();
  if (request.method() != http::verb::get) {
    response.result(http::status::method_not_allowed);
    response.body() = "only GET\n";
  } else if (target == "/health") {
    response.result(http::status::ok);
    response.body() = "ok\n";
  } else if (target == "/metrics") {
    response.result(http::status::ok);
    response.set(http::field::content_type, "text/plain; version=0.0.4");
    response.body() = state_.metricsPage();
  } else {
    response.result(http::status::not_found);
    response.body() = "not found\n";
  }
  response.prepare_payload();
  return response;
}

void HttpSession::onWrite(const beast::error_code& ec, bool close) {
  if (ec) return state_.fail(ec, "http write");
  if (close) {
    beast::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    return;
  }
  response_.reset();
  read();
}

}  // namespace server
