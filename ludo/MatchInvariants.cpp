/*
 * Compares what the ghutis' states, the cells' lists and the screen positions say, and reports the
 * first contradiction as a sentence. Inspect drives it: it brings the listings up to date, notes
 * which ghutis are moving, and only then judges, because the verdicts read both. Revision counters
 * and change logs decide whether every ghuti is judged, only those marked in a bit mask, or just
 * the resting ones by their place on screen. Each full verdict leaves a snapshot in the watched
 * ghuti, against which later changes are measured.
 */
#include "ludo/MatchInvariants.h"

#include <algorithm>
#include <cstdlib>

#include "ludo/BoardGhutis.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/CutOff.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "platform/World.h"

namespace {
// Cell numbers up to this one are open to every colour; higher ones must lie in the colour's own
// home column.
constexpr int kRingEnd = 52;
constexpr int kHomeColumn = 6;

std::string cellName(const eng::Object* cell) {
  return cell ? cell->name() : std::string("none");
}

bool blocked(const std::string& color) {
  const auto& list = DiceAndTurn::blockedColors();
  return std::find(list.begin(), list.end(), color) != list.end();
}
}  // namespace

// Returns an empty string when nothing contradicts. The steps depend on each other: pointers
// first, then listings, then movement, then verdicts.
std::string MatchInvariants::Inspect(eng::World& w) {
  Refresh(w);
  bool blockedChanged = StartFrame();
  bool listingsChanged = !listingsKnown_ || listingsRevision_ != *listings_;
  listedChanged_ = 0;
  listingsCounted_ = false;
  if (listingsChanged) {
    // On this return listingsKnown_ is still false, so the next look reads the listings again
    // instead of taking the revision as seen.
    if (const eng::Object* cell = ReadListings())
      return "cell " + cell->name() + " lists a ghuti that no longer exists";
    listingsRevision_ = *listings_;
    listingsKnown_ = true;
  }
  // FindMoving overwrites both, and a ghuti that has just stopped moving must be judged again as
  // much as one that has just started.
  const eng::Object* walkedBefore = walked_;
  const eng::Object* sentBackBefore = sentBack_;
  FindMoving();
  // A ghuti's verdict follows from its state, its listings, whether it moves and whether its colour
  // is blocked, and for a ghuti that must stay where it rests, from where it stands on screen, which
  // nothing tells of. Every ghuti is looked at again after the board was found again, a colour was
  // blocked, the listings were counted afresh or several ghutis' states changed; otherwise only the
  // ghutis of which one of these changed are, and the resting ones for where they stand.
  bool checkedAll = seenValid_;
  const HoldingDatas::StateLog& states = *states_;
  const uint64_t statesBefore = statesSeen_;
  statesSeen_ = states.revision;
  seenValid_ = true;
  // The bit mask has 32 places, so a larger set is always checked whole. The lastFrom test tells
  // one changed ghuti from several: with 10 seen last time, a lastFrom of 10 means the last ghuti
  // made every change since, while 12 means others changed too.
  bool whole = !checkedAll || blockedChanged || listingsCounted_ || ghutis_.size() > 32 ||
               (states.revision != statesBefore && states.lastFrom > statesBefore);
  if (!whole) {
    uint32_t changed = listedChanged_;
    if (walked_ != walkedBefore) changed |= PlaceBit(walkedBefore) | PlaceBit(walked_);
    if (sentBack_ != sentBackBefore) changed |= PlaceBit(sentBackBefore) | PlaceBit(sentBack_);
    if (states.revision != statesBefore) {
      // A ghuti that is not watched gives the list's size as its place and marks nothing.
      size_t place = WatchedPlace(states.last);
      if (place < ghutis_.size()) changed |= PlaceBit(place);
    }
    if (changed) return CheckChanged(changed);
    // Its state, its cell and whether it moves are as they were: only its place on screen can have
    // changed.
    for (const RestView& rest : resting_)
      if (rest.object->parent() != rest.parent || rest.object->transform.position != rest.position)
        return Describe(Fault::Moved, ghutis_[rest.place], *ghutis_[rest.place].holding);
    return {};
  }
  for (Watched& g : ghutis_) {
    if (!g.object || !g.holding) continue;
    Fault fault = Fault::None;
    // Without a valid earlier look the snapshots cannot be relied on, and a newly blocked colour
    // changes verdicts without touching any ghuti's own state, so both force a full check.
    if (!checkedAll || blockedChanged || Changed(g, *g.holding))
      fault = Check(g, *g.holding);
    else if (g.resting)
      fault = CheckRest(g, *g.holding);
    if (fault != Fault::None) {
      seenValid_ = false;  // looked at afresh next time
      return Describe(fault, g, *g.holding);
    }
  }
  ListResting();
  return {};
}

