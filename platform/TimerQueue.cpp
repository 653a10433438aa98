/*
 * Keeps timers in the order they were added and fires the due ones by due time. Cancelling only
 * marks an entry dead; fireDue erases the marked ones at its end, so callbacks may add or cancel
 * timers while it works through its list.
 */
#include "platform/TimerQueue.h"

#include <algorithm>
#include <limits>

namespace eng {

uint64_t TimerQueue::add(Component* owner, double due, double interval, uint64_t frame,
                         std::function<void()> fn) {
  uint64_t id = nextId_++;
  entries_.push_back(Entry{id, owner, due, interval, frame, std::move(fn)});
  return id;
}

void TimerQueue::cancel(uint64_t id) {
  for (Entry& e : entries_)
    if (e.id == id) e.dead = true;
}

void TimerQueue::cancelAll(Component* owner) {
  for (Entry& e : entries_)
    if (e.owner == owner) e.dead = true;
}

void TimerQueue::fireDue(double now, uint64_t frame) {
  // Most frames have no timer due and none cancelled: nothing to sort, fire or take out.
  bool work = false;
  for (const Entry& e : entries_)
    if (e.dead || (e.frame < frame && now >= e.due)) {
      work = true;
      break;
    }
  if (!work) return;
  // Ids, not pointers: a callback that adds a timer can reallocate entries_.
  std::vector<uint64_t> due;
  for (const Entry& e : entries_)
    if (!e.dead && e.frame < frame && now >= e.due) due.push_back(e.id);
  auto find = [this](uint64_t id) -> Entry* {
    for (Entry& e : entries_)
      if (e.id == id) return &e;
    return nullptr;
  };
  std::stable_sort(due.begin(), due.end(), [&](uint64_t a, uint64_t b) { return find(a)->due < find(b)->due; });
  for (uint64_t id : due) {
    Entry* e = find(id);
    if (!e || e->dead) continue;
    // Runs from a copy, since such a reallocation could move the stored function away in the
    // middle of its call.
    std::function<void()> fn = e->fn;
    if (e->interval > 0) {
      e->due += e->interval;
      // Missed repeats are dropped, not caught up: with due 10 and interval 2, now 11 gives 12,
      // but now 15 gives 17.
      if (e->due <= now) e->due = now + e->interval;
    } else {
      e->dead = true;
    }
    fn();
  }
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
                 entries_.end());
}

bool TimerQueue::pending() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; });
}

double TimerQueue::nextDue() const {
  double best = std::numeric_limits<double>::max();
  for (const Entry& e : entries_)
    if (!e.dead) best = std::min(best, e.due);
  return best;
}

}  // namespace eng
