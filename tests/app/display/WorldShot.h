#pragma once

#include <optional>
#include <string>

#include "platform/World.h"
#include "support/PngReader.h"

// Draws a world as the desktop front-end draws it, off screen into a 720 x 1280 picture (one pixel per
// reference unit), writes it as a PNG and reads it back: the pictures the display tests look at.
class WorldShot {
 public:
  // Draws world, writes it to file and returns the picture read back; none, with a test failure that
  // says which step failed, when one does. The art without a painting is written to world's log.
  static std::optional<PngReader::Picture> take(eng::World& world, const std::string& file);
};