// Merges two ascending sequences, the set bits of changed and the resting places. With bits 2 and
// 5 set and 0, 2 and 4 resting, it compares the position of 0, checks 2 fully, compares 4, then
// checks 5.
std::string MatchInvariants::CheckChanged(uint32_t changed) {
  // In the board's order: a ghuti of which something changed is looked at as every ghuti would be,
  // and of the others only the resting ones, for where they stand on screen.
  auto rest = resting_.begin();
  while (changed || rest != resting_.end()) {
    // __builtin_ctz is undefined for zero. Once the mask is empty, the size stands in as a place
    // beyond every resting ghuti, so the rest of them take the position branch.
    size_t next = changed ? static_cast<size_t>(__builtin_ctz(changed)) : ghutis_.size();
    if (rest != resting_.end() && rest->place < next) {
      if (rest->object->parent() != rest->parent || rest->object->transform.position != rest->position) {
        seenValid_ = false;
        Watched& g = ghutis_[rest->place];
        return Describe(Fault::Moved, g, *g.holding);
      }
      ++rest;
      continue;
    }
    // A marked ghuti that also rests is stepped over here, as its check below covers its position.
    if (rest != resting_.end() && rest->place == next) ++rest;
    // Clears the lowest set bit, the one just taken as next.
    changed &= changed - 1;
    Watched& g = ghutis_[next];
    if (!g.object || !g.holding) continue;
    // A marked ghuti can end up as it was, for instance when taken off a cell and listed there
    // again; then only its rest needs checking.
    Fault fault = Changed(g, *g.holding) ? Check(g, *g.holding) : g.resting ? CheckRest(g, *g.holding) : Fault::None;
    if (fault != Fault::None) {
      seenValid_ = false;
      return Describe(fault, g, *g.holding);
    }
  }
  // Rebuilt only after the loop, since the checks may start or end a rest while the iterator still
  // walks resting_.
  ListResting();
  return {};
}

// Gives 0 for null or for an object that is not watched, so callers can combine the results
// without testing them.
uint32_t MatchInvariants::PlaceBit(const eng::Object* g) const {
  if (!g) return 0;
  int i = places_.PlaceOf(*g);
  if (i < 0 || ghutis_[static_cast<size_t>(i)].object != g) return 0;
  return PlaceBit(static_cast<size_t>(i));
}

// Copies parent and position out of the watched ghutis, so that a frame without changes can
// compare them directly. Places are added in ascending order, which CheckChanged's merge relies
// on.
void MatchInvariants::ListResting() {
  if (!restingChanged_) return;
  resting_.clear();
  for (size_t i = 0; i < ghutis_.size(); ++i) {
    const Watched& g = ghutis_[i];
    if (g.resting && g.object && g.holding) resting_.push_back({g.object, g.rest.parent, g.rest.position, i});
  }
  restingChanged_ = false;
}

size_t MatchInvariants::WatchedPlace(const HoldingDatas* h) const {
  for (size_t i = 0; i < ghutis_.size(); ++i)
    if (ghutis_[i].holding == h) return i;
  return ghutis_.size();
}

// Compares with the snapshot taken by Check. Starting or ending a move counts as a change because
// CheckPlace gives no verdict on a moving ghuti.
bool MatchInvariants::Changed(const Watched& g, const HoldingDatas& h) const {
  return h.stateChanges() != g.seen.states || g.listed != g.seen.listed || g.listedOn != g.seen.listedOn ||
         (g.object == walked_) != g.seen.walked || (g.object == sentBack_) != g.seen.sentBack;
}

