#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The outcome of one simulated match: the colours in finishing order (the one left unfinished
// last), the rolls each colour made (colour-index order), the game time and frames it took, the
// narration when asked for, and what went wrong when it did (a stuck match or a broken rule).
struct MatchResult {
  uint64_t index = 0;
  uint64_t seed = 0;
  std::vector<std::string> places;
  std::array<long, 4> rolls{};
  double gameSeconds = 0;
  uint64_t frames = 0;
  bool stuck = false;
  std::string broken;
  std::string narration;
  uint64_t movesCompared = 0;  // online: the moves at which both devices' boards were compared
  bool resumed = false;        // online: a device's connection was cut mid-match and came back
  bool departed = false;       // online: a device left mid-match for good and the other finished
  bool restarted = false;      // online: a device's game restarted mid-match and rejoined it
  std::string board;           // the end board in a word (the FNV-1a digest of its ghutis)
  int idleSpells = 0;          // online: spells in which a player went idle (frozen or away)
  int frozenSpells = 0;        // ... of which his device stopped its frames
  double longestWait = 0;      // online: the longest game time a player waited for his next turn
  int takenBack = 0;           // online: boards rebuilt from the room's stream after a record was not relayed

  // The colours in one text, a space between two ("Red Blue"), for the reports.
  static std::string Spaced(const std::vector<std::string>& colours) {
    std::string s;
    for (const std::string& c : colours) s += (s.empty() ? "" : " ") + c;
    return s;
  }
  // True when the match ended by the rules with every rule kept.
  bool ok() const { return !stuck && broken.empty(); }
  // The match in one line: "match=I end=over|stuck|broken places=C1,C2 rolls=R1,R2,R3,R4 frames=N
  // board=H", what two runs of the same seed must print alike.
  std::string Line() const {
    std::string line = "match=" + std::to_string(index) + " end=" + (stuck ? "stuck" : broken.empty() ? "over" : "broken");
    line += " places=";
    for (size_t i = 0; i < places.size(); ++i) line += (i ? "," : "") + places[i];
    line += " rolls=";
    for (size_t i = 0; i < rolls.size(); ++i) line += (i ? "," : "") + std::to_string(rolls[i]);
    return line + " frames=" + std::to_string(frames) + " board=" + board;
  }
};
