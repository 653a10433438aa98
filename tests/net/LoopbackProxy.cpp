/*
 * Relays TCP connections from a free loopback port to a target port, so that tests can break live
 * connections or turn new ones away. Each accepted client gets a Pipe that connects onward and
 * copies bytes both ways. One background thread runs all socket handlers; cutAll posts its work
 * there and waits, while the refusing flag is atomic because callers set it directly.
 */
#include "tests/net/LoopbackProxy.h"

// Asio of Boost 1.74 under g++ 12 in C++20 needs <utility> before it.
// clang-format off
#include <utility>
// clang-format on

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <future>
#include <set>
#include <thread>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// One relayed connection: bytes go both ways until either side ends, then both sockets close.
struct Pipe : std::enable_shared_from_this<Pipe> {
  explicit Pipe(asio::io_context& io) : client(io), server(io) {}

  void start(unsigned short target) {
    // The handlers hold shared_from_this, and that alone keeps a running Pipe alive, since the
    // proxy's set has only weak pointers.
    server.async_connect({asio::ip::make_address("127.0.0.1"), target},
                         [self = shared_from_this()](boost::system::error_code ec) {
                           if (ec) return self->shut();
                           self->relay(self->client, self->server, self->up);
                           self->relay(self->server, self->client, self->down);
                         });
  }

  // Reads again only after the whole chunk is written, so the buffer is never overwritten while in
  // use. Each direction needs its own buffer for the same reason.
  void relay(tcp::socket& from, tcp::socket& to, std::array<char, 16384>& buffer) {
    from.async_read_some(asio::buffer(buffer), [self = shared_from_this(), &from, &to, &buffer](
                                                   boost::system::error_code ec, size_t n) {
      if (ec) return self->shut();
      asio::async_write(to, asio::buffer(buffer.data(), n),
                        [self, &from, &to, &buffer](boost::system::error_code e, size_t) {
                          if (e) return self->shut();
                          self->relay(from, to, buffer);
                        });
    });
  }

  // Closing cancels the pending operations, whose handlers then come back here with an error;
  // closing a second time changes nothing.
  void shut() {
    boost::system::error_code ignored;
    client.close(ignored);
    server.close(ignored);
  }

  tcp::socket client, server;
  std::array<char, 16384> up{}, down{};
};

}  // namespace

struct LoopbackProxy::Impl {
  // Port 0 lets the system pick a free one. The work guard keeps run() going even if accepting
  // ends, so posted calls are still served.
  explicit Impl(unsigned short target)
      : target(target), acceptor(io, {asio::ip::make_address("127.0.0.1"), 0}), work(io.get_executor()) {
    accept();
    thread = std::thread([this] { io.run(); });
  }
  // The sockets are closed on the thread that uses them, and the join comes before any member is
  // destroyed.
  ~Impl() {
    asio::post(io, [this] {
      boost::system::error_code ignored;
      acceptor.close(ignored);
      for (auto& p : pipes)
        if (auto pipe = p.lock()) pipe->shut();
      work.reset();
      io.stop();
    });
    thread.join();
  }

  void accept() {
    auto pipe = std::make_shared<Pipe>(io);
    acceptor.async_accept(pipe->client, [this, pipe](boost::system::error_code ec) {
      if (ec) return;
      // The connection is accepted first and then closed, so the client sees a drop, not a refused
      // connect.
      if (refusing) {
        pipe->shut();
      } else {
        pipes.insert(pipe);
        pipe->start(target);
      }
      accept();
    });
  }

  // Runs f on the proxy's thread and waits for it.
  template <class F>
  void onThread(F f) {
    // Capturing by reference works because this call waits for f to finish. Called on the proxy's
    // own thread it would wait forever.
    std::promise<void> done;
    asio::post(io, [&] {
      f();
      done.set_value();
    });
    done.get_future().wait();
  }

  unsigned short target;
  asio::io_context io;
  tcp::acceptor acceptor;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  // owner_less orders by control block, so an entry keeps its place after its Pipe is gone.
  std::set<std::weak_ptr<Pipe>, std::owner_less<std::weak_ptr<Pipe>>> pipes;
  std::atomic<bool> refusing{false};
  std::thread thread;
};

LoopbackProxy::LoopbackProxy(unsigned short target) : impl_(std::make_unique<Impl>(target)) {}

LoopbackProxy::~LoopbackProxy() = default;

unsigned short LoopbackProxy::port() const {
  return impl_->acceptor.local_endpoint().port();
}

// New connections are still accepted afterwards; to keep clients out, call setRefusing(true)
// first.
void LoopbackProxy::cutAll() {
  impl_->onThread([this] {
    for (auto& p : impl_->pipes)
      if (auto pipe = p.lock()) pipe->shut();
    impl_->pipes.clear();
  });
}

// Affects only connections accepted from now on; running pipes carry on.
void LoopbackProxy::setRefusing(bool refusing) {
  impl_->refusing = refusing;
}
