#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ObjRef.h"
#include "platform/ResolvedTag.h"

class CellHoldingInfo;

namespace eng {
class Object;
class World;
}  // namespace eng

// The crowded-cell markers and badges of one world's board. Each cell keeps its own marker and
// badge, made from the templates the first time the cell is crowded and from then on shown and
// hidden: a hidden one carries the tag "Spare" in place of "Alert" or "Count", so the board's
// markers are still exactly the objects tagged "Alert" and its badges those tagged "Count". At a
// turn change every marker and badge goes and every cell that was crowded during the turn is woken
// to show its cell for the new colour on turn (a crowded cell otherwise rests between changes).
class CrowdMarkers {
 public:
  // The tag of a hidden marker or badge.
  static const std::string kSpare;

  // The crowded-cell display of w.
  static CrowdMarkers& Of(eng::World& w);

  // Shows the cell's kept copy of templ (made on first use) under canvas at the cell's position,
  // as a fresh copy of the template would be, last among canvas's children. changedParts has bit i
  // set when the cell changed the copy's part i (or what is under it) since the copy was last shown:
  // those parts are put back as the template has them.
  static eng::Object& Show(eng::World& w, eng::ObjRef& kept, const eng::Object& templ, eng::Object* canvas,
                           const eng::Object& cell, uint32_t changedParts);
  // Hides a shown marker or badge kept by a cell.
  static void Hide(eng::Object& shown);
  // Notes a cell crowded now, to be woken at the next turn change.
  void Crowded(CellHoldingInfo& cell);
  // The turn change: hides every cell's marker and badge, destroys any other object tagged "Alert"
  // or "Count", and wakes the cells crowded since the last one.
  void Flush(eng::World& w);

 private:
  // A template's tag, resolved in the world.
  struct TemplateTag {
    eng::ObjRef templ;
    uint32_t tagChanges = 0;  // the template's tag changes when it was resolved
    eng::ResolvedTag tag;
  };
  // The tag of templ, resolved once in w.
  const eng::ResolvedTag& TagOf(eng::World& w, const eng::Object& templ);

  std::vector<eng::CompRef<CellHoldingInfo>> crowded_;
  eng::ResolvedTag spare_;                    // "Spare", resolved in the world
  std::vector<TemplateTag> templateTags_;     // the templates' tags met so far (a few)
  size_t nextTemplate_ = 0;                   // the next one to give up when they are too many
};
