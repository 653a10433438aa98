#pragma once

#include <cstdint>
#include <vector>

namespace eng {

class Object;

namespace detail {
// One slot of a world's object table: the object living there and the slot's generation.
struct SlotEntry {
  Object* object = nullptr;
  uint32_t generation = 1;
};
// A world's object table, which handles resolve through.
struct SlotTable {
  uint64_t world = 0;
  std::vector<SlotEntry> entries;
};
// The object table of the running thread's world.
inline thread_local const SlotTable* currentSlots = nullptr;
}  // namespace detail

// A weak handle to a scene object: it reads as none once the object has been destroyed, and in any
// world other than the one that made it.
class ObjRef {
 public:
  ObjRef() = default;
  // A handle to obj; none when obj is null.
  ObjRef(Object* obj);  // NOLINT: implicit by design, handles are made from objects everywhere
  // A handle to obj.
  ObjRef(Object& obj) : ObjRef(&obj) {}  // NOLINT

  // The object, or null when it is none.
  Object* get() const {
    const detail::SlotTable* t = detail::currentSlots;
    if (!t || t->world != world_ || slot_ >= t->entries.size()) return nullptr;
    const detail::SlotEntry& e = t->entries[slot_];
    return e.generation == generation_ ? e.object : nullptr;
  }
  // The object; only call when the handle is not none.
  Object* operator->() const { return get(); }
  // The object; only call when the handle is not none.
  Object& operator*() const { return *get(); }
  // True while the object exists.
  explicit operator bool() const { return get() != nullptr; }
  // True when both handles name the same object (or both are none).
  bool operator==(const ObjRef& other) const { return get() == other.get(); }
  // True when this handle names obj.
  bool is(const Object* obj) const { return obj && get() == obj; }
  // True when both handles were made from the same object (so name it alike, or are both none),
  // told without looking the object up.
  bool sameAs(const ObjRef& other) const {
    return world_ == other.world_ && slot_ == other.slot_ && generation_ == other.generation_;
  }

 private:
  uint64_t world_ = 0;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// A weak handle to a component: none once its object has been destroyed.
template <class T>
class CompRef {
 public:
  CompRef() = default;
  // A handle to the component c (none when c is null).
  CompRef(T* c);  // NOLINT

  // The component, or null.
  T* get() const { return object_ ? component_ : nullptr; }
  // The component; only call when not none.
  T* operator->() const { return get(); }
  // True while the component's object exists.
  explicit operator bool() const { return get() != nullptr; }
  // The object carrying the component.
  ObjRef object() const { return object_; }

 private:
  ObjRef object_;
  T* component_ = nullptr;
};

}  // namespace eng
