/*
 * Keeps a bounded log of the messages sent to a player and works out from it what a returning
 * client still lacks.
 */
#include "server/PlayerSession.h"

namespace server {

void PlayerSession::record(uint64_t ctx, uint64_t seq, std::shared_ptr<const std::string> text, bool relay,
                           size_t limit) {
  log_.push_back({ctx, seq, std::move(text), relay});
  while (log_.size() > limit) {
    log_.pop_front();
    trimmed_ = true;
  }
}

// With (7,4), (0,2), (7,5) kept, a client at ctx 7, seq 4, mseq 2 gets only (7,5). An empty list
// means nothing was missed. The pointers reach into log_, so use them before record trims it.
std::optional<std::vector<const PlayerSession::Sent*>> PlayerSession::after(uint64_t ctx, uint64_t seq,
                                                                            uint64_t mseq) const {
  // The client had everything up to the later of its two places; either may be unknown to it.
  std::optional<size_t> last;
  for (size_t i = 0; i < log_.size(); ++i) {
    const Sent& s = log_[i];
    bool roomPlace = ctx != 0 && s.ctx == ctx && s.seq == seq;
    bool masterPlace = mseq != 0 && s.ctx == 0 && s.seq == mseq;
    if (roomPlace || masterPlace) last = i;
  }
  size_t start;
  if (last)
    start = *last + 1;
  else if (ctx == 0 && seq == 0 && mseq == 0 && !trimmed_)
    start = 0;
  else
    return std::nullopt;
  std::vector<const Sent*> missed;
  for (size_t i = start; i < log_.size(); ++i) missed.push_back(&log_[i]);
  return missed;
}

}  // namespace server
