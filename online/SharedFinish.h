#pragma once

namespace eng {
class World;
}

// In a room of more than two the snakes match goes on after the first finish, and a later ghuti
// may end its walk on cell "100" beside one that finished before: the shared cell then shows only
// the colour on turn, and a hidden ghuti would not notice its own finish until it is shown again,
// by which time its colour may be on turn once more. This marks such a ghuti finished in the frame
// after its arrival, as it would mark itself if it were shown, on every device alike.
class SharedFinish {
 public:
  // Marks every ghuti of w's snakes board that stands on the last cell finished.
  static void Notice(eng::World& w);
};
