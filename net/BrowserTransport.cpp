#include "net/BrowserTransport.h"

#include <emscripten/websocket.h>

namespace net {

// One browser WebSocket. Sends made before it opens wait in order, then go out as it opens.
struct BrowserTransport::Socket {
  int id = 0;
  EMSCRIPTEN_WEBSOCKET_T handle = 0;
  BrowserTransport* owner = nullptr;
  LinkListener* listener = nullptr;
  bool open = false;
  bool ended = false;  // the browser calls back no more
  bool told = false;   // the listener has heard the end
  int closeWanted = 0;
  std::deque<std::string> waiting;

  void send(std::string text) {
    if (ended || closeWanted) return;
    if (!open) {
      waiting.push_back(std::move(text));
      return;
    }
    emscripten_websocket_send_utf8_text(handle, text.c_str());
  }

  void close(int code) {
    if (ended || closeWanted) return;
    closeWanted = code;
    if (open) emscripten_websocket_close(handle, static_cast<unsigned short>(code), "");
  }

  // Lets the queue out once the browser says the socket is open.
  void opened() {
    open = true;
    while (!waiting.empty()) {
      emscripten_websocket_send_utf8_text(handle, waiting.front().c_str());
      waiting.pop_front();
    }
    if (closeWanted) emscripten_websocket_close(handle, static_cast<unsigned short>(closeWanted), "");
  }

  // Stops the browser calling back (the handle is freed with its callbacks) and closes the
  // socket if it is still going. A browser cannot drop a connection without a close frame.
  void release(int code) {
    if (!handle) return;
    unsigned short state = 0;
    emscripten_websocket_get_ready_state(handle, &state);
    if (state <= 1) emscripten_websocket_close(handle, static_cast<unsigned short>(code), "");
    emscripten_websocket_delete(handle);
    handle = 0;
    ended = true;
  }
};

namespace {

// The close code the browser gives when the connection ended without a close frame, or with one
// that held no code: both count as broken (0), as the listener wants them.
int closeCode(unsigned short code) {
  return code == 1005 || code == 1006 ? 0 : code;
}

}  // namespace

// The link the session holds; dropping it closes the socket and silences its listener.
class BrowserLink : public Link {
 public:
  explicit BrowserLink(std::shared_ptr<BrowserTransport::Socket> socket) : socket_(std::move(socket)) {}
  ~BrowserLink() override {
    socket_->listener = nullptr;
    socket_->release(4000);
    if (socket_->owner) socket_->owner->forget(socket_->id);
  }
  void send(std::string text) override { socket_->send(std::move(text)); }
  void ping() override {}  // a browser cannot send pings: the session sends beats
  void close(int code) override { socket_->close(code); }

  // Reports what the browser said of a socket to its transport.
  static void report(BrowserTransport::Socket& s, BrowserTransport::Event event) {
    if (s.owner) s.owner->report(std::move(event));
  }

 private:
  std::shared_ptr<BrowserTransport::Socket> socket_;
};

namespace {

// The browser's callbacks: they only report to the socket's transport (and let out what waited
// for the socket to open).
EM_BOOL onOpen(int, const EmscriptenWebSocketOpenEvent*, void* data) {
  auto* s = static_cast<BrowserTransport::Socket*>(data);
  s->opened();
  BrowserLink::report(*s, {s->id, BrowserTransport::Event::Kind::Open, {}, 0});
  return EM_TRUE;
}

EM_BOOL onMessage(int, const EmscriptenWebSocketMessageEvent* e, void* data) {
  auto* s = static_cast<BrowserTransport::Socket*>(data);
  if (s->ended) return EM_TRUE;
  if (!e->isText) {
    // The server speaks only text: a binary frame is a fault, as Beast's side would see it.
    s->release(1003);
    BrowserLink::report(*s, {s->id, BrowserTransport::Event::Kind::Closed, "a binary message came", 0});
    return EM_TRUE;
  }
  size_t size = e->numBytes;
  if (size > 0 && e->data[size - 1] == 0) --size;  // the browser's copy ends with a zero
  if (size > BrowserTransport::kMaxIncoming) {
    s->release(1009);
    BrowserLink::report(
        *s, {s->id, BrowserTransport::Event::Kind::Closed, "a message from the server was too big", 0});
    return EM_TRUE;
  }
  BrowserLink::report(*s, {s->id, BrowserTransport::Event::Kind::Text,
                           std::string(reinterpret_cast<const char*>(e->data), size), 0});
  return EM_TRUE;
}

EM_BOOL onClose(int, const EmscriptenWebSocketCloseEvent* e, void* data) {
  auto* s = static_cast<BrowserTransport::Socket*>(data);
  int code = closeCode(e->code);
  std::string why = e->reason;
  if (why.empty() && !code) why = s->open ? "the connection broke" : "cannot reach the server";
  BrowserLink::report(*s, {s->id, BrowserTransport::Event::Kind::Closed, std::move(why), code});
  return EM_TRUE;
}

}  // namespace

BrowserTransport::~BrowserTransport() {
  for (auto& [id, socket] : sockets_) {
    socket->owner = nullptr;
    socket->release(1001);
  }
}

std::unique_ptr<Link> BrowserTransport::open(const ServerAddress& address, LinkListener& listener) {
  auto socket = std::make_shared<Socket>();
  socket->id = nextId_++;
  socket->owner = this;
  socket->listener = &listener;
  sockets_[socket->id] = socket;
  const std::string url = address.text();
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  attributes.url = url.c_str();
  attributes.createOnMainThread = EM_TRUE;
  const EMSCRIPTEN_WEBSOCKET_T handle = emscripten_websocket_new(&attributes);
  if (handle <= 0) {
    // Said from the next poll like every other end, never from inside open.
    socket->ended = true;
    report({socket->id, Event::Kind::Closed, "the browser refused to open " + url, 0});
  } else {
    socket->handle = handle;
    emscripten_websocket_set_onopen_callback(handle, socket.get(), onOpen);
    emscripten_websocket_set_onmessage_callback(handle, socket.get(), onMessage);
    emscripten_websocket_set_onclose_callback(handle, socket.get(), onClose);
  }
  return std::make_unique<BrowserLink>(std::move(socket));
}

void BrowserTransport::poll() {
  // Only what has been reported so far; a listener's calls may open, drop or close sockets.
  std::deque<Event> events;
  events.swap(events_);
  for (Event& e : events) {
    auto it = sockets_.find(e.socket);
    if (it == sockets_.end()) continue;
    std::shared_ptr<Socket> socket = it->second;
    LinkListener* listener = socket->listener;
    if (!listener || socket->told) continue;
    switch (e.kind) {
      case Event::Kind::Open:
        listener->onOpen();
        break;
      case Event::Kind::Text:
        listener->onText(std::move(e.text));
        break;
      case Event::Kind::Closed:
        socket->told = true;
        socket->release(1000);
        listener->onClosed(e.code, e.text);
        break;
    }
  }
}

}  // namespace net
