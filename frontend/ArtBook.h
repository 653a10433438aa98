#pragma once

#include <set>
#include <string>

#include "frontend/ArtContext.h"
#include "frontend/Pen.h"

namespace eng {
class DebugLog;
}

namespace frontend {

// The procedural art behind every art key ("category/variant"): it hands each key to the painter
// of its category. A key nobody paints is drawn as a rounded rectangle in its tint, so nothing is ever
// invisible, and is named once in the debug log.
class ArtBook {
 public:
  // Writes the unknown keys to log (null: nowhere).
  void setLog(eng::DebugLog* log) { log_ = log; }
  // Draws key into ctx's rectangle around pen's origin; false when the key is unknown.
  bool draw(const std::string& key, const Pen& pen, const ArtContext& ctx);
  // True for art whose picture moves with time by itself (the roll prompts, the chosen game's
  // highlight, the connecting spinner).
  static bool moves(const std::string& key);
  // The unknown keys met so far.
  const std::set<std::string>& unknownKeys() const { return unknown_; }

 private:
  static bool paint(const std::string& category, const std::string& variant, const Pen& pen,
                    const ArtContext& ctx);

  eng::DebugLog* log_ = nullptr;
  std::set<std::string> unknown_;
};

}  // namespace frontend
