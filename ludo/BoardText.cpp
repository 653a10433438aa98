/*
 * Turns the loaded board into one line of text, and any text into a short digest. Of reads each
 * ghuti's state and has Ghuti word it; Digest works on the finished string alone, so a difference
 * in order or spacing counts as much as a different cell.
 */
#include "ludo/BoardText.h"

#include <cstdint>
#include <cstdio>

#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "platform/Object.h"
#include "platform/World.h"

std::string BoardText::Ghuti(const std::string& name, const std::string& cell, bool inBoard, bool aboutToRipe,
                             bool gotOver) {
  // A ghuti "g1" on cell "17" with only inBoard set gives "g1@17+board"; with no cell and no flags
  // it gives "g1@base".
  std::string s = name + "@" + (cell.empty() ? "base" : cell);
  if (inBoard) s += "+board";
  if (aboutToRipe) s += "+home";
  if (gotOver) s += "+over";
  return s;
}

std::string BoardText::Of(const eng::World& w) {
  std::string line;
  for (const std::string& colour : MatchColors::All())
    for (const eng::Object* g : w.tagged(colour)) {
      const HoldingDatas* h = g->getComponent<HoldingDatas>();
      if (!h) continue;
      const eng::Object* cell = h->CurrentCell.get();
      if (!line.empty()) line += ' ';
      line += Ghuti(g->name(), cell ? cell->name() : std::string(), h->InBoard, h->AboutToRipe, h->GotOver);
    }
  return line;
}

std::string BoardText::Digest(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char c : text) {
    // FNV-1a mixes the byte in before multiplying; the unsigned char keeps bytes above 0x7F from
    // being sign-extended into the upper bits.
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}
