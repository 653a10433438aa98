/*
 * Edits a cell's list and reports each edit through changed(). The report raises the list's own
 * count and the match's revision, then tells the owning cell, if one has been set. Removing an
 * unlisted ghuti or clearing an empty list reports nothing.
 */
#include "ludo/GhutiList.h"

#include <algorithm>

#include "ludo/CellHoldingInfo.h"
#include "match/MatchContext.h"

uint64_t GhutiList::Revision() {
  return MatchContext::Current().ghutiRevision;
}

const uint64_t& GhutiList::RevisionOf(eng::World& w) {
  return MatchContext::Of(w).ghutiRevision;
}

GhutiList::ChangeLog GhutiList::ChangesOf(eng::World& w) {
  const MatchContext& match = MatchContext::Of(w);
  return {&match.ghutiRevision, &match.ghutiListLast, &match.ghutiListLastFrom};
}

GhutiList& GhutiList::operator=(const GhutiList& other) {
  if (this != &other) {
    list_ = other.list_;
    changed();
  }
  return *this;
}

bool GhutiList::contains(const eng::Object& g) const {
  return std::any_of(list_.begin(), list_.end(), [&](const eng::ObjRef& r) { return r.is(&g); });
}

void GhutiList::push_back(const eng::ObjRef& g) {
  list_.push_back(g);
  changed();
}

void GhutiList::remove(const eng::Object& g) {
  auto gone = std::remove_if(list_.begin(), list_.end(), [&](const eng::ObjRef& r) { return r.is(&g); });
  if (gone == list_.end()) return;
  list_.erase(gone, list_.end());
  changed();
}

void GhutiList::erase(const_iterator it) {
  list_.erase(it);
  changed();
}

void GhutiList::clear() {
  if (list_.empty()) return;
  list_.clear();
  changed();
}

void GhutiList::changed() {
  ++changes_;
  MatchContext& match = MatchContext::Current();
  // ghutiListLastFrom is set only when another list takes over. If this list starts at revision 7
  // and changes twice, it stays 7 while the revision reaches 9, so a watcher who looked at 7 need
  // reread only this list.
  if (match.ghutiListLast != this) {
    match.ghutiListLast = this;
    match.ghutiListLastFrom = match.ghutiRevision;
  }
  ++match.ghutiRevision;
  if (owner_) owner_->ListChanged();
}
