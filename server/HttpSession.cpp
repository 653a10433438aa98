#include "server/HttpSession.h"

#include <boost/beast/websocket.hpp>
#include <chrono>

#include "server/WebSocketSession.h"

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;

HttpSession::HttpSession(boost::asio::ip::tcp::socket socket, SharedState& state, const StaticSite* site)
    : stream_(std::move(socket)), state_(state), site_(site) {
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
  const bool head = request.method() == http::verb::head;
  if (request.method() != http::verb::get && !head) {
    response.result(http::status::method_not_allowed);
    response.set(http::field::allow, "GET, HEAD");
    response.body() = "only GET and HEAD\n";
  } else if (target == "/health") {
    auto [status, text] = state_.health();
    response.result(static_cast<http::status>(status));
    response.body() = std::move(text);
  } else if (target == "/metrics") {
    response.result(http::status::ok);
    response.set(http::field::content_type, "text/plain; version=0.0.4");
    response.body() = state_.metricsPage();
  } else if (site_) {
    StaticSite::Reply reply =
        site_->get(target, request[http::field::if_none_match], request[http::field::accept_encoding], head);
    response.result(static_cast<http::status>(reply.status));
    response.set(http::field::content_type, reply.type);
    response.set("X-Content-Type-Options", "nosniff");
    if (!reply.etag.empty()) {
      response.set(http::field::etag, reply.etag);
      response.set(http::field::cache_control, reply.cacheControl);
    }
    if (!reply.encoding.empty()) response.set(http::field::content_encoding, reply.encoding);
    if (reply.vary) response.set(http::field::vary, "Accept-Encoding");
    response.body() = std::move(reply.body);
    if (reply.status == 304) return response;
    if (head && reply.status == 200) {
      // The length of what a GET would send, and nothing after the header.
      response.content_length(reply.size);
      return response;
    }
  } else {
    response.result(http::status::not_found);
    response.body() = "not found\n";
  }
  if (head) {
    response.content_length(response.body().size());
    response.body().clear();
    return response;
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
