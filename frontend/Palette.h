#pragma once

#include <string>

#include "platform/Visuals.h"

namespace frontend {

// The colours the art is painted in: the four game colours in three shades each, and the shared
// neutrals of the boards and panels.
class Palette {
 public:
  // The colour index of a colour name ("Red" 0 .. "Green" 3), or -1.
  static int indexOf(const std::string& colour);
  // A game colour's main shade.
  static eng::Color base(int colour);
  // A game colour's dark shade, for outlines and shadows.
  static eng::Color dark(int colour);
  // A game colour's light shade, for home columns and fills.
  static eng::Color light(int colour);
  // c mixed toward d by t (0: c, 1: d).
  static eng::Color mix(eng::Color c, eng::Color d, float t);
  // c with alpha a.
  static eng::Color alpha(eng::Color c, uint8_t a);
  // True for the default white tint, meaning "the art's own colours".
  static bool isPlain(eng::Color tint) { return tint.r == 255 && tint.g == 255 && tint.b == 255; }

  static constexpr eng::Color kInk{34, 30, 44, 255};
  static constexpr eng::Color kPaper{252, 250, 244, 255};
  static constexpr eng::Color kShadow{0, 0, 0, 70};
  static constexpr eng::Color kWhite{255, 255, 255, 255};
  static constexpr eng::Color kGold{247, 196, 52, 255};
  static constexpr eng::Color kNight{28, 34, 64, 255};
};

}  // namespace frontend
