#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ObjRef.h"
#include "platform/Vec3.h"

class CellHoldingInfo;

namespace eng {
class Object;
class World;
}  // namespace eng

// The rules every Ludo match keeps at every frame, checked from outside the game: a ghuti at rest
// is either in its base (off every cell) or listed exactly once, on its own cell; no ghuti stands
// beyond its final cell or in another colour's home column; a finished ghuti stays on its final
// cell and never moves again; once a colour is blocked none of its ghutis moves again. Tests and
// the simulator call Inspect once per frame on the same checker for the whole match.
class MatchInvariants {
 public:
  // Inspects the Ludo board of w; a description of the first broken rule, or empty when all hold.
  std::string Inspect(eng::World& w);

 private:
  // Where a ghuti came to rest once it had to stay there for good.
  struct Rest {
    eng::ObjRef cell;
    eng::Vec3 position;
    bool finished = false;
  };

  // Finds the 76 cells once per board.
  void FindCells(eng::World& w);
  // Notes every listing of a ghuti on a cell; empty when every listed ghuti exists.
  std::string ReadListings();
  // True while g is being walked, entered or sent back.
  static bool Moving(const eng::Object& g);
  // How often g is listed on the cells, and on which cell last.
  int Listings(const eng::Object& g, eng::Object*& on) const;
  // The occupancy rule for one ghuti.
  std::string CheckPlace(const eng::Object& g) const;
  // The final-cell rule for one ghuti.
  static std::string CheckColumn(const eng::Object& g);
  // The stay-still rule for a finished ghuti or one of a blocked colour.
  std::string CheckStill(const eng::Object& g, bool mustStay);

  std::array<eng::CompRef<CellHoldingInfo>, 76> cells_;
  bool haveCells_ = false;
  std::vector<std::pair<const eng::Object*, eng::Object*>> listings_;  // (ghuti, cell) this frame
  std::map<std::string, Rest> still_;
};
