#pragma once

#include <string>

#include "frontend/ArtContext.h"
#include "frontend/Pen.h"

namespace frontend {

// The six avatars, each a round badge with its own face (sun, cat, robot, bear, frog, owl) so that
// players tell them apart at a glance, and the selection marker drawn over a chosen avatar.
class AvatarArt {
 public:
  // Paints category/variant if it is an avatar; false otherwise.
  static bool draw(const std::string& category, const std::string& variant, const Pen& pen,
                   const ArtContext& ctx);

 private:
  static void arc(const Pen& pen, float cx, float cy, float r, float from, float to, float width,
                  eng::Color c);
  static void eyes(const Pen& pen, float dx, float y, float r, eng::Color white, eng::Color pupil);
  static void sun(const Pen& pen, float r);
  static void cat(const Pen& pen, float r);
  static void robot(const Pen& pen, float r);
  static void bear(const Pen& pen, float r);
  static void frog(const Pen& pen, float r);
  static void owl(const Pen& pen, float r);
  static void marker(const Pen& pen, float r);
};

}  // namespace frontend
