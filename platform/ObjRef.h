#pragma once

#include <cstdint>

namespace eng {

class Object;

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
  Object* get() const;
  // The object; only call when the handle is not none.
  Object* operator->() const { return get(); }
  // The object; only call when the handle is not none.
  Object& operator*() const { return *get(); }
  // True while the object exists.
  explicit operator bool() const { return get() != nullptr; }
  // True when both handles name the same object (or both are none).
  bool operator==(const ObjRef& other) const;
  // True when this handle names obj.
  bool is(const Object* obj) const;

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
