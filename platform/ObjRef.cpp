/*
 * Makes a weak handle by copying the object's world id, slot and generation.
 */
#include "platform/ObjRef.h"

#include "platform/World.h"

namespace eng {

ObjRef::ObjRef(Object* obj) {
  if (!obj) return;
  world_ = obj->world_->id();
  slot_ = obj->slot_;
  generation_ = obj->generation_;
}

}  // namespace eng
