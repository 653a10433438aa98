/*
 * Drives a WebSocket connection from the test's own thread: connecting and upgrading block, and
 * after that the I/O handlers run only inside runUntil, which the sending, waiting and closing
 * calls enter with a condition and a time limit. One read is kept pending and queues each whole
 * message in the inbox, so messages also gather while a send is being waited for. The first failed
 * read sets ended; nothing more is queued then, but what is already there can still be taken.
 */
#include "TestClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <stdexcept>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct TestClient::Impl {
  asio::io_context ioc;
  websocket::stream<beast::tcp_stream> ws{ioc};
  beast::flat_buffer buffer;
  std::deque<std::string> inbox;
  bool ended = false;
  int closeCode = 0;

  // Runs the client's I/O until done() holds or timeout seconds pass; true when done() holds.
  template <class Done>
  bool runUntil(Done done, double timeout) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                           std::chrono::duration<double>(timeout));
    while (!done()) {
      auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return false;
      // An io_context that ran out of work stays stopped, and its run calls return at once until
      // it is restarted.
      if (ioc.stopped()) ioc.restart();
      ioc.run_one_for(deadline - now);
    }
    return true;
  }

  void read() {
    ws.async_read(buffer, [this](const beast::error_code& ec, size_t) {
      if (ec) {
        ended = true;
        if (ec == websocket::error::closed) closeCode = ws.reason().code;
        return;
      }
      inbox.push_back(beast::buffers_to_string(buffer.data()));
      // async_read appends to the buffer, so without this the next message would begin with this
      // one's text.
      buffer.consume(buffer.size());
      read();
    });
  }
};

TestClient::TestClient(unsigned short port, int receiveBuffer, const std::string& source)
    : impl_(std::make_unique<Impl>()) {
  tcp::socket& socket = beast::get_lowest_layer(impl_->ws).socket();
  // Opened by hand because bind and the buffer size need an open socket; the size is set before
  // connecting since TCP settles its window scale in the handshake.
  socket.open(tcp::v4());
  if (!source.empty()) socket.bind(tcp::endpoint(asio::ip::make_address(source), 0));
  if (receiveBuffer > 0) socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer));
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  impl_->ws.handshake("127.0.0.1:" + std::to_string(port), "/");
  impl_->ws.text(true);
  impl_->read();
}

TestClient::~TestClient() = default;

bool TestClient::send(const Json& msg) {
  return sendText(msg.dump());
}

bool TestClient::sendText(const std::string& text) {
  if (impl_->ended) return false;
  bool done = false;
  beast::error_code result;
  auto copy = std::make_shared<std::string>(text);
  // The handler holds copy, which keeps the bytes alive until the write is over.
  impl_->ws.async_write(asio::buffer(*copy), [&done, &result, copy](const beast::error_code& ec, size_t) {
    done = true;
    result = ec;
  });
  if (!impl_->runUntil([&] { return done; }, 5)) throw std::runtime_error("a write did not finish in 5 s");
  return !result;
}

TestClient::Json TestClient::hello(const std::string& appVersion, int version) {
  send({{"t", "hello"}, {"v", version}, {"app", "ludo"}, {"appVersion", appVersion}});
  return waitFor("welcome");
}

// Messages queued before the connection ended are still handed out, one per call; a dead
// connection gives none once the inbox is empty.
std::optional<TestClient::Json> TestClient::next(double timeout) {
  if (!impl_->runUntil([&] { return !impl_->inbox.empty() || impl_->ended; }, timeout) ||
      impl_->inbox.empty())
    return std::nullopt;
  std::string text = std::move(impl_->inbox.front());
  impl_->inbox.pop_front();
  return Json::parse(text);
}

TestClient::Json TestClient::waitFor(const std::string& type, double timeout) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  while (true) {
    // Skipped messages are dropped and use up the same time: with 2 s given and one skipped after
    // 0.5 s, the next wait gets 1.5 s.
    double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return Json();
    auto msg = next(left);
    if (!msg) return Json();
    if ((*msg)["t"] == type) return *msg;
  }
}

std::vector<TestClient::Json> TestClient::drain(double quiet) {
  // The quiet time starts anew with each message, so a steady sender can hold this far longer than
  // quiet.
  std::vector<Json> all;
  while (auto msg = next(quiet)) all.push_back(*msg);
  return all;
}

bool TestClient::waitEnded(double timeout) {
  return impl_->runUntil([&] { return impl_->ended; }, timeout);
}

bool TestClient::ended() const {
  return impl_->ended;
}

int TestClient::closeCode() const {
  return impl_->closeCode;
}

void TestClient::vanish() {
  beast::error_code ignored;
  tcp::socket& socket = beast::get_lowest_layer(impl_->ws).socket();
  // No lingering and no close frame: the server sees the connection end without a goodbye.
  socket.set_option(asio::socket_base::linger(true, 0), ignored);
  socket.close(ignored);
  // Closing the socket aborts the pending read, whose handler still has to run.
  impl_->runUntil([&] { return impl_->ended; }, 1);
  impl_->ended = true;
}

void TestClient::close(int code) {
  if (impl_->ended) return;
  bool done = false;
  impl_->ws.async_close(websocket::close_reason(static_cast<uint16_t>(code)),
                        [&done](const beast::error_code&) { done = true; });
  // Waits for the pending read to fail as well, so that ended() normally holds on return; after 3
  // s it returns regardless.
  impl_->runUntil([&] { return done && impl_->ended; }, 3);
}

std::pair<int, std::string> TestClient::httpGet(unsigned short port, const std::string& target) {
  asio::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  http::request<http::string_body> request(http::verb::get, target, 11);
  request.set(http::field::host, "127.0.0.1");
  request.keep_alive(false);
  http::write(socket, request);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(socket, buffer, response);
  beast::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  return {static_cast<int>(response.result_int()), response.body()};
}
