#pragma once

#include <string>

#include "frontend/ArtContext.h"
#include "frontend/Pen.h"

namespace frontend {

// The chat's speech bubbles on the boards: a white rounded bubble whose tail points at its player
// panel, above or below it ("speech/down-left", "speech/down-right", "speech/up-left",
// "speech/up-right": the tail's direction and the side it sits on).
class ChatArt {
 public:
  // Paints category/variant if it is a speech bubble; false otherwise.
  static bool draw(const std::string& category, const std::string& variant, const Pen& pen,
                   const ArtContext& ctx);
};

}  // namespace frontend