void MatchInvariants::FindAgain(eng::World& w) {
  // The search by name runs only when there is no board, the world is another one or the first
  // cell is gone. Otherwise the handles kept from before are merely resolved again.
  if (!haveBoard_ || world_ != w.id() || !cells_[0]) FindBoard(w);
  liveCellsKnown_ = false;
  for (Watched& g : ghutis_) {
    // The raw pointers spare resolving handles on every look; they hold only until objects are
    // destroyed, so all of them are renewed together here.
    g.object = g.ghuti.get();
    g.holding = g.data.get();
    g.numberedCell = g.numbered.get();
    g.restCell = g.rest.cell.get();
  }
  turn_ = DiceAndTurn::turn().get();
  cut_ = CutOff::cut().get();
  blockedList_ = &DiceAndTurn::blockedColors();
  listChanges_ = GhutiList::ChangesOf(w);
  listings_ = listChanges_.revision;
  states_ = &HoldingDatas::StatesOf(w);
  world_ = w.id();
  destroys_ = w.destroyedCount();
  // Both flags are cleared because earlier counts and snapshots rest on the old pointers; the next
  // look reads the listings and checks every ghuti.
  listingsKnown_ = false;
  seenValid_ = false;
  restingChanged_ = true;
}

void MatchInvariants::FindBoard(eng::World& w) {
  for (size_t i = 0; i < cells_.size(); ++i) {
    // Cells are named by number from 1, so cells_[0] holds cell "1" and cells_[51] cell "52". A
    // name that is not found leaves an empty entry.
    eng::Object* cell = w.find(std::to_string(i + 1));
    cells_[i] = cell ? cell->getComponent<CellHoldingInfo>() : nullptr;
  }
  ghutis_.clear();
  std::vector<const eng::Object*> objects;
  for (const BoardGhutis::Found& found : BoardGhutis::Find(w)) {
    Watched& watched = ghutis_.emplace_back();
    watched.ghuti = found.ghuti;
    watched.data = found.data;
    watched.colour = found.colour;
    objects.push_back(found.ghuti);
  }
  // Built in the same order as ghutis_, so a place found here is also the index into ghutis_.
  places_.Build(objects);
  restingChanged_ = true;
  // Without a first cell the board counts as not found, and the next FindAgain searches again.
  haveBoard_ = static_cast<bool>(cells_[0]);
}

void MatchInvariants::ReadBlocked() {
  // Colours join the blocked list one by one and never leave it during a match.
  size_t count = blockedList_->size();
  blockedCount_ = count;
  const auto& colors = MatchColors::All();
  // Kept in the order of MatchColors::All, so that CheckStill can look a colour up by its index
  // instead of comparing names.
  for (size_t c = 0; c < colors.size(); ++c) blocked_[c] = count > 0 && blocked(colors[c]);
}

// Returns the cell that lists a ghuti which no longer exists, or null. It tries the cheapest way
// first: one changed list, then all changed lists, then a full count.
const eng::Object* MatchInvariants::ReadListings() {
  listingsKnown_ = false;
  if (!liveCellsKnown_) {
    liveCells_.clear();
    for (const eng::CompRef<CellHoldingInfo>& ref : cells_)
      if (CellHoldingInfo* cell = ref.get()) liveCells_.push_back({&cell->Ghutis, &cell->object()});
    liveCellsKnown_ = true;
    // The new views do not know what their cells contributed before, so the counts cannot be
    // adjusted and must be made afresh.
    countsKnown_ = false;
    viewsByList_.clear();
    for (size_t i = 0; i < liveCells_.size(); ++i) viewsByList_.push_back({liveCells_[i].ghutis, i});
    std::sort(viewsByList_.begin(), viewsByList_.end());
  }
  // If the last look was at revision 20, a lastFrom of 18 or 20 means that every change since came
  // from the last list; 22 means that other lists changed as well.
  if (countsKnown_ && *listChanges_.lastFrom <= listingsRevision_) {
    // One cell's list made every change since the last look: only it is read again.
    CellView* view = ViewOf(*listChanges_.last);
    // A list without a view belongs to none of the board's live cells, such as a copy, and does
    // not affect the counts.
    if (!view || view->changesSeen == view->ghutis->changes() || ReadCell(*view)) return nullptr;
    return CountListings();
  }
  if (countsKnown_) {
    // Only the cells whose list changed are read again; anything but a ghuti going from one listing
    // to none or from none to one is counted afresh over every cell.
    bool read = true;
    for (CellView& view : liveCells_)
      if (view.changesSeen != view.ghutis->changes() && !(read = ReadCell(view))) break;
    if (read) return nullptr;
  }
  return CountListings();
}

MatchInvariants::CellView* MatchInvariants::ViewOf(const void* list) {
  // Index 0 is the smallest possible second value, so the search lands on the list's own entry if
  // there is one. The pointer is only compared, never followed.
  auto at = std::lower_bound(viewsByList_.begin(), viewsByList_.end(), std::pair<const void*, size_t>{list, 0});
  return at != viewsByList_.end() && at->first == list ? &liveCells_[at->second] : nullptr;
}

