#pragma once

// Puts every match-wide value back to its start value, as at program start: the simulator does this
// before each match it plays on a thread, and tests before each world they boot.
class MatchDefaults {
 public:
  // Restores the start values of every match-wide member and match-wide reference.
  static void Restore();
};
