#include "online/TurnRecord.h"

#include <vector>

#include "platform/RandomSource.h"

namespace {
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> fields;
  std::string current;
  for (char c : text) {
    if (c == ',') {
      fields.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  fields.push_back(current);
  return fields;
}

std::optional<int> rollValue(const std::string& field) {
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
  std::vector<std::string> f = split(record);
  if (f.size() < 2) return reading;
  std::optional<int> roll = rollValue(f[1]);
  if (f[0] == "t" && roll) reading.roll = roll;
  reading.clockPlayed = f.size() > 4 && f.back() == "clock";
  if (ludoBoard && f.size() >= 4 && f[2] == "t" && roll && !f[3].empty()) {
    reading.ghuti = f[3];
    reading.moveLength = *roll;
  }
  return reading;
}