// Takes back what the cell contributed at the last reading, then adds what it lists now. False
// means the counts are left half changed, and the caller must run CountListings. If a ghuti goes
// from cell 5 to 6, cell 5 is read first and its count goes 1, 0, 1; from 6 to 5 it would reach 2,
// which gives false.
bool MatchInvariants::ReadCell(CellView& view) {
  for (uint8_t place : view.listed) {
    Watched& g = ghutis_[place];
    listedChanged_ |= PlaceBit(static_cast<size_t>(place));
    if (--g.listed != 0) return false;
    g.listedOn = nullptr;
  }
  view.listed.clear();
  for (const eng::ObjRef& listed : *view.ghutis) {
    const eng::Object* g = listed.get();
    // The full count that follows finds the missing ghuti again and names its cell.
    if (!g) return false;
    Watched* watched = WatchedAs(*g);
    if (!watched) continue;
    size_t place = static_cast<size_t>(watched - ghutis_.data());
    listedChanged_ |= PlaceBit(place);
    if (++watched->listed != 1) return false;
    watched->listedOn = view.cell;
    view.listed.push_back(static_cast<uint8_t>(place));
  }
  view.changesSeen = view.ghutis->changes();
  return true;
}

const eng::Object* MatchInvariants::CountListings() {
  // Stays false if a missing ghuti ends the count early, so partial counts are never adjusted
  // later.
  countsKnown_ = false;
  // Makes Inspect check every ghuti, as a full count does not mark which listings changed.
  listingsCounted_ = true;
  for (Watched& g : ghutis_) {
    g.listed = 0;
    g.listedOn = nullptr;
  }
  for (CellView& view : liveCells_) {
    view.listed.clear();
    view.changesSeen = view.ghutis->changes();
    if (view.ghutis->empty()) continue;
    for (const eng::ObjRef& listed : *view.ghutis) {
      const eng::Object* g = listed.get();
      if (!g) return view.cell;
      if (Watched* watched = WatchedAs(*g)) {
        ++watched->listed;
        watched->listedOn = view.cell;
        view.listed.push_back(static_cast<uint8_t>(watched - ghutis_.data()));
      }
    }
  }
  countsKnown_ = true;
  return nullptr;
}

MatchInvariants::Watched* MatchInvariants::WatchedAs(const eng::Object& g) {
  int i = places_.PlaceOf(g);
  if (i < 0) return nullptr;
  Watched& watched = ghutis_[static_cast<size_t>(i)];
  return watched.object == &g ? &watched : nullptr;
}

void MatchInvariants::FindMoving() {
  // Tried again on each look while it is null, so a controller that appears later is still picked
  // up.
  if (!turn_) turn_ = DiceAndTurn::turn().get();
  if (!cut_) cut_ = CutOff::cut().get();
  const DiceAndTurn* turn = turn_;
  bool walking =
      turn && (turn->AllowMove || !turn->stopTimer.none() || (!turn->_Global.none() && turn->_Global.running()));
  // The chosen ghuti counts as walking only while one of these signs of movement holds; at other
  // times it is judged like the rest.
  walked_ = walking ? turn->_GlobalSelected.get() : nullptr;
  const CutOff* cut = cut_;
  sentBack_ = cut && cut->allow ? cut->Cutted.get() : nullptr;
}

int MatchInvariants::CellNumber(Watched& g) {
  if (g.cell != g.numberedCell) ReadCellNumber(g);
  return g.cellNumber;
}

void MatchInvariants::ReadCellNumber(Watched& g) {
  g.numbered = g.cell;
  g.numberedCell = g.cell;
  // The cell's name is its number. A name that does not start with digits gives 0, as does no
  // cell, and neither falls in the home column range.
  g.cellNumber = g.cell ? std::atoi(g.cell->name().c_str()) : 0;
}

MatchInvariants::Fault MatchInvariants::Check(Watched& g, const HoldingDatas& h) {
  // Taken before judging, so that Changed compares against exactly what this verdict was based on.
  g.seen = {h.stateChanges(), g.listed, g.listedOn, g.object == walked_, g.object == sentBack_};
  g.cell = h.CurrentCell.get();
  // The first fault wins. CheckStill comes last, so a rest is only started for a ghuti whose place
  // and column are in order.
  Fault fault = CheckPlace(g, h);
  if (fault == Fault::None) fault = CheckColumn(g, h);
  if (fault == Fault::None) fault = CheckStill(g, h);
  return fault;
}

