#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Vec3.h"
#include "platform/World.h"
#include "support/PngReader.h"
#include "tests/support/OnlineDevices.h"

// Draws a world as the desktop front-end draws it, off screen into a 720 x 1280 picture (one pixel per
// reference unit), writes it as a PNG and reads it back: the pictures the display tests look at.
class WorldShot {
 public:
  // Draws world, writes it to file and returns the picture read back; none, with a test failure that
  // says which step failed, when one does. The art without a painting is written to world's log.
  static std::optional<PngReader::Picture> take(eng::World& world, const std::string& file);
  // Takes device d's world to file in the device's thread, expecting every art key of it to have a
  // painting; an empty picture when the shot fails.
  static PngReader::Picture OfDevice(OnlineDevices& devices, OnlineDevices::Device d,
                                     const std::string& file);
  // The pixel at reference point p (origin at the centre, y up) of a 720 x 1280 picture.
  static std::array<uint8_t, 3> At(const PngReader::Picture& picture, eng::Vec3 p);
};
