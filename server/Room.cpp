/*
 * Keeps one room's members, master and relayed stream values in memory. Actor numbers from add key
 * the last-value map that streamChanged fills and remove trims. The kept tick log is separate: it
 * outlives its senders and is dropped whole once over a limit.
 */
#include "server/Room.h"

#include <algorithm>

namespace server {

int Room::add(uint64_t player) {
  int actor = nextActor_++;
  members_.push_back({actor, player});
  if (master_ == 0) master_ = actor;
  return actor;
}

// Also returns false when the last member leaves: master_ falls to 0, and the next add takes the
// role.
bool Room::remove(int actor) {
  auto it = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.actor == actor; });
  if (it == members_.end()) return false;
  members_.erase(it);
  lastStream_.erase(actor);
  if (master_ != actor) return false;
  master_ = members_.empty() ? 0 : members_.front().actor;
  return master_ != 0;
}

uint64_t Room::playerOf(int actor) const {
  for (const auto& m : members_)
    if (m.actor == actor) return m.player;
  return 0;
}

bool Room::setMaster(int actor) {
  if (playerOf(actor) == 0) return false;
  master_ = actor;
  return true;
}

bool Room::streamChanged(int actor, const std::string& text) {
  auto [it, added] = lastStream_.try_emplace(actor, text);
  if (added) return true;
  if (it->second == text) return false;
  it->second = text;
  return true;
}

bool Room::sameAsRelayed(int actor, const std::string& text) const {
  auto it = lastStream_.find(actor);
  return it != lastStream_.end() && it->second == text;
}

void Room::keepStream(int actor, const std::string& values, size_t limit, size_t limitBytes) {
  if (keptOver_) return;
  // With limit 3, the fourth tick empties the log, and keptOver_ blocks later ones.
  if (kept_.size() >= limit || keptBytes_ + values.size() > limitBytes) {
    keptOver_ = true;
    kept_.clear();
    kept_.shrink_to_fit();
    return;
  }
  keptBytes_ += values.size();
  kept_.push_back({actor, values});
}

void Room::keepDeparture(int actor, const std::string& player, size_t limit, size_t limitBytes) {
  // Empty means no tick yet, or a log already dropped.
  if (kept_.empty()) return;
  keepStream(actor, "{\"left\":" + player + "}", limit, limitBytes);
}

}  // namespace server
