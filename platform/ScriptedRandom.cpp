/*
 * Keeps a first-in, first-out queue per exact pair of bounds.
 */
#include "platform/ScriptedRandom.h"

namespace eng {

void ScriptedRandom::script(int low, int high, const std::vector<int>& values) {
  auto& q = queues_[{low, high}];
  q.insert(q.end(), values.begin(), values.end());
}

size_t ScriptedRandom::queued(int low, int high) const {
  auto it = queues_.find({low, high});
  return it == queues_.end() ? 0 : it->second.size();
}

// After script(1, 7, {3, 5}), draws over (1, 7) give 3, then 5, then fallback values; scripted
// draws do not advance the fallback.
int ScriptedRandom::range(int low, int high) {
  auto it = queues_.find({low, high});
  if (it != queues_.end() && !it->second.empty()) {
    int v = it->second.front();
    it->second.pop_front();
    return v;
  }
  return fallback_.range(low, high);
}

}  // namespace eng