MatchInvariants::Fault MatchInvariants::CheckPlace(const Watched& g, const HoldingDatas& h) const {
  // During a move the cell and the lists may disagree for a while, so no verdict is given until it
  // ends.
  if (Moving(*g.object)) return Fault::None;
  if (!h.InBoard) {
    if (g.cell) return Fault::BaseWithCell;
    return g.listed > 0 ? Fault::BaseListed : Fault::None;
  }
  if (!g.cell) return Fault::BoardWithoutCell;
  if (g.listed != 1) return Fault::ListedNotOnce;
  return g.cell != g.listedOn ? Fault::ListedElsewhere : Fault::None;
}

MatchInvariants::Fault MatchInvariants::CheckColumn(Watched& g, const HoldingDatas& h) {
  if (!g.cell) return Fault::None;
  int n = CellNumber(g);
  // The column is the six cells ending at max: with max 58, cells 53 to 58 pass and 59 does not;
  // with max 64, 58 is refused. This holds during a move too.
  if (n > kRingEnd && (n > h.max || n <= h.max - kHomeColumn)) return Fault::OutsideColumn;
  return h.GotOver && n != h.max ? Fault::FinishedOff : Fault::None;
}

MatchInvariants::Fault MatchInvariants::CheckStill(Watched& g, const HoldingDatas& h) {
  if (g.resting) {
    // A colour is also blocked when its player leaves an online match, and its unfinished ghutis
    // stay on the ring, where an opponent may still capture them: the glide home ends this rest and
    // the ghuti rests again in its base.
    if (!g.rest.finished && g.object == sentBack_) {
      g.resting = false;
      restingChanged_ = true;
      return Fault::None;
    }
    return CheckRest(g, h);
  }
  bool mustStay = h.GotOver || blocked_[static_cast<size_t>(g.colour)];
  // A rest begins only once the ghuti has stopped, since its position at that moment is what later
  // looks compare with.
  if (mustStay && !Moving(*g.object)) StartRest(g, h);
  return Fault::None;
}

// Uses the cell read by the last Check, which is still current because this is called directly
// only when the ghuti's state has not changed.
MatchInvariants::Fault MatchInvariants::CheckRest(const Watched& g, const HoldingDatas& h) const {
  if (g.rest.finished && !h.GotOver) return Fault::Unfinished;
  // Ghutis move by their own position; the board under them stays where it is.
  bool stayed = !Moving(*g.object) && g.cell == g.restCell && g.object->parent() == g.rest.parent &&
                g.object->transform.position == g.rest.position;
  return stayed ? Fault::None : Fault::Moved;
}

void MatchInvariants::StartRest(Watched& g, const HoldingDatas& h) {
  // Keeps whether the ghuti had finished: a finished one may never leave its rest, while one that
  // rests only because its colour is blocked may still be sent back.
  g.rest = {h.CurrentCell, g.object->parent(), g.object->transform.position, h.GotOver};
  g.restCell = g.cell;
  g.resting = true;
  restingChanged_ = true;
}

// Needs a live object in g. The column faults use cellNumber, which CheckColumn has just brought
// up to date.
std::string MatchInvariants::Describe(Fault fault, const Watched& g, const HoldingDatas& h) {
  const std::string& name = g.object->name();
  switch (fault) {
    case Fault::BaseWithCell:
      return name + " is in its base but has the cell " + cellName(g.cell);
    case Fault::BaseListed:
      return name + " is in its base but listed on cell " + cellName(g.listedOn);
    case Fault::BoardWithoutCell:
      return name + " is on the board without a cell";
    case Fault::ListedNotOnce:
      return name + " stands on cell " + cellName(g.cell) + " but is listed " + std::to_string(g.listed) +
             " times";
    case Fault::ListedElsewhere:
      return name + " stands on cell " + cellName(g.cell) + " but is listed on " + cellName(g.listedOn);
    case Fault::OutsideColumn:
      return name + " is on cell " + std::to_string(g.cellNumber) + ", outside its home column ending at " +
             std::to_string(h.max);
    case Fault::FinishedOff:
      return name + " is finished on cell " + std::to_string(g.cellNumber);
    case Fault::Unfinished:
      return name + " was finished and is no longer";
    case Fault::Moved:
      return name + " moved after it had to stay where it was";
    case Fault::None:
      break;
  }
  return {};
}
