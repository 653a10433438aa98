#pragma once

namespace eng {
class Object;
struct Sprite;
}  // namespace eng

// The dice's shown face on either board: its first child carries the face picture and the
// animation whose flag "Shake" tumbles it while a roll is under way.
class DiceFace {
 public:
  // Switches the face's animation on and sets "Shake".
  static void Shake(eng::Object* dice);
  // Clears "Shake", switches the animation off, shows face and stands the face upright.
  static void Settle(eng::Object* dice, const eng::Sprite& face);
};
