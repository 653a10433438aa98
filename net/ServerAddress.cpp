/*
 * Turns WebSocket addresses written as text into checked host, port and path parts, and writes
 * them back. Parsing peels the text from the left: the scheme, then the path from the first slash
 * on, then host and port from what remains. The list reader splits at commas and hands the pieces
 * in turn to the single-address parser. A failure gives an empty result, with its reason in the
 * error string if the caller passed one; success leaves that string untouched.
 */
#include "net/ServerAddress.h"

#include <cctype>

namespace net {

namespace {

constexpr const char* kScheme = "ws://";
constexpr const char* kSecureScheme = "wss://";

bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A host name or IPv4 address: letters, digits, dots and hyphens.
bool plainHost(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
  return true;
}

// Checks the characters, not their grouping; dots allow an IPv4 tail, as in ::ffff:1.2.3.4.
bool ipv6Host(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
  return true;
}

}  // namespace

std::optional<ServerAddress> ServerAddress::parse(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ServerAddress> {
    if (error) *error = why;
    return std::nullopt;
  };
  ServerAddress address;
  address.secure_ = text.rfind(kSecureScheme, 0) == 0;
  if (!address.secure_ && text.rfind(kScheme, 0) != 0)
    return fail("the address must start with ws:// or wss://");
  std::string rest = text.substr(std::string(address.secure_ ? kSecureScheme : kScheme).size());
  size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    address.path_ = rest.substr(slash);
    rest.resize(slash);
  }
  // The cast keeps bytes from 0x80 up out of the control range, so UTF-8 passes while tabs and
  // line breaks fail.
  for (char c : address.path_)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return fail("the path may not hold spaces");
  std::string port;
  if (!rest.empty() && rest.front() == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos) return fail("an IPv6 host needs its closing ]");
    address.host_ = rest.substr(1, close - 1);
    if (!ipv6Host(address.host_)) return fail("not an IPv6 address: " + address.host_);
    std::string after = rest.substr(close + 1);
    if (after.empty() || after.front() != ':') return fail("the address needs a port, as ws://HOST:PORT");
    port = after.substr(1);
  } else {
    // The last colon splits, so an unbracketed ::1:7357 leaves the host ::1, which plainHost
    // refuses.
    size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return fail("the address needs a port, as ws://HOST:PORT");
    address.host_ = rest.substr(0, colon);
    if (!plainHost(address.host_)) return fail("not a host name: " + address.host_);
    port = rest.substr(colon + 1);
  }
  // Digits and length come first so that std::stoi cannot throw: the most it sees is 99999.
  if (!allDigits(port) || port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535)
    return fail("the port must be a number from 1 to 65535");
  // Drops leading zeros: 07357 becomes 7357.
  address.port_ = std::to_string(std::stoi(port));
  return address;
}

std::vector<ServerAddress> ServerAddress::parseList(const std::string& text, std::string* error) {
  std::vector<ServerAddress> out;
  size_t from = 0;
  for (;;) {
    size_t comma = text.find(',', from);
    std::string one = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    std::string why;
    auto address = parse(one, &why);
    // One bad entry voids the whole list; empty text or a trailing comma counts as an empty entry.
    if (!address) {
      if (error) *error = (one.empty() ? std::string("an empty address") : one) + ": " + why;
      return {};
    }
    out.push_back(std::move(*address));
    if (comma == std::string::npos) return out;
    from = comma + 1;
  }
}

std::string ServerAddress::joinList(const std::vector<std::string>& addresses) {
  std::string out;
  for (const std::string& a : addresses) out += (out.empty() ? "" : ",") + a;
  return out;
}

std::string ServerAddress::hostHeader() const {
  // plainHost lets no colon through, so a colon means IPv6: ::1 gives [::1]:7357.
  bool v6 = host_.find(':') != std::string::npos;
  return (v6 ? "[" + host_ + "]" : host_) + ":" + port_;
}

std::string ServerAddress::text() const {
  return (secure_ ? kSecureScheme : kScheme) + hostHeader() + (path_ == "/" ? "" : path_);
}

}  // namespace net
