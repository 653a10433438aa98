#pragma once

#include <string>

#include "platform/ObjRef.h"
#include "platform/Vec3.h"

namespace eng {

class Object;
class World;

// Taps and typing, exactly as a player gives them: a tap reaches an object only when it is visible
// and interactable; a tap at a point goes to the topmost object there that catches taps; a tapped
// text field takes the focus and typing goes into it.
class InputRouter {
 public:
  explicit InputRouter(World& world) : world_(world) {}
  // Taps obj: runs its button, flips its toggle or focuses its field; false when refused.
  bool tap(Object& obj);
  // Taps whatever is topmost at point p (reference frame); false when nothing took the tap.
  bool tapAt(Vec3 p);
  // The topmost visible object at p that catches taps, or null.
  Object* hitTest(Vec3 p) const;
  // Types text into the focused field; false when no field has the focus.
  bool type(const std::string& text);
  // Deletes the last character of the focused field.
  bool backspace();
  // Enter in the focused field: drops the focus and runs the field's submit action; false when no
  // field has the focus or the field has no such action.
  bool submit();
  // The focused field's object, or null.
  Object* focused() const { return focus_.get(); }
  // Drops the focus.
  void clearFocus();

 private:
  World& world_;
  ObjRef focus_;
};

}  // namespace eng
