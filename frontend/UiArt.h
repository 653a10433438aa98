#pragma once

#include <string>

#include "frontend/ArtContext.h"
#include "frontend/Pen.h"

namespace frontend {

// The screens and panels around the boards: the splash and menu backdrops, cards and popups, the
// dimming layer behind a popup, the player panels and chat bubbles, text fields, the menu's seats,
// avatar strips and colour bars, the result rows and the alert box.
class UiArt {
 public:
  // Paints category/variant if it is a screen or panel; false otherwise.
  static bool draw(const std::string& category, const std::string& variant, const Pen& pen,
                   const ArtContext& ctx);

 private:
  static bool panel(const std::string& variant, const Pen& pen, const ArtContext& ctx);
  static bool menu(const std::string& variant, const Pen& pen, const ArtContext& ctx);
  static void playerPanel(const Pen& pen, float w, float h, eng::Color c);
  static void lightPanel(const Pen& pen, float w, float h, int colour);
  static void bubble(const Pen& pen, float w, float h);
  static void field(const Pen& pen, float w, float h);
  static void alertBox(const Pen& pen, float w, float h, eng::Color tint);
  static void splash(const Pen& pen, const ArtContext& ctx);
  static void menuBackdrop(const Pen& pen, float w, float h);
};

}  // namespace frontend
