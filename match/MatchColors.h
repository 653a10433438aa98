#pragma once

#include <array>
#include <string>
#include <string_view>

// The colour vocabulary and the scene names: the four colours in their fixed order ("Red" 0,
// "Blue" 1, "Yellow" 2, "Green" 3), the two game types and the four scenes.
class MatchColors {
 public:
  // "Red", "Blue", "Yellow", "Green", in colour-index order.
  static const std::array<std::string, 4>& All();
  // The colour's index (0 to 3), or -1 for a text that is not a colour.
  static int IndexOf(const std::string& color) {
    // Each colour name has a length of its own.
    std::string_view text(color);
    switch (text.size()) {
      case 3:
        return text == std::string_view("Red") ? 0 : -1;
      case 4:
        return text == std::string_view("Blue") ? 1 : -1;
      case 6:
        return text == std::string_view("Yellow") ? 2 : -1;
      case 5:
        return text == std::string_view("Green") ? 3 : -1;
      default:
        return -1;
    }
  }
  // True for exactly "Red", "Blue", "Yellow" or "Green".
  static bool IsColor(const std::string& text) { return IndexOf(text) >= 0; }

  static inline const std::string Ludo = "Ludo";
  static inline const std::string Snake = "Snake";
  static inline const std::string SplashScene = "Splash";
  static inline const std::string MenuScene = "Menu";
  static inline const std::string LudoScene = "GamePlay";
  static inline const std::string SnakeScene = "GamePlaySnake";
};
