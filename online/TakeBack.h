#pragma once

namespace eng {
class World;
}

// Takes back what this device played on a turn whose state stream had already gone to another
// device: the room relayed none of it, so no other board saw that roll or choice. The board asks
// the room for the match's whole kept stream and is rebuilt from it, as after a restart, then plays
// on live, so that every board follows the room's own order of records.
class TakeBack {
 public:
  // The room did not relay this device's last values: the kept stream is asked for, once. ownTurn
  // when they were this device's own turn, which the device that took the role then plays.
  static void Refused(eng::World& w, bool ownTurn);
  // True while the kept stream asked for has not come.
  static bool Asked(eng::World& w);
  // The kept stream came: a later refusal asks again.
  static void Answered(eng::World& w);
  // True once, on the rebuilt board: the turn this device played is another device's to play now
  // (it took the master client before this device's record got through).
  static bool TakeTurnAway(eng::World& w);
};
