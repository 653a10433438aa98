#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ludo/GhutiList.h"
#include "platform/Component.h"
#include "platform/ObjRef.h"
#include "platform/Object.h"

namespace eng {
class Object;
}
class SceneManagementGame;

// One board cell's occupancy: the ghutis standing on it in arrival order, and each frame its pair
// tag and the crowded-cell display for the colour on turn (hiding other colours, the mixed-colour
// marker and the stack-count badge). What a cell shows follows from its list, its tag and the
// colour on turn alone, so after showing it the cell sleeps until its list or its tag changes or
// the turn changes (CrowdMarkers wakes the crowded cells then); a frame in which nothing of that
// changes would show the same.
class CellHoldingInfo : public eng::ComponentOf<CellHoldingInfo> {
  // What a settled cell reads in a frame is kept together at the front: the tag as last seen here,
  // then the listing and the counts.
  bool tagKnown_ = false;  // safe_ and paired_ describe the tag as it was at tagSeen_ changes
  bool safe_ = false;
  bool paired_ = false;
  bool plainTag_ = false;  // the tag was known to be one a cell with fewer than two ghutis keeps
  uint32_t tagSeen_ = 0;

 public:
  // Points cellHolding at this component; the tag is read afresh at the next update.
  void Start() override;
  // Re-tags the cell and shows a crowded cell for the colour on turn (nothing once the match is over).
  void Update() override {
    if (!Settled() && !Refresh()) return;
    Ghutis.wakesOnChange(*this);
    sleep();
  }
  // The turn changed in frame: the marker and badge go, and the cell shows itself again for the
  // colour on turn from the next frame on.
  void TurnChanged(uint64_t frame);
  // The list has changed: the cell looks again unless it has nothing to do (fewer than two ghutis,
  // clear counts, its tag as left).
  void ListChanged() {
    if (!Settled()) wake();
  }

  GhutiList Ghutis;
  int red_count = 0;
  int blue_count = 0;
  int yellow_count = 0;
  int green_count = 0;
  int change_count = 0;
  bool OverType = false;
  eng::CompRef<CellHoldingInfo> cellHolding;
  eng::ObjRef _globalAlert;
  eng::ObjRef _globalCount;

 private:
  // True when an update would change nothing: fewer than two ghutis, clear counts, the tag as left.
  bool Settled() const {
    return Ghutis.size() < 2 && (red_count | blue_count | yellow_count | green_count | change_count) == 0 &&
           plainTag_ && tagSeen_ == object().tagChanges();
  }
  // The update of a cell that is not settled; false when it must look again next frame.
  bool Refresh();
  // Sets the pair tag (a safe cell keeps its tag), reading the tag only after it has changed.
  void Retag();
  int& CountOf(int colour);
  void CountAndShow(const std::string& onTurn, int turnColour);
  void HideOthers(const std::string& onTurn);
  void ShowMarker(const SceneManagementGame& scene, int turnColour);
  void ShowBadge(const SceneManagementGame& scene, int turnColour);
  // Shows the cell's kept copy of prefab under canvas, or null without a template; changed holds
  // the parts of the copy this cell changed since it was last shown, and is cleared.
  eng::Object* Spawn(const eng::ObjRef& prefab, const eng::ObjRef& canvas, eng::ObjRef& kept, uint32_t& changed);
  // True in the frame of a turn change: the marker and badge it took are gone only at its end.
  bool FlushedThisFrame() const;
  static void SetCount(eng::Object* label, int count);

  friend class CrowdMarkers;
  eng::ObjRef keptAlert_;  // the cell's own marker, shown or hidden
  eng::ObjRef keptCount_;  // the cell's own badge, shown or hidden
  uint32_t alertChanged_ = 0;  // the marker's parts (one per colour) shown since it was last shown anew
  uint32_t countChanged_ = 0;  // likewise for the badge's parts
  uint64_t flushedFrame_ = 0;
  bool flushed_ = false;     // flushedFrame_ holds a turn change
  bool crowdNoted_ = false;  // noted crowded since the last turn change
};
