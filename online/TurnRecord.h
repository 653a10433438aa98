#pragma once

#include <optional>
#include <string>

namespace eng {
class RandomSource;
}

// The turn record: the short text that carries a roll or a ghuti choice from the device on turn to
// the others. Fields are separated by "," with no spaces or escaping:
//   idle         f,n,f,n
//   Ludo roll    t,<roll>,<f|k>,n,<device>,<number>
//   Ludo choice  f,<roll>,t,<ghuti name>,<device>,<number>
//   Snakes roll  t,<roll>,<f|k>,n,<number>
// A record of a turn played by the turn clock (the player on turn let it run out) carries one more
// field at its end, "clock"; such a record may come from a device that is not on turn.
class TurnRecord {
 public:
  // What a received record asks the receiving board to replay.
  struct Reading {
    std::optional<int> roll;  // a roll to replay, with its value
    std::optional<std::string> ghuti;  // a Ludo choice to replay: the ghuti's name ...
    int moveLength = 0;               // ... and the roll it spends
    bool clockPlayed = false;         // the turn clock played it
  };

  // The record a device holds before its first roll.
  static std::string Idle() { return "f,n,f,n"; }
  // A Ludo roll record.
  static std::string LudoRoll(int roll, const std::string& letter, const std::string& device, int number);
  // A Ludo ghuti choice record.
  static std::string LudoChoice(int roll, const std::string& ghuti, const std::string& device, int number);
  // A snakes-and-ladders roll record.
  static std::string SnakesRoll(int roll, const std::string& letter, int number);
  // record with the mark of a turn played by the turn clock.
  static std::string ClockPlayed(const std::string& record) { return record + ",clock"; }
  // The alternating third field of roll records: "f" when the flag is set (and clears it), else
  // "k" (and sets it).
  static std::string NextLetter(bool& avoidCongesstion);
  // The record's fresh random number, from 100000 (included) to 9000000 (excluded).
  static int DrawNumber(eng::RandomSource& random);
  // Reads a received record for the Ludo board (ludoBoard) or the snakes board. Damaged fields
  // (missing, not a whole number from 1 to 6) ask for nothing.
  static Reading Read(const std::string& record, bool ludoBoard);
};
