/*
 * Supplies the colour list, built once on first use, in IndexOf's order.
 */
#include "match/MatchColors.h"

const std::array<std::string, 4>& MatchColors::All() {
  static const std::array<std::string, 4> colors{"Red", "Blue", "Yellow", "Green"};
  return colors;
}
