#include "net/InProcessTransport.h"

namespace net {

namespace {

// The device's end of one connection: what it sends leaves at the device's clock.
class InProcessLink : public Link {
 public:
  InProcessLink(InProcessServer& server, const InProcessTransport& transport,
                std::shared_ptr<InProcessServer::Line> line)
      : server_(server), transport_(transport), line_(std::move(line)) {}
  // Letting go of the end silences its listener at once; the server sees a drop unless the
  // connection was closed already.
  ~InProcessLink() override {
    line_->listener = nullptr;
    server_.fromDevice(*line_, transport_.clock(), InProcessServer::Kind::Gone);
  }

  void send(std::string text) override {
    if (line_->clientClosing) return;
    server_.fromDevice(*line_, transport_.clock(), InProcessServer::Kind::Text, std::move(text));
  }
  void ping() override {
    if (line_->clientClosing) return;
    server_.fromDevice(*line_, transport_.clock(), InProcessServer::Kind::Ping);
  }
  void close(int code) override {
    if (line_->clientClosing) return;
    line_->clientClosing = true;
    server_.fromDevice(*line_, transport_.clock(), InProcessServer::Kind::Close, {}, code);
  }

 private:
  InProcessServer& server_;
  const InProcessTransport& transport_;
  std::shared_ptr<InProcessServer::Line> line_;
};

}  // namespace

std::unique_ptr<Link> InProcessTransport::open(const ServerAddress&, LinkListener& listener) {
  return std::make_unique<InProcessLink>(server_, *this, server_.open(device_, clock_, listener));
}

}  // namespace net
