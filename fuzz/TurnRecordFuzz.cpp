// Fuzzes the reader of received turn records: a reading asks only for rolls of 1 to 6 and for
// ghutis named by a whole field, the snakes board never asks for a choice, and every record the
// writers make is read back as written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "online/TurnRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string record = FuzzCheck::Text(data, size);
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    const size_t comma = record.find(',', start);
    fields.push_back(record.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  for (bool ludo : {true, false}) {
    const TurnRecord::Reading reading = TurnRecord::Read(record, ludo);
    if (reading.roll) {
      FuzzCheck::That(*reading.roll >= 1 && *reading.roll <= 6, "a replayed roll is 1 to 6");
      FuzzCheck::That(
          fields[0] == "t" && fields[1] == std::to_string(*reading.roll),
          "only a record whose first field is \"t\" asks for a roll, the one in its second field");
    }
    if (reading.ghuti) {
      FuzzCheck::That(ludo, "the snakes board never replays a choice");
      FuzzCheck::That(
          fields.size() >= 4 && fields[2] == "t" && fields[3] == *reading.ghuti && !fields[3].empty(),
          "a choice names the ghuti of the fourth field when the third is \"t\"");
      FuzzCheck::That(reading.moveLength >= 1 && reading.moveLength <= 6 &&
                          fields[1] == std::to_string(reading.moveLength),
                      "a choice spends the roll of the second field, 1 to 6");
    } else {
      FuzzCheck::That(reading.moveLength == 0, "no move length without a choice");
    }
  }

  // The writers' records, built from the fuzzer's bytes, read back as written.
  if (size < 2) return 0;
  const int roll = 1 + data[0] % 6;
  std::string ghuti = FuzzCheck::Text(data + 1, size - 1);
  std::erase(ghuti, ',');
  const int number = 100000 + static_cast<int>(size * 7919 % 8900000);
  const TurnRecord::Reading rolled =
      TurnRecord::Read(TurnRecord::LudoRoll(roll, "k", "device", number), true);
  FuzzCheck::That(rolled.roll == roll && !rolled.ghuti, "a Ludo roll record asks for its roll alone");
  const TurnRecord::Reading snakes = TurnRecord::Read(TurnRecord::SnakesRoll(roll, "f", number), false);
  FuzzCheck::That(snakes.roll == roll && !snakes.ghuti, "a snakes roll record asks for its roll alone");
  if (ghuti.empty()) return 0;
  const TurnRecord::Reading chosen =
      TurnRecord::Read(TurnRecord::LudoChoice(roll, ghuti, "device", number), true);
  FuzzCheck::That(!chosen.roll && chosen.ghuti == ghuti && chosen.moveLength == roll,
                  "a choice record asks for its ghuti and its roll");
  return 0;
}
