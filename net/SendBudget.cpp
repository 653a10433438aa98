#include "net/SendBudget.h"

#include <algorithm>
#include <cmath>

namespace net {

namespace {

// The longest the network may hold messages back and then deliver them together, in seconds: the
// bucket is kept this much refill short of the server's.
constexpr double kBunching = 0.5;
// The share of the server's rate used, for clocks that do not run quite alike.
constexpr double kRateShare = 0.9;

}  // namespace

SendBudget::SendBudget(double perSecond, double burst, double clockRate) {
  perSecond = std::max(0.0, perSecond);
  rate_ = kRateShare * perSecond / (clockRate > 0 ? clockRate : 1);
  size_ = std::max(1.0, std::floor(burst - kBunching * perSecond));
  tokens_ = size_;
}

void SendBudget::pass(double dt) {
  if (dt > 0) tokens_ = std::min(size_, tokens_ + dt * rate_);
}

void SendBudget::slowDown() {
  tokens_ = 0;
  rate_ /= 2;
}

bool SendBudget::take() {
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

}  // namespace net
