#pragma once

#include <string>

#include "frontend/ArtContext.h"
#include "frontend/Pen.h"

namespace frontend {

// The controls: captioned buttons in their colours, the round icon buttons of the top bars (leave,
// sound, console, chat), the sound-off mark, the pulsing roll prompts, the menu's colour swatches
// (with each colour's mark) and the two game cards with their highlight.
class ButtonArt {
 public:
  // Paints category/variant if it is a control; false otherwise.
  static bool draw(const std::string& category, const std::string& variant, const Pen& pen,
                   const ArtContext& ctx);

 private:
  static bool button(const std::string& variant, const Pen& pen, const ArtContext& ctx);
  static void pill(const Pen& pen, float w, float h, eng::Color c);
  static void iconButton(const Pen& pen, float d);
  static void leaveIcon(const Pen& pen, float d);
  static void soundOff(const Pen& pen, float d);
  static void vibrateIcon(const Pen& pen, float d);
  static void rollPrompt(const Pen& pen, const ArtContext& ctx);
  static void arrowPrompt(const Pen& pen, const ArtContext& ctx);
  static void swatch(const Pen& pen, int colour, bool chosen, float w, float h);
  static void ludoCard(const Pen& pen, float w, float h);
  static void snakeCard(const Pen& pen, float w, float h);
  static void cardFrame(const Pen& pen, float w, float h, eng::Color top);
  static void highlight(const Pen& pen, float w, float h, double time);
};

}  // namespace frontend
