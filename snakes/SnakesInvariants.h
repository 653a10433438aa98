#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ObjRef.h"
#include "platform/SerialIndex.h"

class CellHoldingInfo;
class GhutiList;
class HoldingDatas;

namespace eng {
class Object;
class World;
}  // namespace eng

// The rules every snakes-and-ladders match keeps at every frame, checked from outside the game: a
// ghuti at rest is listed exactly once, on its own cell, one of "1" to "100"; a ghuti that has not
// started waits on "1"; no ghuti rests on a snake's mouth or a ladder's foot once its move is over;
// a finished ghuti stays on "100"; the colour on turn is never a finished one while the match goes
// on. Call Inspect once per frame on the same checker for the whole match.
//
// The cells and the ghutis are found once per board and resolved again only after the world has
// destroyed something; the listings of every ghuti are counted in one pass over the cells, and the
// ghutis are looked at again only when a ghuti's state, a cell's list or the moving ghuti changed.
class SnakesInvariants {
 public:
  // Inspects the snakes board of w; a description of the first broken rule, or empty when all hold.
  std::string Inspect(eng::World& w);

 private:
  // One ghuti of the board, with what this frame's inspection has read of it.
  struct Watched {
    eng::ObjRef ghuti;
    eng::CompRef<HoldingDatas> data;
    bool finished = false;  // seen finished in an earlier frame
    eng::ObjRef numbered;   // the cell whose number is cellNumber
    int cellNumber = 0;
    const eng::Object* object = nullptr;        // resolved while nothing is destroyed
    const HoldingDatas* holding = nullptr;      // resolved while nothing is destroyed
    const eng::Object* numberedCell = nullptr;  // numbered, resolved while nothing is destroyed
    int listed = 0;                             // this frame's listings of the ghuti
    const eng::Object* listedOn = nullptr;      // the cell that listed it last
  };
  // What the last inspection of the ghutis read.
  struct Seen {
    uint64_t ghutiStates = 0;  // the world's ghuti state revision
    uint64_t listings = 0;     // the cells' list revision
    const eng::Object* walked = nullptr;
    const eng::Object* jumped = nullptr;
    bool operator==(const Seen&) const = default;
  };
  // One cell as this frame reads it: its listing and its object.
  struct CellView {
    const GhutiList* ghutis;
    const eng::Object* cell;
  };

  // Finds the 100 cells and the ghutis once per board, and resolves them again after any destroy.
  void Refresh(eng::World& w);
  // Finds the 100 cells and the ghutis of every colour.
  void FindBoard(eng::World& w);
  // Counts every listing of a ghuti on a cell.
  void ReadListings();
  // The watched ghuti that is g, or null.
  Watched* WatchedAs(const eng::Object& g);
  // The ghuti the snakes turn controller's routine moves now (its walk, or the dice after one), or null.
  static const eng::Object* Walked();
  // The ghuti that jumps now, or null.
  static const eng::Object* Jumped();
  // The number of cell (g's current cell), read from its name when the cell changes.
  static int CellNumber(Watched& g, eng::Object& cell);
  // The occupancy rules for one ghuti at rest.
  std::string CheckPlace(Watched& g) const;
  // The rule that the colour on turn still plays.
  static std::string CheckTurn();
  // The rule that a finished ghuti stays finished on the last cell.
  static std::string CheckFinished(Watched& g);

  std::array<eng::ObjRef, 100> cells_;
  std::vector<CellView> liveCells_;  // the cells that exist, resolved while nothing is destroyed
  std::vector<Watched> ghutis_;
  eng::SerialIndex places_;  // each ghuti's place in ghutis_
  bool haveBoard_ = false;
  uint64_t world_ = 0;
  uint64_t destroys_ = 0;  // the world's destroy count when the cells and ghutis were resolved
  Seen seen_;
  bool seenValid_ = false;  // seen_ holds what the last inspection of this board read
};
