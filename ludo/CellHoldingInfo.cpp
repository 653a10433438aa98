#include "ludo/CellHoldingInfo.h"

#include <charconv>
#include <string_view>

#include "ludo/CrowdMarkers.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "platform/World.h"

namespace {
const std::string kSafe = "Safe";
const std::string kPairMode = "InPairMode";
const std::string kUntagged = "Untagged";
constexpr eng::Vec3 kUnitScale{1, 1, 1};
}  // namespace

void CellHoldingInfo::Start() {
  cellHolding = this;
  tagKnown_ = false;
  plainTag_ = false;
}

bool CellHoldingInfo::Refresh() {
  const WinnerList* results = WinnerList::GetWinner().get();
  if (results && results->GameOver) return true;
  red_count = blue_count = yellow_count = green_count = change_count = 0;
  Retag();
  if (Ghutis.size() < 2) return true;
  const SceneManagementGame* scene = SceneManagementGame::SceneManagement().get();
  if (!scene) return false;
  CrowdMarkers::Of(world()).Crowded(*this);
  int turnColour = MatchColors::IndexOf(scene->IsTurnOf);
  CountAndShow(scene->IsTurnOf, turnColour);
  if (change_count >= 2) HideOthers(scene->IsTurnOf);
  // The marker and badge a turn change took in this frame are gone only at its end: new ones
  // come on the next frame.
  if (FlushedThisFrame()) return false;
  ShowMarker(*scene, turnColour);
  ShowBadge(*scene, turnColour);
  return true;
}

void CellHoldingInfo::TurnChanged(uint64_t frame) {
  if (eng::Object* marker = _globalAlert.get(); marker && keptAlert_.is(marker)) CrowdMarkers::Hide(*marker);
  if (eng::Object* badge = _globalCount.get(); badge && keptCount_.is(badge)) CrowdMarkers::Hide(*badge);
  _globalAlert = {};
  _globalCount = {};
  flushedFrame_ = frame;
  flushed_ = true;
  crowdNoted_ = false;
  wake();
}

bool CellHoldingInfo::FlushedThisFrame() const {
  return flushed_ && flushedFrame_ == world().frameCount();
}

void CellHoldingInfo::Retag() {
  eng::Object& cell = object();
  bool pair = Ghutis.size() > 1;
  if (tagKnown_ && tagSeen_ == cell.tagChanges() && (safe_ || pair == paired_)) return;
  safe_ = cell.compareTag(kSafe);
  if (!safe_) cell.setTag(pair ? kPairMode : kUntagged);
  paired_ = pair;
  tagSeen_ = cell.tagChanges();
  tagKnown_ = true;
  plainTag_ = safe_ || !paired_;
}

int& CellHoldingInfo::CountOf(int colour) {
  switch (colour) {
    case 0:
      return red_count;
    case 1:
      return blue_count;
    case 2:
      return yellow_count;
    default:
      return green_count;
  }
}

// Shows the ghutis of the colour on turn and counts every colour on the cell.
void CellHoldingInfo::CountAndShow(const std::string& onTurn, int turnColour) {
  for (const eng::ObjRef& ref : Ghutis) {
    eng::Object* ghuti = ref.get();
    if (!ghuti) continue;
    int colour = MatchColors::IndexOf(ghuti->tag());
    // The colour names differ, so a ghuti of a colour is of the colour on turn when the indices match.
    bool onTurnColour = colour >= 0 ? colour == turnColour : ghuti->tag() == onTurn;
    if (onTurnColour) ghuti->setActive(true);
    if (colour >= 0) ++CountOf(colour);
  }
  for (int colour = 0; colour < 4; ++colour)
    if (CountOf(colour) > 0) ++change_count;
}

// On a cell shared by several colours only the colour on turn stays visible (and tappable).
void CellHoldingInfo::HideOthers(const std::string& onTurn) {
  for (const eng::ObjRef& ref : Ghutis) {
    eng::Object* ghuti = ref.get();
    if (ghuti && ghuti->tag() != onTurn) ghuti->setActive(false);
  }
}

// The mixed-colour marker: one dot (with its count above one) per colour hidden on the cell.
void CellHoldingInfo::ShowMarker(const SceneManagementGame& scene, int turnColour) {
  eng::Object* marker = _globalAlert.get();
  if (!marker) {
    marker = Spawn(scene.AlertPrefab, scene.Canvas, keptAlert_, alertChanged_);
    if (!marker) return;
    _globalAlert = marker;
  }
  for (int colour = 0; colour < 4; ++colour) {
    int count = CountOf(colour);
    if (count == 0 || change_count < 2 || colour == turnColour) continue;
    eng::Object* dot = marker->child(static_cast<size_t>(colour));
    if (!dot) continue;
    if (marker == keptAlert_.get()) alertChanged_ |= 1u << colour;
    dot->setActive(true);
    if (count > 1) SetCount(dot->child(0), count);
  }
  marker->setParent(scene.Canvas.get());
  marker->transform.scale = kUnitScale;
}

// The stack-count badge, made once per turn for a stack of the colour on turn or of the only colour.
void CellHoldingInfo::ShowBadge(const SceneManagementGame& scene, int turnColour) {
  if (_globalCount) return;
  for (int colour = 0; colour < 4; ++colour) {
    int count = CountOf(colour);
    if (count < 2 || (colour != turnColour && change_count != 1)) continue;
    eng::Object* badge = Spawn(scene.countPrefab, scene.Canvas, keptCount_, countChanged_);
    if (!badge) return;
    countChanged_ |= 1u;
    SetCount(badge->child(0), count);
    _globalCount = badge;
    return;
  }
}

eng::Object* CellHoldingInfo::Spawn(const eng::ObjRef& prefab, const eng::ObjRef& canvas, eng::ObjRef& kept,
                                    uint32_t& changed) {
  const eng::Object* templ = prefab.get();
  if (!templ) return nullptr;
  // A copy made anew is as the template has it.
  uint32_t parts = kept ? changed : 0;
  changed = 0;
  return &CrowdMarkers::Show(world(), kept, *templ, canvas.get(), object(), parts);
}

void CellHoldingInfo::SetCount(eng::Object* label, int count) {
  if (!label || !label->text) return;
  char digits[12];
  auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
  std::string_view shown(digits, static_cast<size_t>(end - digits));
  if (label->text->text != shown) label->text->text.assign(shown);
}
