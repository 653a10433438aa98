#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Component.h"
#include "platform/ObjRef.h"
#include "platform/ResolvedTag.h"
#include "platform/Vec3.h"
#include "platform/Visuals.h"

namespace eng {

class World;

namespace detail {
// The world's counts of changes that the frame loop and the objects keep answers by.
struct ChangeCounts {
  uint64_t schedule = 1;  // anything that can alter which components a frame updates
  uint64_t shown = 1;     // an active flag or a parent that changes
  uint64_t slept = 0;     // components gone to sleep
};
}  // namespace detail

// Position, rotation (degrees) and scale of an object, local to its parent.
struct Transform {
  Vec3 position;
  float rotation = 0;
  Vec3 scale{1, 1, 1};
};

// A scene object: a name, a tag, an active flag, a parent and ordered children, a local transform,
// a rectangle size, optional visual parts the front-end draws, and components. Objects are owned by
// their world; keep ObjRef handles to them, never raw pointers.
class Object {
  // What the frame loop and the cells read of every object in every frame, kept together at the
  // front of the object.
  mutable uint64_t activeSeen_ = 0;     // the world's shown count activeInHierarchy_ was read at
  detail::ChangeCounts* worldChanges_;  // the world's counts of changes
  mutable bool activeInHierarchy_ = false;
  bool active_ = true;
  bool destroyRequested_ = false;
  bool template_ = false;
  uint32_t tagChanges_ = 0;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;

 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  // The object's name.
  const std::string& name() const { return name_; }
  // Renames the object (the world's name index follows).
  void setName(const std::string& name);
  // The tag of an object that has not been given one.
  static inline const std::string kUntagged = "Untagged";
  // The object's tag ("Untagged" unless set).
  const std::string& tag() const { return tag_; }
  // Sets the tag (the world's tag index follows).
  void setTag(const std::string& tag);
  // Sets a tag resolved in this object's world, as setTag(tag.name) would.
  void setTag(const ResolvedTag& tag);
  // True when the tag equals tag exactly.
  bool compareTag(const std::string& tag) const { return tag_ == tag; }
  // How many times the tag has changed: while it stays the same, so does the tag.
  uint32_t tagChanges() const { return tagChanges_; }

  // The object's own active flag ("shown").
  bool activeSelf() const { return active_; }
  // Shows or hides the object.
  void setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    // Which components a frame updates changes only when some awake ones are carried here or below:
    // a sleeping one is looked at again when it wakes.
    if (holdsAwakeComponents()) ++worldChanges_->schedule;
    ++worldChanges_->shown;
  }
  // True when the object or one of the objects below it carries a component.
  bool holdsComponents() const;
  // True when the object or one of the objects below it carries a component that is awake.
  bool holdsAwakeComponents() const;
  // True when the object and all its parents are active (it is visible).
  bool activeInHierarchy() const { return activeAt(worldChanges_->shown); }

  // The parent, or null for a root object.
  Object* parent() const { return parent_; }
  // Number of children.
  size_t childCount() const { return children_.size(); }
  // The child at index i, or null.
  Object* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  // The first child with the given name, or null.
  Object* findChild(const std::string& name) const;
  // The children in order.
  const std::vector<Object*>& children() const { return children_; }
  // Index among the parent's children (0 for a root).
  size_t siblingIndex() const;
  // Moves the object under parent (null: to the roots), as its last child; keeps the local transform.
  void setParent(Object* parent);
  // Moves the object to the end of its parent's children, drawn above its siblings.
  void setAsLastSibling();
  // Position in the reference frame, through every parent's position, scale and layout slot.
  Vec3 worldPosition() const;
  // Moves the object so that its world position becomes p.
  void setWorldPosition(Vec3 p);
  // Product of the scales of the object and its parents.
  Vec3 worldScale() const;

  // Adds a component of type T, constructed from args.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  // The first component of type T, or null.
  template <class T>
  T* getComponent() const {
    for (const auto& c : components_) {
      if (c->typeKey() == &ComponentKey<T>::key) return static_cast<T*>(c.get());
      if (c->typeKey() == nullptr || !MadeThroughComponentOf<T>::value)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  // All components in order.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // A weak handle to this object.
  ObjRef ref() { return ObjRef(this); }
  // The world that owns the object.
  World& world() const { return *world_; }
  // True for a template (and its children): never found, updated or drawn; only copied.
  bool isTemplate() const { return template_; }
  // True once destroy has been requested.
  bool destroyRequested() const { return destroyRequested_; }
  // Creation order within the world.
  uint64_t serial() const { return serial_; }

  Transform transform;
  Vec3 size;  // width and height of the object's rectangle, for drawing and taps
  std::optional<Image> image;
  std::optional<Text> text;
  std::optional<InputField> input;
  std::optional<Toggle> toggle;
  std::optional<Button> button;
  std::optional<Animator> animator;
  std::optional<LayoutArea> layout;

 private:
  friend class World;
  friend class ObjRef;
  friend class Component;
  Object(World* world, detail::ChangeCounts* worldChanges, uint32_t slot, uint32_t generation,
         uint64_t serial, std::string name, bool isTemplate);
  void attach(std::unique_ptr<Component> c);
  // activeInHierarchy, with the world's shown count already read.
  bool activeAt(uint64_t shown) const {
    return activeSeen_ == shown ? activeInHierarchy_ : readActiveInHierarchy();
  }
  // Walks the parents for activeInHierarchy and keeps the answer until the world next changes.
  bool readActiveInHierarchy() const;

  World* world_;
  uint32_t slot_;
  uint32_t generation_;
  uint64_t serial_;
  std::string name_;
  std::string tag_ = kUntagged;
  // The world's name and tag lists the object is in; for a template, the lists its copies go into,
  // found at its first copy.
  mutable std::vector<Object*>* nameList_ = nullptr;
  mutable std::vector<Object*>* tagList_ = nullptr;
  std::vector<Object*> children_;
};

}  // namespace eng
