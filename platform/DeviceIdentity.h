#pragma once

#include <string>

namespace eng {

class RandomSource;

// The device identifier: a random text made once per install and kept in the data folder. It is
// never derived from the hardware, since it travels to the other players.
class DeviceIdentity {
 public:
  // The identifier kept in folder (made from random and stored on first use; kept in memory only
  // when folder is empty or cannot be written).
  static std::string load(const std::string& folder, RandomSource& random);
};

}  // namespace eng
