/*
 * Serves one client connection as a loop: read a request, answer it, read the next, until an
 * error, a refusal or a response that needs the connection closed ends it. A request must pass the
 * header, rate and target limits before it is either upgraded, which hands the socket to a
 * WebSocketSession, or answered from health, metrics or the static site. Each pending callback
 * holds a shared pointer to the session, which keeps it alive between steps.
 */
#include "server/HttpSession.h"

#include <algorithm>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <chrono>

#include "server/WebSocketSession.h"

namespace server {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// True when the path of target spells a slash or a backslash as an escape, which no file name needs.
bool encodedSlash(std::string_view target) {
  // Only the path is searched: "/a?x=%2F" passes, while "/a%2Fb" is caught, as is "%2f", because
  // the second digit is lowered first.
  target = target.substr(0, target.find_first_of("?#"));
  for (size_t i = 0; i + 2 < target.size(); ++i) {
    if (target[i] != '%') continue;
    char hi = target[i + 1], lo = static_cast<char>(std::tolower(static_cast<unsigned char>(target[i + 2])));
    if ((hi == '2' && lo == 'f') || (hi == '5' && lo == 'c')) return true;
  }
  return false;
}

}  // namespace

HttpSession::HttpSession(boost::asio::ip::tcp::socket socket, SharedState& state, const StaticSite* site,
                         std::shared_ptr<const std::string> hold)
    : stream_(std::move(socket)), state_(state), site_(site), hold_(std::move(hold)) {
  // Matched by sessionEnded in the destructor, so the two calls stay paired whichever way the
  // session ends.
  state_.sessionStarted();
  beast::error_code ec;
  // The error_code form does not throw if the client has already gone; peer_ is then left unset.
  auto peer = stream_.socket().remote_endpoint(ec);
  if (!ec) peer_ = peer.address().to_string();
}

HttpSession::~HttpSession() {
  state_.sessionEnded();
}

void HttpSession::run() {
  read();
}

void HttpSession::read() {
  // A Beast parser handles a single message, so every request gets a new one. buffer_ is kept, as
  // it may already hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(static_cast<uint32_t>(state_.limits().maxHeaderBytes));
  parser_->body_limit(8192);
  // A request (or the upgrade) must arrive as promptly as a hello.
  stream_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(state_.limits().helloTimeout)));
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](const beast::error_code& ec, size_t) { self->onRead(ec); });
}

void HttpSession::onRead(const beast::error_code& ec) {
  // The client closed between requests, which is a normal end and so is not passed to fail.
  if (ec == http::error::end_of_stream) {
    beast::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    return;
  }
  const ServerLimits& limits = state_.limits();
  if (ec == http::error::header_limit) {
    // Tell a target that is too long from a header that is: the request line is parsed first, so
    // a header that runs out of room before it has a target has a request line past the limit.
    const size_t target = parser_->get().target().size();
    state_.metrics().error("httpHeaderTooBig");
    if (target == 0 || target > limits.maxTargetBytes)
      return refuse(http::status::uri_too_long, "the request target is too long\n");
    return refuse(http::status::request_header_fields_too_large, "the request header is too large\n");
  }
  if (ec) return state_.fail(ec, "http read");
  const auto& request = parser_->get();
  std::string_view forwarded;
  // With no header configured, forwarded stays empty; clientAddress settles from it and the peer
  // which address the rate is charged to.
  if (!limits.clientAddressHeader.empty()) forwarded = request[limits.clientAddressHeader];
  std::string client = state_.clientAddress(peer_, forwarded);
  if (!state_.httpAllowed(client)) {
    state_.metrics().error("httpRate");
    return refuse(http::status::too_many_requests, "too many requests; try again shortly\n",
                  request.version());
  }
  // The header limit covers the whole header, so an overlong target can still fit within it and
  // needs this check of its own.
  if (request.target().size() > limits.maxTargetBytes) {
    state_.metrics().error("httpHeaderTooBig");
    return refuse(http::status::uri_too_long, "the request target is too long\n", request.version());
  }
  if (beast::websocket::is_upgrade(request)) {
    if (!wellFormedKey(request[http::field::sec_websocket_key])) {
      state_.metrics().error("badUpgrade");
      return refuse(http::status::bad_request, "a WebSocket key is 16 bytes in base64\n", request.version());
    }
    auto origin = request[http::field::origin];
    const auto& allowed = limits.allowedOrigins;
    // An empty list admits every origin, and a request that carries no Origin header passes as
    // well.
    if (!allowed.empty() && !origin.empty() &&
        std::find(allowed.begin(), allowed.end(), origin) == allowed.end()) {
      state_.metrics().error("badOrigin");
      state_.log().write(Logger::Level::Info, state_.now(),
                         "upgrade refused: origin " + std::string(origin.substr(0, 100)) + " is not allowed");
      return refuse(http::status::forbidden, "this origin may not connect\n", request.version());
    }
    // Drops the read deadline before the socket leaves this stream. After the release calls the
    // session has neither socket nor request, so nothing may touch them and no further read is
    // started.
    stream_.expires_never();
    std::make_shared<WebSocketSession>(stream_.release_socket(), state_, client, hold_)
        ->run(parser_->release());
    return;
  }
  response_ = std::make_shared<Response>(answer(parser_->release()));
  send(response_->need_eof());
}

void HttpSession::send(bool close) {
  // The write refers to *response_ until it completes, which is why the response is a member and
  // not a local of the caller.
  http::async_write(
      stream_, *response_,
      [self = shared_from_this(), close](const beast::error_code& ec, size_t) { self->onWrite(ec, close); });
}

// Closes after replying, because a refusal can come while part of the request is still unread, as
// with an oversized header, and the next read would start in the middle of it.
void HttpSession::refuse(http::status status, const std::string& text, unsigned version) {
  response_ = std::make_shared<Response>(status, version);
  response_->set(http::field::server, "ludo-server");
  response_->set(http::field::content_type, "text/plain");
  if (status == http::status::too_many_requests) response_->set(http::field::retry_after, "1");
  response_->keep_alive(false);
  response_->body() = text;
  response_->prepare_payload();
  send(true);
}

bool HttpSession::wellFormedKey(std::string_view key) {
  // 16 bytes make 21 full characters, one that carries the last two bits (its other four are zero)
  // and "==".
  static constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // The length test comes first, so the indexes up to 21 below are in range: 21 + 1 + 2 = 24.
  if (key.size() != 24 || key.substr(22) != "==") return false;
  for (size_t i = 0; i < 21; ++i)
    if (alphabet.find(key[i]) == std::string_view::npos) return false;
  // Characters whose low four bits are zero have the values 0, 16, 32 and 48, which are A, Q, g
  // and w.
  return std::string_view("AQgw").find(key[21]) != std::string_view::npos;
}

// The method is tested first, so a POST to "/health" gets 405. The two fixed targets match
// exactly: "/health?x" falls through to the site.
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
  } else if (encodedSlash(target)) {
    response.result(http::status::bad_request);
    response.body() = "bad path\n";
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
    // Returns before prepare_payload, which would set a Content-Length from the body held here.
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
    // The length must be taken before the body is cleared, or a HEAD would announce 0 instead of
    // the size a GET sends.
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
    // Shuts only the sending side: the client sees the end of the stream after the full response.
    beast::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    return;
  }
  // The response can go only now that its write has finished; reading again serves the next
  // request on the same connection.
  response_.reset();
  read();
}

}  // namespace server
