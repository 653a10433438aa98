#pragma once

#include <string>

#include "frontend/ArtContext.h"
#include "frontend/Pen.h"

namespace frontend {

// The turn clock of an online match, drawn on the panel of the colour on turn: a small dial whose
// coloured part shrinks with the seconds left ("clock/N", N from 30 down to 0), green while there is
// time and red in the last ten seconds. The seconds themselves are the panel's text above it.
class ClockArt {
 public:
  // Paints category "clock" with variant the seconds left; false for any other category.
  static bool draw(const std::string& category, const std::string& variant, const Pen& pen,
                   const ArtContext& ctx);
};

}  // namespace frontend
