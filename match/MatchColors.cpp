#include "match/MatchColors.h"

#include <string_view>

const std::array<std::string, 4>& MatchColors::All() {
  static const std::array<std::string, 4> colors{"Red", "Blue", "Yellow", "Green"};
  return colors;
}

int MatchColors::IndexOf(const std::string& color) {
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
