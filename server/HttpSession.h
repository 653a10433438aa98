#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <optional>

#include "server/SharedState.h"
#include "server/StaticSite.h"

namespace server {

// One TCP connection before (or instead of) a WebSocket: answers GET /health and GET /metrics,
// serves the browser game's files when the server has a site, and hands a WebSocket upgrade request
// to a new WebSocket session. Every request is counted against its client address's rate (429);
// a header or target over its limit is answered (431, 414) and the connection closed; an upgrade
// needs a well-formed key and, when origins are listed, one of them.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // A session on socket; site (may be null) is the folder served at /; hold is the socket's place
  // under its address (may be null), kept for the life of the connection.
  HttpSession(boost::asio::ip::tcp::socket socket, SharedState& state, const StaticSite* site = nullptr,
              std::shared_ptr<const std::string> hold = nullptr);
  ~HttpSession();
  // Starts reading requests.
  void run();

 private:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;

  void read();
  void onRead(const boost::system::error_code& ec);
  // The answer to a plain HTTP request.
  Response answer(const Request& request);
  void onWrite(const boost::system::error_code& ec, bool close);
  // Answers with status and text, then closes the connection.
  void refuse(boost::beast::http::status status, const std::string& text, unsigned version = 11);
  // Writes response_, closing after it when close.
  void send(bool close);
  // True when a WebSocket upgrade's key is 16 bytes in base64, as a WebSocket client sends it.
  static bool wellFormedKey(std::string_view key);

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::shared_ptr<Response> response_;
  SharedState& state_;
  const StaticSite* site_;
  std::shared_ptr<const std::string> hold_;
  std::string peer_;  // the socket's peer address
};

}  // namespace server
