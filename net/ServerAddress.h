#pragma once

#include <optional>
#include <string>
#include <vector>

namespace net {

// Where ludo-server listens, read from a WebSocket address such as "ws://127.0.0.1:7357" or
// "ws://[::1]:7357/play": the host (a name, an IPv4 address or a bracketed IPv6 one), the port and
// the path of the upgrade request. "wss://" marks a server reached over TLS (a page served over
// https may only open those).
class ServerAddress {
 public:
  // The local server's address, the game's default.
  static constexpr const char* kLocal = "ws://127.0.0.1:7357";

  // Reads text; none when it is not a ws:// address (error says why).
  static std::optional<ServerAddress> parse(const std::string& text, std::string* error = nullptr);
  // Reads one address or several separated by commas (nodes of one service, tried in turn); empty
  // when any of them is not a ws:// address (error says which and why).
  static std::vector<ServerAddress> parseList(const std::string& text, std::string* error = nullptr);
  // The addresses joined as parseList reads them.
  static std::string joinList(const std::vector<std::string>& addresses);

  // True for a wss:// address.
  bool secure() const { return secure_; }
  // The host as given, without brackets.
  const std::string& host() const { return host_; }
  // The port as digits.
  const std::string& port() const { return port_; }
  // The path of the upgrade request ("/" when none was given).
  const std::string& path() const { return path_; }
  // The Host header of the upgrade request.
  std::string hostHeader() const;
  // The address written back as text.
  std::string text() const;

 private:
  std::string host_;
  std::string port_;
  std::string path_ = "/";
  bool secure_ = false;
};

}  // namespace net
