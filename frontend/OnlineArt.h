#pragma once

#include <string>

#include "frontend/ArtContext.h"
#include "frontend/Pen.h"

namespace frontend {

// The art of online play on the menu: the lobby row with its empty avatar and colour places and the
// colour-change button, and the turning ring of the waiting and connecting panels.
class OnlineArt {
 public:
  // Paints category/variant if it is online art ("online/..."); false otherwise.
  static bool draw(const std::string& category, const std::string& variant, const Pen& pen,
                   const ArtContext& ctx);

 private:
  static void row(const Pen& pen, float w, float h);
  static void noAvatar(const Pen& pen, float r);
  // A computer seat's picture: a robot's head.
  static void computer(const Pen& pen, float r);
  static void noColor(const Pen& pen, float w, float h);
  static void changeColor(const Pen& pen, float d);
  static void spinner(const Pen& pen, float r);
};

}  // namespace frontend
