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
  // The room did not relay this device's last values: the kept stream is asked for, once.
  static void Refused(eng::World& w);
  // True while the kept stream asked for has not come.
  static bool Asked(eng::World& w);
  // The kept stream came (or the match is left): a later refusal asks again.
  static void Answered(eng::World& w);
};
