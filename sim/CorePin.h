#pragma once

#include <vector>

// Keeps threads on one processor core: the two devices of an online match take turns at every
// frame, and a turn handed to a thread on the same core costs a switch, not a wake-up across
// cores. Does nothing where the system cannot pin threads.
class CorePin {
 public:
  // The cores this process may run on, in order (empty when unknown).
  static std::vector<int> Allowed();
  // The core the calling thread runs on now, or -1 when unknown.
  static int Current();
  // Keeps the calling thread on core from now on; false when it could not.
  static bool PinThisThread(int core);
};
