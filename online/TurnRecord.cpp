/*
 * Builds the comma-separated roll and choice records and reads them back. The writers put the roll
 * in the second field; Read accepts both kinds through one field splitter and leaves unset
 * whatever the text does not bear out.
 */
#include "online/TurnRecord.h"

#include <string_view>

#include "platform/RandomSource.h"

namespace {
// The first four fields of a record and its last, read in place, and how many fields it has.
struct Fields {
  std::string_view first[4];
  std::string_view last;
  size_t count = 0;
};

// The views point into text, so they are valid only as long as it is. Empty text counts as one
// empty field, and a trailing comma adds one.
Fields fieldsOf(std::string_view text) {
  Fields f;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string_view field = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    if (f.count < 4) f.first[f.count] = field;
    f.last = field;
    ++f.count;
    if (comma == std::string_view::npos) return f;
    start = comma + 1;
  }
}

// Exactly one digit from 1 to 6 passes: "06", "7" and "" give nothing.
std::optional<int> rollValue(std::string_view field) {
  if (field.size() != 1 || field[0] < '1' || field[0] > '6') return std::nullopt;
  return field[0] - '0';
}
}  // namespace

std::string TurnRecord::LudoRoll(int roll, const std::string& letter, const std::string& device, int number) {
  return "t," + std::to_string(roll) + "," + letter + ",n," + device + "," + std::to_string(number);
}

std::string TurnRecord::LudoChoice(int roll, const std::string& ghuti, const std::string& device, int number) {
  return "f," + std::to_string(roll) + ",t," + ghuti + "," + device + "," + std::to_string(number);
}

std::string TurnRecord::SnakesRoll(int roll, const std::string& letter, int number) {
  return "t," + std::to_string(roll) + "," + letter + ",n," + std::to_string(number);
}

// Alternates "k" and "f", starting with "k" while the flag is false. Neither is "t", which in the
// third field marks a choice for Read.
std::string TurnRecord::NextLetter(bool& avoidCongesstion) {
  if (avoidCongesstion) {
    avoidCongesstion = false;
    return "f";
  }
  avoidCongesstion = true;
  return "k";
}

int TurnRecord::DrawNumber(eng::RandomSource& random) { return random.range(100000, 9000000); }

TurnRecord::Reading TurnRecord::Read(const std::string& record, bool ludoBoard) {
  Reading reading;
  // Read where the record is kept: a record is read on every device for every turn.
  const Fields f = fieldsOf(record);
  if (f.count < 2) return reading;
  std::optional<int> roll = rollValue(f.first[1]);
  if (f.first[0] == "t" && roll) reading.roll = roll;
  reading.clockPlayed = f.count > 4 && f.last == "clock";
  // "f,5,t,name,dev,123456" gives ghuti "name" and moveLength 5, but no roll, as its first field
  // is not "t".
  if (ludoBoard && f.count >= 4 && f.first[2] == "t" && roll && !f.first[3].empty()) {
    reading.ghuti = std::string(f.first[3]);
    reading.moveLength = *roll;
  }
  return reading;
}
