#include "ludo/CrowdMarkers.h"

#include <algorithm>

#include "ludo/CellHoldingInfo.h"
#include "platform/World.h"

const std::string CrowdMarkers::kSpare = "Spare";

namespace {
constexpr eng::Vec3 kUnitScale{1, 1, 1};
const std::string kAlert = "Alert";
const std::string kCount = "Count";

// Puts back what a cell changes on a marker's or badge's parts (which are shown, what they read)
// as the template has it.
void restoreParts(eng::Object& copy, const eng::Object& templ) {
  size_t n = std::min(copy.childCount(), templ.childCount());
  for (size_t i = 0; i < n; ++i) {
    eng::Object& part = *copy.child(i);
    const eng::Object& original = *templ.child(i);
    part.setActive(original.activeSelf());
    if (part.text && original.text && part.text->text != original.text->text)
      part.text->text = original.text->text;
    restoreParts(part, original);
  }
}
}  // namespace

CrowdMarkers& CrowdMarkers::Of(eng::World& w) {
  return w.context<CrowdMarkers>();
}

eng::Object& CrowdMarkers::Show(eng::World& w, eng::ObjRef& kept, const eng::Object& templ, eng::Object* canvas,
                                const eng::Object& cell, uint32_t changedParts) {
  eng::Object* copy = kept.get();
  if (!copy) {
    copy = &w.instantiate(templ, canvas);
    kept = copy;
  } else {
    // Only the parts the cell changed can differ from the template's.
    size_t n = std::min({copy->childCount(), templ.childCount(), size_t{32}});
    for (size_t i = 0; i < n; ++i) {
      if (!(changedParts >> i & 1u)) continue;
      eng::Object& part = *copy->child(i);
      const eng::Object& original = *templ.child(i);
      part.setActive(original.activeSelf());
      if (part.text && original.text && part.text->text != original.text->text)
        part.text->text = original.text->text;
      restoreParts(part, original);
    }
    copy->transform = templ.transform;
    // Last among the canvas's children, drawn above what is already there, as a new copy is.
    copy->setParent(canvas);
    copy->setAsLastSibling();
    copy->setTag(Of(w).TagOf(w, templ));
    copy->setActive(templ.activeSelf());
  }
  copy->setWorldPosition(cell.worldPosition());
  copy->transform.rotation = 0;
  copy->transform.scale = kUnitScale;
  return *copy;
}

void CrowdMarkers::Hide(eng::Object& shown) {
  shown.setActive(false);
  CrowdMarkers& markers = Of(shown.world());
  if (markers.spare_.world != shown.world().id()) markers.spare_ = shown.world().resolveTag(kSpare);
  shown.setTag(markers.spare_);
}

const eng::ResolvedTag& CrowdMarkers::TagOf(eng::World& w, const eng::Object& templ) {
  // A template keeps its tag unless it is given another.
  for (TemplateTag& known : templateTags_)
    if (known.templ.is(&templ) && known.tagChanges == templ.tagChanges()) return known.tag;
  TemplateTag& made = templateTags_.size() < 4 ? templateTags_.emplace_back() : templateTags_[nextTemplate_++ % 4];
  made = {const_cast<eng::Object*>(&templ), templ.tagChanges(), w.resolveTag(templ.tag())};
  return made.tag;
}

void CrowdMarkers::Crowded(CellHoldingInfo& cell) {
  if (cell.crowdNoted_) return;
  cell.crowdNoted_ = true;
  crowded_.push_back(&cell);
}

void CrowdMarkers::Flush(eng::World& w) {
  uint64_t frame = w.frameCount();
  // A cell notes itself crowded again only in its own update, never during this loop.
  for (const eng::CompRef<CellHoldingInfo>& ref : crowded_)
    if (CellHoldingInfo* cell = ref.get()) cell->TurnChanged(frame);
  crowded_.clear();
  // Anything else tagged as a marker or badge (not kept by a cell) goes as before.
  for (const std::string* tag : {&kAlert, &kCount})
    if (!w.tagged(*tag).empty())
      for (eng::Object* o : w.findAllWithTag(*tag)) w.destroy(o);
}
