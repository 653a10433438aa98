#pragma once

#include "platform/Visuals.h"

namespace frontend {

// What a piece of art is drawn into: its rectangle's size in units (around the pen's origin), the
// image's tint (white: the art's own colours) and the time in seconds for art that moves.
struct ArtContext {
  float w = 0;
  float h = 0;
  eng::Color tint;
  double time = 0;
};

}  // namespace frontend
