#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ludo/GhutiList.h"
#include "ludo/HoldingDatas.h"
#include "platform/ObjRef.h"
#include "platform/SerialIndex.h"
#include "platform/Vec3.h"
#include "platform/World.h"

class CellHoldingInfo;
class CutOff;
class DiceAndTurn;

namespace eng {
class Object;
class World;
}  // namespace eng

// The rules every Ludo match keeps at every frame, checked from outside the game: a ghuti at rest
// is either in its base (off every cell) or listed exactly once, on its own cell; no ghuti stands
// beyond its final cell or in another colour's home column; a finished ghuti stays on its final
// cell and never moves again; once a colour is blocked none of its ghutis moves again, but for the
// capture of one its departed player left on the ring, which then stays in its base. Tests and
// the simulator call Inspect once per frame on the same checker for the whole match.
//
// The cells and the ghutis are found once per board and resolved again only after the world has
// destroyed something; a frame's inspection allocates nothing while every rule holds, and counts
// the listings of every ghuti in one pass over the cells, only in frames after a cell's list changed.
// A ghuti's rules are looked at again only when something they read of it has changed: its state,
// its listings, whether it moves, the blocked colours; in between only the ghutis that must stay
// where they rest are looked at, since nothing tells when a ghuti is put elsewhere on screen.
class MatchInvariants {
 public:
  // Inspects the Ludo board of w; a description of the first broken rule, or empty when all hold.
  std::string Inspect(eng::World& w);

 private:
  // The ways a ghuti can break the rules.
  enum class Fault {
    None,
    BaseWithCell,      // in its base but with a cell
    BaseListed,        // in its base but listed on a cell
    BoardWithoutCell,  // on the board without a cell
    ListedNotOnce,     // listed other than once
    ListedElsewhere,   // listed on another cell than its own
    OutsideColumn,     // beyond its final cell or in another colour's home column
    FinishedOff,       // finished off its final cell
    Unfinished,        // finished once and no longer
    Moved,             // moved after it had to stay where it was
  };
  // Where a ghuti came to rest once it had to stay there for good.
  struct Rest {
    eng::ObjRef cell;
    const eng::Object* parent = nullptr;  // the ghuti's parent then, and its position under it
    eng::Vec3 position;
    bool finished = false;
  };
  // What a ghuti's last check read of it, besides its place on screen and its colour's block.
  struct Seen {
    uint32_t states = 0;  // the ghuti's state changes
    int listed = 0;
    const eng::Object* listedOn = nullptr;
    bool walked = false;
    bool sentBack = false;
  };
  // One ghuti of the board, with what this frame's inspection has read of it.
  struct Watched {
    eng::ObjRef ghuti;
    eng::CompRef<HoldingDatas> data;
    int colour = 0;
    eng::ObjRef numbered;  // the cell whose number is cellNumber
    int cellNumber = 0;
    bool resting = false;  // rest holds where it has to stay
    Rest rest;
    const eng::Object* object = nullptr;        // resolved while nothing is destroyed
    const HoldingDatas* holding = nullptr;      // resolved while nothing is destroyed
    const eng::Object* numberedCell = nullptr;  // numbered, resolved while nothing is destroyed
    const eng::Object* restCell = nullptr;      // rest.cell, resolved while nothing is destroyed
    eng::Object* cell = nullptr;                // the cell it stands on this frame
    int listed = 0;                             // this frame's listings of the ghuti
    eng::Object* listedOn = nullptr;            // the cell that listed it last
    Seen seen;                                  // what its last check read
  };

  // One cell as this frame reads it: its listing and its object, and the watched ghutis it listed
  // when its list was last read.
  struct CellView {
    const GhutiList* ghutis;
    eng::Object* cell;
    uint32_t changesSeen = 0;    // the list's changes when it was last read
    std::vector<uint8_t> listed;  // the places in ghutis_ it listed then
  };
  // A resting ghuti as it must stay: its object, the parent it rests under, its position there.
  struct RestView {
    const eng::Object* object;
    const eng::Object* parent;
    eng::Vec3 position;
    size_t place;  // in ghutis_
  };

