/*
 * Loads the device id from the folder, or draws a new one when the stored line is absent or is not
 * exactly 16 lowercase hex digits.
 */
#include "platform/DeviceIdentity.h"

#include "platform/DataFolder.h"
#include "platform/RandomSource.h"

namespace eng {

namespace {
bool wellFormed(const std::string& id) {
  if (id.size() != 16) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}
}  // namespace

std::string DeviceIdentity::load(const std::string& folder, RandomSource& random) {
  std::string file = folder + "/device-id";
  if (!folder.empty()) {
    if (auto line = DataFolder::readFirstLine(file); line && wellFormed(*line)) return *line;
  }
  static const char* digits = "0123456789abcdef";
  std::string id;
  // The upper bound is excluded, so the index stays within 0 to 15.
  for (int i = 0; i < 16; ++i) id += digits[random.range(0, 16)];
  if (!folder.empty()) DataFolder::writeLine(file, id);
  return id;
}

}  // namespace eng
