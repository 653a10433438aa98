#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ObjRef.h"
#include "platform/SerialIndex.h"
#include "platform/Vec3.h"

class CellHoldingInfo;
class CutOff;
class DiceAndTurn;
class GhutiList;
class HoldingDatas;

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

  // One cell as this frame reads it: its listing and its object.
  struct CellView {
    const GhutiList* ghutis;
    eng::Object* cell;
  };

  // Finds the 76 cells and the ghutis once per board, and resolves them again after any destroy.
  void Refresh(eng::World& w);
  // Finds the 76 cells and the ghutis of every colour.
  void FindBoard(eng::World& w);
  // Reads each colour's blocked state for this frame, again only when the blocked list has grown;
  // true then.
  bool StartFrame();
  // True when something g's check reads has changed since it was last checked.
  bool Changed(const Watched& g, const HoldingDatas& h) const;
  // Counts every listing of a ghuti on a cell afresh; the cell that lists a ghuti that is gone, or null.
  const eng::Object* ReadListings();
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
  std::vector<Watched> ghutis_;
  std::vector<size_t> resting_;    // the places of the resting ghutis, in order, as last checked
  bool restingChanged_ = true;     // a ghuti began or ended a rest since resting_ was listed
  eng::SerialIndex places_;        // each ghuti's place in ghutis_
  std::array<bool, 4> blocked_{};  // per colour index, this frame
  size_t blockedCount_ = 0;        // the length of the blocked list blocked_ was read from
  bool haveBoard_ = false;
  uint64_t world_ = 0;
  uint64_t destroys_ = 0;       // the world's destroy count when the cells and ghutis were resolved
  bool listingsKnown_ = false;  // the listings counted hold for the cells' lists at listingsRevision_
  uint64_t listingsRevision_ = 0;
  const DiceAndTurn* turn_ = nullptr;  // the board's turn controller, resolved while nothing is destroyed
  const CutOff* cut_ = nullptr;        // the board's capture controller, likewise
  const eng::Object* walked_ = nullptr;
  const eng::Object* sentBack_ = nullptr;
  const std::vector<std::string>* blockedList_ = nullptr;  // the board's blocked colours
  const uint64_t* listings_ = nullptr;  // the world's cell list revision
  const uint64_t* states_ = nullptr;    // the world's ghuti state revision
  uint64_t statesSeen_ = 0;             // the ghuti state revision at the last inspection
  bool seenValid_ = false;  // every ghuti was checked since the board was last resolved
};