  // Finds the 76 cells and the ghutis once per board, and resolves them again after any destroy.
  void Refresh(eng::World& w) {
    if (!haveBoard_ || world_ != w.id() || destroys_ != w.destroyedCount()) FindAgain(w);
  }
  // Finds the board again (in another world or before the first) or resolves it after a destroy.
  void FindAgain(eng::World& w);
  // Finds the 76 cells and the ghutis of every colour.
  void FindBoard(eng::World& w);
  // Reads each colour's blocked state for this frame, again only when the blocked list has grown;
  // true then.
  bool StartFrame() {
    if (blockedList_->size() == blockedCount_) return false;
    ReadBlocked();
    return true;
  }
  // Reads each colour's blocked state from the blocked list.
  void ReadBlocked();
  // The rest of an inspection in which only the ghutis whose places have their bit set in changed
  // may read otherwise than at the last one; a description of the first broken rule, or empty.
  std::string CheckChanged(uint32_t changed);
  // The bit of the ghuti at place (none past the 32nd).
  static uint32_t PlaceBit(size_t place) { return place < 32 ? 1u << place : 0; }
  // The bit of the watched ghuti g, or none.
  uint32_t PlaceBit(const eng::Object* g) const;
  // Lists the resting ghutis again when one began or ended a rest.
  void ListResting();
  // The place in ghutis_ of the ghuti whose state h is, or past the end for none.
  size_t WatchedPlace(const HoldingDatas* h) const;
  // True when something g's check reads has changed since it was last checked.
  bool Changed(const Watched& g, const HoldingDatas& h) const;
  // Brings the listings of every ghuti on a cell up to date; the cell that lists a ghuti that is
  // gone, or null.
  const eng::Object* ReadListings();
  // Reads again the listings of one cell whose list changed; false when the counts must be made
  // afresh (a ghuti listed more than once before or after, or a ghuti that is gone).
  bool ReadCell(CellView& view);
  // The view of the cell whose list is list, or null.
  CellView* ViewOf(const void* list);
  // Counts every listing of a ghuti on a cell afresh; the cell that lists a ghuti that is gone, or null.
  const eng::Object* CountListings();
  // The watched ghuti that is g, or null.
  Watched* WatchedAs(const eng::Object& g);
  // Notes which ghutis are being walked, entered or sent back this frame.
  void FindMoving();
  // True while g is being walked, entered or sent back.
  bool Moving(const eng::Object& g) const { return &g == walked_ || &g == sentBack_; }
  // The number of the cell g stands on (0 for none), read from its name when the cell changes.
  static int CellNumber(Watched& g);
  // Reads the number of g's cell from its name.
  static void ReadCellNumber(Watched& g);
  // The first rule g breaks this frame, in the order place, column, stillness.
  Fault Check(Watched& g, const HoldingDatas& h);
  // The occupancy rule for one ghuti.
  Fault CheckPlace(const Watched& g, const HoldingDatas& h) const;
  // The final-cell rule for one ghuti.
  static Fault CheckColumn(Watched& g, const HoldingDatas& h);
  // The stay-still rule for a finished ghuti or one of a blocked colour.
  Fault CheckStill(Watched& g, const HoldingDatas& h);
  // The stay-still rule for a ghuti that has to stay where it rests.
  Fault CheckRest(const Watched& g, const HoldingDatas& h) const;
  // Notes where g has to stay from now on.
  void StartRest(Watched& g, const HoldingDatas& h);
  // The report of fault for g.
  static std::string Describe(Fault fault, const Watched& g, const HoldingDatas& h);

  std::array<eng::CompRef<CellHoldingInfo>, 76> cells_;
  std::vector<CellView> liveCells_;  // the cells that exist, resolved while nothing is destroyed
  bool liveCellsKnown_ = false;      // liveCells_ has been resolved since the last destroy
  std::vector<std::pair<const void*, size_t>> viewsByList_;  // each live cell's list, with its view's place
  GhutiList::ChangeLog listChanges_{};                       // the world's ghuti list changes
  std::vector<Watched> ghutis_;
  std::vector<RestView> resting_;  // the resting ghutis, in order, as last checked
  bool restingChanged_ = true;     // a ghuti began or ended a rest since resting_ was listed
  eng::SerialIndex places_;        // each ghuti's place in ghutis_
  std::array<bool, 4> blocked_{};  // per colour index, this frame
  size_t blockedCount_ = 0;        // the length of the blocked list blocked_ was read from
  bool haveBoard_ = false;
  uint64_t world_ = 0;
  uint64_t destroys_ = 0;       // the world's destroy count when the cells and ghutis were resolved
  bool listingsKnown_ = false;  // the listings counted hold for the cells' lists at listingsRevision_
  bool countsKnown_ = false;    // the listings counted hold for each cell's list at its changesSeen
  bool listingsCounted_ = false;  // this inspection counted the listings afresh
  uint32_t listedChanged_ = 0;    // the bits of the ghutis whose listings this inspection read again
  uint64_t listingsRevision_ = 0;
  const DiceAndTurn* turn_ = nullptr;  // the board's turn controller, resolved while nothing is destroyed
  const CutOff* cut_ = nullptr;        // the board's capture controller, likewise
  const eng::Object* walked_ = nullptr;
  const eng::Object* sentBack_ = nullptr;
  const std::vector<std::string>* blockedList_ = nullptr;  // the board's blocked colours
  const uint64_t* listings_ = nullptr;  // the world's cell list revision
  const HoldingDatas::StateLog* states_ = nullptr;  // the world's ghuti state changes
  uint64_t statesSeen_ = 0;  // the ghuti state revision at the last inspection
  bool seenValid_ = false;  // every ghuti was checked since the board was last resolved
};
