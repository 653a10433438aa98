#include "platform/ObjRef.h"

#include "platform/World.h"

namespace eng {

ObjRef::ObjRef(Object* obj) {
  if (!obj) return;
  world_ = obj->world_->id();
  slot_ = obj->slot_;
  generation_ = obj->generation_;
}

Object* ObjRef::get() const {
  if (world_ == 0) return nullptr;
  World* w = World::current();
  if (!w || w->id() != world_) return nullptr;
  return w->resolve(slot_, generation_);
}

bool ObjRef::operator==(const ObjRef& other) const { return get() == other.get(); }

bool ObjRef::is(const Object* obj) const { return obj && get() == obj; }

}  // namespace eng
