#pragma once

#include <string>

namespace net {

// What one connection to the server reports. Calls come from the transport's poll, on the thread
// that polls it; none comes after the link's owner has destroyed it.
class LinkListener {
 public:
  virtual ~LinkListener() = default;
  // The WebSocket is open: messages may be sent.
  virtual void onOpen() = 0;
  // A text message arrived.
  virtual void onText(std::string text) = 0;
  // A ping or pong arrived: the server is still there.
  virtual void onHeartbeat() = 0;
  // The connection has ended: code is the close frame's code, or 0 when it broke without one
  // (refused, reset, cut); why is for people.
  virtual void onClosed(int code, const std::string& why) = 0;
  // The connection could not be made because nobody listens at the address (every host it names
  // refused it): no server runs there now. By default an end like any other.
  virtual void onRefused(const std::string& why) { onClosed(0, why); }
};

}  // namespace net
