#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ObjRef.h"

namespace eng {
class Object;
class World;
}  // namespace eng

class CellHoldingInfo;

// The ghutis standing on one cell, in arrival order. A change to the list tells the cell keeping it
// (a cell sleeps while it has nothing to show) and counts in a revision shared by every list of the
// running thread, so that a watcher can tell that no cell's list changed since it last looked.
class GhutiList {
 public:
  using const_iterator = std::vector<eng::ObjRef>::const_iterator;

  GhutiList() = default;
  // A copy holds the same ghutis and belongs to no cell until one takes it.
  GhutiList(const GhutiList& other) : list_(other.list_) {}
  GhutiList& operator=(const GhutiList& other);

  // The first listed ghuti.
  const_iterator begin() const { return list_.begin(); }
  // Past the last listed ghuti.
  const_iterator end() const { return list_.end(); }
  // Number of listings.
  size_t size() const { return list_.size(); }
  // True when no ghuti is listed.
  bool empty() const { return list_.empty(); }
  // The listing at i.
  const eng::ObjRef& operator[](size_t i) const { return list_[i]; }
  // The ghuti that arrived first.
  const eng::ObjRef& front() const { return list_.front(); }
  // The ghuti that arrived last.
  const eng::ObjRef& back() const { return list_.back(); }
  // True when g is listed.
  bool contains(const eng::Object& g) const;

  // Lists g as the last arrival.
  void push_back(const eng::ObjRef& g);
  // Takes every listing of g off the list.
  void remove(const eng::Object& g);
  // Takes the listing at it off the list.
  void erase(const_iterator it);
  // Empties the list.
  void clear();

  // The number of changes made so far to this list.
  uint32_t changes() const { return changes_; }
  // Makes cell the one told of every change from now on.
  void wakesOnChange(CellHoldingInfo& cell) { owner_ = &cell; }
  // The number of changes made so far to every ghuti list of the running world.
  static uint64_t Revision();
  // The number of changes made so far to every ghuti list of w, as it goes on counting.
  static const uint64_t& RevisionOf(eng::World& w);
  // Where a world counts the changes to its ghuti lists, as it goes on counting.
  struct ChangeLog {
    const uint64_t* revision;  // the number of changes to every list
    const void* const* last;   // the list that made the latest change
    const uint64_t* lastFrom;  // every change since this revision was last's
  };
  // The change log of every ghuti list of w.
  static ChangeLog ChangesOf(eng::World& w);

 private:
  void changed();

  std::vector<eng::ObjRef> list_;
  CellHoldingInfo* owner_ = nullptr;
  uint32_t changes_ = 0;
};
