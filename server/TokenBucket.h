#pragma once

namespace server {

// A token bucket: holds up to burst tokens, refilled at rate tokens per second; each take spends
// one. Times are seconds on one steady clock.
class TokenBucket {
 public:
  TokenBucket() = default;
  // A full bucket of burst tokens refilled at rate per second, as of now.
  TokenBucket(double rate, double burst, double now)
      : rate_(rate), burst_(burst), tokens_(burst), last_(now) {}
  // Spends a token at now; false when the bucket is empty.
  bool take(double now);
  // True when the bucket would be full again at now (nothing spent that has not been refilled).
  bool full(double now) const { return tokens_ + (now - last_) * rate_ >= burst_; }

 private:
  double rate_ = 0;
  double burst_ = 0;
  double tokens_ = 0;
  double last_ = 0;
};

}  // namespace server
