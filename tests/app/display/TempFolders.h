#pragma once

#include <ostream>
#include <string>
#include <vector>

// The temporary folders the display tests make for the game's data, trace and pictures. Each belongs
// to the test running when it was made: it is removed when that test has passed, and kept, with a
// line saying where, when it failed, so a failure can still be looked into.
class TempFolders {
 public:
  // A new empty folder "ludo-display-XXXXXX" in the temporary folder; empty if none could be made.
  static std::string make();
  // Settles the folders made since the last settling: removes them, or keeps them when failed and
  // writes where they are to out; the folders kept.
  static std::vector<std::string> settle(bool failed, std::ostream& out);
};
