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
// marker and the stack-count badge). A cell with fewer than two ghutis whose counts are clear and
// whose tag has not changed since it was last set has nothing to do in a frame: it sleeps until its
// list or its tag changes.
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
    if (!Settled()) Refresh();
    if (Settled()) {
      Ghutis.wakesOnChange(*this);
      sleep();
    }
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
  // The update of a cell that is not settled.
  void Refresh();
  // Sets the pair tag (a safe cell keeps its tag), reading the tag only after it has changed.
  void Retag();
  int& CountOf(int colour);
  void CountAndShow(const std::string& onTurn, int turnColour);
  void HideOthers(const std::string& onTurn);
  void ShowMarker(const SceneManagementGame& scene, int turnColour);
  void ShowBadge(const SceneManagementGame& scene, int turnColour);
  eng::Object* Spawn(const eng::ObjRef& prefab, const eng::ObjRef& canvas);
  static void SetCount(eng::Object* label, int count);
};
