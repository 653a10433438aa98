/*
 * Charges a request to its address's bucket, sweeping out refilled buckets before the lookup so
 * that an erasure cannot invalidate the iterator the token is taken through.
 */
#include "server/AddressBuckets.h"

namespace server {

bool AddressBuckets::take(const std::string& address, double now) {
  prune(now);
  auto it = buckets_.find(address);
  if (it == buckets_.end()) it = buckets_.emplace(address, TokenBucket(rate_, burst_, now)).first;
  return it->second.take(now);
}

void AddressBuckets::prune(double now) {
  if (now - prunedAt_ < 1) return;
  prunedAt_ = now;
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    if (it->second.full(now))
      it = buckets_.erase(it);
    else
      ++it;
  }
}

}  // namespace server
