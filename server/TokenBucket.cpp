/*
 * Refills inside take itself, from the time elapsed; a clock that steps back adds nothing.
 */
#include "server/TokenBucket.h"

#include <algorithm>

namespace server {

bool TokenBucket::take(double now) {
  if (now > last_) {
    tokens_ = std::min(burst_, tokens_ + (now - last_) * rate_);
    last_ = now;
  }
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

}  // namespace server
