#pragma once

#include <string>
#include <utility>
#include <vector>

namespace server {

// Where the shared rooms live: one Redis ("redis://HOST:PORT"), or the master that Redis Sentinel
// names ("sentinel://HOST:PORT/NAME", several sentinels separated by commas:
// "sentinel://HOST:PORT,HOST:PORT/NAME"), asked again after every lost connection.
class RedisAddress {
 public:
  using Endpoint = std::pair<std::string, int>;

  // Reads url; throws std::invalid_argument saying what an address looks like.
  static RedisAddress parse(const std::string& url);
  // One plain Redis at host:port.
  static RedisAddress direct(std::string host, int port);

  // True when the master is found through sentinels.
  bool sentinel() const { return !master_.empty(); }
  // The Redis itself (plain), or the sentinels to ask (Sentinel).
  const std::vector<Endpoint>& endpoints() const { return endpoints_; }
  // The name of the master the sentinels watch (empty when plain).
  const std::string& master() const { return master_; }
  // The address as written.
  std::string text() const;

 private:
  std::vector<Endpoint> endpoints_;
  std::string master_;
};

}  // namespace server
