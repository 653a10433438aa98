/*
 * Turns the text of a Redis address into a list of endpoints and, for Sentinel, a master name, and
 * back into text. An empty master name is what marks an address as plain, so parse insists on a
 * name in the sentinel form.
 */
#include "server/RedisAddress.h"

#include <stdexcept>

namespace server {

namespace {

const std::string kPlain = "redis://";
const std::string kSentinel = "sentinel://";

[[noreturn]] void bad(const std::string& url) {
  throw std::invalid_argument(
      "a Redis address looks like redis://HOST:PORT or sentinel://HOST:PORT/NAME "
      "(several sentinels separated by commas), not " +
      url);
}

// HOST:PORT (an IPv6 host in brackets).
RedisAddress::Endpoint endpointOf(const std::string& text, const std::string& url) {
  // Splits at the last colon, since an IPv6 host has colons of its own.
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) bad(url);
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::string digits = text.substr(colon + 1);
  // Five digits at most keep stoi from overflowing; 65536 gets past this and is refused by the
  // range check below.
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
    bad(url);
  int port = std::stoi(digits);
  if (host.empty() || port <= 0 || port > 65535) bad(url);
  return {host, port};
}

}  // namespace

RedisAddress RedisAddress::parse(const std::string& url) {
  RedisAddress address;
  if (url.rfind(kPlain, 0) == 0) {
    address.endpoints_.push_back(endpointOf(url.substr(kPlain.size()), url));
    return address;
  }
  if (url.rfind(kSentinel, 0) != 0) bad(url);
  std::string rest = url.substr(kSentinel.size());
  auto slash = rest.find('/');
  if (slash == std::string::npos || slash + 1 >= rest.size()) bad(url);
  address.master_ = rest.substr(slash + 1);
  if (address.master_.find_first_of("/ \t\r\n") != std::string::npos) bad(url);
  std::string list = rest.substr(0, slash);
  size_t from = 0;
  // The <= lets an empty last piece reach endpointOf, which refuses it. For "a:1," the second
  // round starts at 4, the list's size, and reads an empty text; "a:1,b:2" ends with from at 8,
  // past its size of 7.
  while (from <= list.size()) {
    size_t comma = list.find(',', from);
    if (comma == std::string::npos) comma = list.size();
    address.endpoints_.push_back(endpointOf(list.substr(from, comma - from), url));
    from = comma + 1;
  }
  return address;
}

// Host and port are taken as given, without the checks parse makes.
RedisAddress RedisAddress::direct(std::string host, int port) {
  RedisAddress address;
  address.endpoints_.push_back({std::move(host), port});
  return address;
}

// Rebuilt from the parts, so a port read as 07000 comes out as 7000, and a host with a colon gets
// its brackets back so that parse can read it again.
std::string RedisAddress::text() const {
  std::string hosts;
  for (const auto& [host, port] : endpoints_) {
    if (!hosts.empty()) hosts += ',';
    hosts += (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
  }
  return sentinel() ? "sentinel://" + hosts + "/" + master_ : "redis://" + hosts;
}

}  // namespace server
