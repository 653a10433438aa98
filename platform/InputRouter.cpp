/*
 * Turns taps and typing into changes and callbacks on scene objects. A point is resolved by
 * walking the object trees back to front, and the object found then takes the same path as a
 * direct tap. The focus is a weak handle here plus a flag on the field, changed together; typing,
 * backspace and submit resolve the handle afresh and refuse when the object is gone or hidden.
 */
#include "platform/InputRouter.h"

#include <cmath>

#include "platform/World.h"

namespace eng {

namespace {
bool catchesTaps(const Object& o) {
  return o.button || o.toggle || o.input || (o.image && o.image->blocksTaps);
}

bool contains(const Object& o, Vec3 p) {
  Vec3 c = o.worldPosition();
  Vec3 s = o.worldScale();
  float hw = std::fabs(o.size.x * s.x) / 2, hh = std::fabs(o.size.y * s.y) / 2;
  return p.x >= c.x - hw && p.x <= c.x + hw && p.y >= c.y - hh && p.y <= c.y + hh;
}

// Children are tried last to first and before their parent, so the later sibling wins. A hidden
// object rules out its whole subtree, but a child can be hit outside its parent's rectangle.
Object* topmost(Object& o, Vec3 p) {
  if (!o.activeSelf()) return nullptr;
  const auto& kids = o.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (Object* hit = topmost(**it, p)) return hit;
  return catchesTaps(o) && contains(o, p) ? &o : nullptr;
}
}  // namespace

bool InputRouter::tap(Object& obj) {
  if (obj.isTemplate() || !obj.activeInHierarchy()) return false;
  if (obj.button) {
    if (!obj.button->interactable || !obj.button->onClick) return false;
    // Runs a copy, so the action may replace onClick while it is running.
    auto action = obj.button->onClick;
    action(obj);
    return true;
  }
  if (obj.toggle) {
    obj.toggle->isOn = !obj.toggle->isOn;
    if (obj.toggle->onChanged) {
      auto action = obj.toggle->onChanged;
      action(obj, obj.toggle->isOn);
    }
    return true;
  }
  if (obj.input) {
    clearFocus();
    obj.input->focused = true;
    focus_ = ObjRef(obj);
    return true;
  }
  return false;
}

Object* InputRouter::hitTest(Vec3 p) const {
  auto roots = world_.roots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    if (Object* hit = topmost(**it, p)) return hit;
  return nullptr;
}

bool InputRouter::tapAt(Vec3 p) {
  Object* hit = hitTest(p);
  if (!hit || !(hit->input)) clearFocus();
  return hit ? tap(*hit) : false;
}

bool InputRouter::type(const std::string& text) {
  Object* f = focus_.get();
  if (!f || !f->input || !f->activeInHierarchy()) return false;
  return f->input->insert(text);
}

bool InputRouter::backspace() {
  Object* f = focus_.get();
  if (!f || !f->input || !f->activeInHierarchy()) return false;
  return f->input->backspace();
}

bool InputRouter::submit() {
  Object* f = focus_.get();
  if (!f || !f->input || !f->activeInHierarchy()) return false;
  auto action = f->input->onSubmit;
  // The focus goes before the action runs, so an action that focuses another field keeps that
  // focus.
  clearFocus();
  if (!action) return false;
  action(*f);
  return true;
}

void InputRouter::clearFocus() {
  if (Object* f = focus_.get(); f && f->input) f->input->focused = false;
  focus_ = ObjRef();
}

}  // namespace eng
