#include "match/MatchColors.h"

const std::array<std::string, 4>& MatchColors::All() {
  static const std::array<std::string, 4> colors{"Red", "Blue", "Yellow", "Green"};
  return colors;
}

int MatchColors::IndexOf(const std::string& color) {
  const auto& all = All();
  for (int i = 0; i < 4; ++i)
    if (all[static_cast<size_t>(i)] == color) return i;
  return -1;
}
