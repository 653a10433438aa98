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
// to a new WebSocket session.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // A session on socket; site (may be null) is the folder served at /.
  HttpSession(boost::asio::ip::tcp::socket socket, SharedState& state, const StaticSite* site = nullptr);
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

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::shared_ptr<Response> response_;
  SharedState& state_;
  const StaticSite* site_;
};

}  // namespace server
