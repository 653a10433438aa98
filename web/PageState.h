#pragma once

#include <string>

namespace eng {
class World;
}

namespace web {

// What a page's automation may read of the running game without touching it: the active scene, the
// local colour of an online match, the colour on turn and the dice's face, whether the Ludo board waits
// for a ghuti to be chosen and which ghutis blink for it, the finishing order (and the places with the
// unfinished colours last) and the result panel's rows once the match is over, and every ghuti's cell
// and state with a short digest of them, so that two devices of one match can be told to have ended on
// the same board.
class PageState {
 public:
  // The state of w as one JSON object.
  static std::string Describe(const eng::World& w);
};

}  // namespace web
