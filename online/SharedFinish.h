#pragma once

namespace eng {
class World;
}

// In a room of more than two the match goes on after the first finish, and a ghuti may end its walk
// on a final cell that others already share: the crowded cell then shows only some of them, and a
// hidden ghuti would not notice its own finish until it is shown again, at a later turn change that
// each board may reach at another point of the turns (a colour would be skipped on one board and
// given a turn on another). This marks such a ghuti finished in the frame after its arrival, as it
// would mark itself if it were shown, on every device alike.
class SharedFinish {
 public:
  // Marks every hidden ghuti of w's board that stands on a final cell finished.
  static void Notice(eng::World& w);
};
