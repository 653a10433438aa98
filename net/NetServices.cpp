/*
 * Picks the WebSocket transport at compile time, builds a single room service on it and gives that
 * service to each chat client, so one pump drives rooms and chat alike.
 */
#include "net/NetServices.h"

#include "net/NetChatClient.h"
#ifdef __EMSCRIPTEN__
#include "net/BrowserTransport.h"
#else
#include "net/WebSocketTransport.h"
#endif

namespace net {

std::unique_ptr<NetServices> NetServices::create(const ClientSettings& settings) {
#ifdef __EMSCRIPTEN__
  return std::make_unique<NetServices>(std::make_unique<BrowserTransport>(), settings);
#else
  return std::make_unique<NetServices>(std::make_unique<WebSocketTransport>(), settings);
#endif
}

NetServices::NetServices(std::unique_ptr<Transport> transport, const ClientSettings& settings)
    : settings_(settings),
      transport_(std::move(transport)),
      rooms_(std::make_unique<NetRoomService>(*transport_, settings_)) {}

NetServices::~NetServices() {
  // The room service was built on a reference to the transport, so it goes while the transport
  // still exists.
  rooms_.reset();
}

std::unique_ptr<eng::ChatService> NetServices::newChatClient(eng::ChatListener& listener) {
  return std::make_unique<NetChatClient>(*rooms_, listener);
}

void NetServices::pump(double realDt) {
  rooms_->pump(realDt);
}

}  // namespace net
