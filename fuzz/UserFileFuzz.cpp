// Fuzzes the user details line: the online name read back is clean and within a name field's limit,
// the avatar number is one of the avatars, and a line written from what was read reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "menu/SavedDetails.h"

namespace {
constexpr int kAvatars = 6;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line = FuzzCheck::Text(data, size);
  std::vector<std::string> problems;
  const SavedDetails::UserRecord user = SavedDetails::ParseUser(line, kAvatars, problems);
  if (user.name) {
    FuzzCheck::That(!user.name->empty(), "a name read back is never empty");
    FuzzCheck::That(FuzzCheck::FitsField(*user.name, SavedDetails::NameLength, SavedDetails::NameRefused),
                    "a name read back is clean and fits a name field");
  }
  if (user.avatar)
    FuzzCheck::That(*user.avatar >= 1 && *user.avatar <= kAvatars, "avatar numbers stay in range");
  FuzzCheck::That((user.name && user.avatar) || !problems.empty(), "a line that gives less is reported");
  if (!user.name || !user.avatar) return 0;

  std::vector<std::string> again;
  const std::string written = *user.name + SavedDetails::FieldSeparator + std::to_string(*user.avatar);
  const SavedDetails::UserRecord back = SavedDetails::ParseUser(written, kAvatars, again);
  FuzzCheck::That(again.empty() && back.name == user.name && back.avatar == user.avatar,
                  "a saved user line reads back as saved");
  return 0;
}
