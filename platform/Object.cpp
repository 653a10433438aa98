/*
 * Carries out the operations of a scene object that involve its parent, children, components or
 * world. Names, tags, parents and new components are passed on to the world, so that its records
 * follow the object. Visibility is cached against a world-wide change count, while world position
 * and scale are worked out up the parent chain on each call.
 */
#include "platform/Object.h"

#include <algorithm>
#include <iterator>

#include "platform/World.h"

namespace eng {

Object::Object(World* world, detail::ChangeCounts* worldChanges, uint32_t slot, uint32_t generation,
               uint64_t serial, std::string name, bool isTemplate)
    : worldChanges_(worldChanges),
      template_(isTemplate),
      world_(world),
      slot_(slot),
      generation_(generation),
      serial_(serial),
      name_(std::move(name)) {}

Object::~Object() = default;

void Object::setName(const std::string& name) {
  if (name == name_) return;
  // While the index is updated, name_ still holds the old name and the new one is passed
  // alongside.
  world_->reindexName(*this, name);
  name_ = name;
}

void Object::setTag(const std::string& tag) {
  if (tag == tag_) return;
  world_->reindexTag(*this, tag);
  tag_ = tag;
  ++tagChanges_;
  for (auto& c : components_) c->wake();
}

// Falls back to the text path for a template, for an object without a tag list, and for a tag from
// another world, whose list does not belong here.
void Object::setTag(const ResolvedTag& tag) {
  // Each tag has a list of its own: the same list is the same tag, another list another tag.
  if (template_ || !tagList_ || !tag.list || tag.world != world_->id()) return setTag(tag.name);
  if (tag.list == tagList_) return;
  world_->moveTag(*this, *tag.list);
  tag_ = tag.name;
  ++tagChanges_;
  for (auto& c : components_) c->wake();
}

// An active object asks its parent through the parent's own cache, so the walk stops at the first
// ancestor with a current answer. Storing the shown count makes the answer stale at the next
// change.
bool Object::readActiveInHierarchy() const {
  activeInHierarchy_ = active_ && (!parent_ || parent_->activeInHierarchy());
  activeSeen_ = worldChanges_->shown;
  return activeInHierarchy_;
}

Object* Object::findChild(const std::string& name) const {
  for (Object* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

size_t Object::siblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

bool Object::holdsAwakeComponents() const {
  for (const auto& c : components_)
    if (!c->asleep()) return true;
  for (const Object* child : children_)
    if (child->holdsAwakeComponents()) return true;
  return false;
}

bool Object::holdsComponents() const {
  if (!components_.empty()) return true;
  for (const Object* child : children_)
    if (child->holdsComponents()) return true;
  return false;
}

void Object::setParent(Object* parent) {
  if (parent == parent_) return;
  world_->reparent(*this, parent);
}

void Object::setAsLastSibling() {
  if (!parent_ || parent_->children_.back() == this) return;
  // Only the order among siblings changes: what is shown and what is updated stay as they are.
  // An object put last is often put last again soon: it is looked for from the end.
  auto& siblings = parent_->children_;
  auto back = std::find(siblings.rbegin(), siblings.rend(), this);
  if (back != siblings.rend()) {
    // base() points one past the element found, hence the step back. Rotating A, B, C, D at B
    // gives A, C, D, B.
    auto at = std::prev(back.base());
    std::rotate(at, at + 1, siblings.end());
  }
}

Vec3 Object::worldScale() const {
  Vec3 s = transform.scale;
  for (const Object* p = parent_; p; p = p->parent_) s = s * p->transform.scale;
  return s;
}

Vec3 Object::worldPosition() const {
  Vec3 local = transform.position;
  if (!parent_) return local;
  if (parent_->layout) local = local + parent_->layout->slot(siblingIndex());
  // The layout slot is added before scaling, so it scales with the parent: a root parent at 10
  // with scale 2 puts a local 3 at 16.
  return parent_->worldPosition() + local * parent_->worldScale();
}

void Object::setWorldPosition(Vec3 p) {
  if (!parent_) {
    transform.position = p;
    return;
  }
  Vec3 scale = parent_->worldScale();
  // Undoes worldPosition: 16 under a parent at 10 with scale 2 gives 6 / 2 = 3, less any layout
  // slot. On an axis of zero scale the quotient is taken as 0 instead of dividing.
  auto safeDiv = [](float a, float b) { return b == 0 ? 0 : a / b; };
  Vec3 rel = p - parent_->worldPosition();
  Vec3 local{safeDiv(rel.x, scale.x), safeDiv(rel.y, scale.y), safeDiv(rel.z, scale.z)};
  if (parent_->layout) local = local - parent_->layout->slot(siblingIndex());
  transform.position = local;
}

void Object::attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // The world is told last, when the component already has its owner and its place in the list;
  // raw is needed because c is empty after the move.
  world_->componentAdded(*raw);
}

}  // namespace eng
