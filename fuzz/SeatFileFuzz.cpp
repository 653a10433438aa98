// Fuzzes the seat details file from the bytes on disk to the seats' name fields: the file is read
// within its bound, every name that reaches a field is clean, and the seats written back from what
// was read read back the same.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "menu/SavedDetails.h"
#include "platform/DataFolder.h"
#include "platform/Visuals.h"

namespace {
const std::array<std::string, 4> kSeats{"Red", "Blue", "Yellow", "Green"};

// A folder of this process for the file under test, removed at exit.
const std::string& SeatFile() {
  static const std::string path = [] {
    std::string folder = (std::filesystem::temp_directory_path() / "ludo-fuzz-XXXXXX").string();
    if (!::mkdtemp(folder.data())) std::abort();
    static const std::string removed = folder;
    std::atexit([] { std::filesystem::remove_all(removed); });
    return folder + "/PlayerDetails.txt";
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = FuzzCheck::Text(data, size);
  std::ofstream(SeatFile(), std::ios::binary | std::ios::trunc) << bytes;
  std::optional<std::string> line = eng::DataFolder::readFirstLine(SeatFile());
  FuzzCheck::That(line.has_value(), "a regular file is always read");
  const std::string expected =
      bytes.substr(0, std::min(bytes.find_first_of("\r\n"), eng::DataFolder::MaxLineBytes));
  FuzzCheck::That(*line == expected, "the first line is read up to its end or the bound");

  std::vector<std::string> problems;
  const std::array<SavedDetails::SeatRecord, 4> seats = SavedDetails::ParseSeats(*line, kSeats, problems);
  std::string written;
  for (size_t i = 0; i < seats.size(); ++i) {
    // The name goes into a field as the menu puts it there.
    eng::InputField field{"", "", SavedDetails::NameLength, SavedDetails::NameRefused};
    field.insert(seats[i].name.value_or(""));
    FuzzCheck::That(FuzzCheck::FitsField(field.text, SavedDetails::NameLength, SavedDetails::NameRefused),
                    "a name read from the file is clean in its field");
    if (seats[i].avatar)
      FuzzCheck::That(*seats[i].avatar >= 0 && *seats[i].avatar <= SavedDetails::NoAvatar,
                      "avatar positions stay within the strip");
    if (seats[i].type) FuzzCheck::That(SavedDetails::IsPlayerType(*seats[i].type), "types are known types");
    written += SavedDetails::SeatRecordText(field.text, seats[i].avatar.value_or(SavedDetails::NoAvatar),
                                            seats[i].type.value_or("PLAYER")) +
               SavedDetails::RecordEnd;
  }

  // What the menu would save from these seats reads back as saved, with nothing to report.
  std::vector<std::string> again;
  const std::array<SavedDetails::SeatRecord, 4> back = SavedDetails::ParseSeats(written, kSeats, again);
  FuzzCheck::That(again.empty(), "a saved seat line reads back without problems");
  for (size_t i = 0; i < seats.size(); ++i) {
    eng::InputField field{"", "", SavedDetails::NameLength, SavedDetails::NameRefused};
    field.insert(seats[i].name.value_or(""));
    FuzzCheck::That(back[i].name == field.text, "a saved name reads back as saved");
    FuzzCheck::That(back[i].avatar == seats[i].avatar.value_or(SavedDetails::NoAvatar),
                    "a saved avatar reads back as saved");
    FuzzCheck::That(back[i].type == seats[i].type.value_or("PLAYER"), "a saved type reads back as saved");
  }
  return 0;
}
