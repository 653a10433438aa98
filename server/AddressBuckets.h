#pragma once

#include <string>
#include <unordered_map>

#include "server/TokenBucket.h"

namespace server {

// One token bucket per client address, made at the address's first request and forgotten once it
// has refilled, so that the table holds only the addresses seen lately.
class AddressBuckets {
 public:
  // Buckets of burst tokens refilled at rate per second.
  AddressBuckets(double rate, double burst) : rate_(rate), burst_(burst) {}
  // Spends a token of address at now; false when its bucket is empty.
  bool take(const std::string& address, double now);
  // The addresses remembered.
  size_t size() const { return buckets_.size(); }

 private:
  // Forgets the buckets that are full again, at most once a second.
  void prune(double now);

  double rate_;
  double burst_;
  std::unordered_map<std::string, TokenBucket> buckets_;
  double prunedAt_ = 0;
};

}  // namespace server
