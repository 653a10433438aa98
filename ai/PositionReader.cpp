/*
 * Rebuilds the position from the scene on every Read, translating cell numbers into progress along
 * each colour's path. Each colour's path is set before its ghutis, since Final, LastRing and
 * RingProgress depend on it.
 */
#include "ai/PositionReader.h"

#include <algorithm>
#include <string>

#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "platform/World.h"

namespace {
// Each colour's turn-in cell and the first cell of its home column, in colour-index order.
constexpr std::array<int, 4> kTurnIn{51, 38, 25, 12};
constexpr std::array<int, 4> kHomeFirst{53, 59, 65, 71};

bool holds(const std::vector<std::string>& list, const std::string& color) {
  return std::find(list.begin(), list.end(), color) != list.end();
}
}  // namespace

bool PositionReader::Read(eng::World& w) {
  DiceAndTurn* turn = DiceAndTurn::turn().get();
  if (!turn) return false;
  pos_ = LudoPosition();
  for (int n = 1; n <= LudoPosition::kRingCells; ++n) {
    const eng::Object* cell = cells_.Find(w, n);
    pos_.SetSafe(n, cell && cell->compareTag("Safe"));
  }
  // The run of sixes counts only while the current roll is itself a 6.
  pos_.SetSixesInRow(turn->DestValue == 6 ? static_cast<int>(turn->consesutiveSix.size()) : 0);
  const auto& all = MatchColors::All();
  for (int c = 0; c < LudoPosition::kColors; ++c) {
    const size_t ci = static_cast<size_t>(c);
    const std::string& color = all[ci];
    ghutis_[ci] = {};
    int start = CellLookup::NumberOf(turn->Initials[ci].get());
    // A start cell off the ring leaves the standard path from the constructor in place.
    if (start >= 1 && start <= LudoPosition::kRingCells) pos_.SetPath(c, start, kTurnIn[ci]);
    pos_.SetPlaying(c, holds(DiceAndTurn::colors(), color) && !holds(DiceAndTurn::blockedColors(), color));
    int k = 0;
    for (eng::Object* ghuti : w.findAllWithTag(color)) {
      auto* data = ghuti->getComponent<HoldingDatas>();
      if (!data || k == LudoPosition::kGhutis) continue;
      // Stays in the base unless a case below places it.
      int p = LudoPosition::kBase;
      int n = CellLookup::NumberOf(data->CurrentCell.get());
      if (data->GotOver) {
        p = pos_.Final(c);
      } else if (data->InBoard && data->AboutToRipe) {
        // For colour 0 on the standard path LastRing is 50, so cell 53 gives 51 and cell 58 gives
        // 56, its final progress.
        p = pos_.LastRing(c) + 1 + n - kHomeFirst[ci];
      } else if (data->InBoard && n >= 1 && n <= LudoPosition::kRingCells) {
        p = pos_.RingProgress(c, n);
      }
      pos_.Set(c, k, p);
      // The same k indexes both the position and the scene ghuti, so a chosen index leads back to
      // its object.
      ghutis_[ci][static_cast<size_t>(k++)] = ghuti->ref();
    }
    // A ghuti the scene lacks can never move.
    for (; k < LudoPosition::kGhutis; ++k) pos_.Set(c, k, pos_.Final(c));
  }
  return true;
}

eng::Object* PositionReader::Ghuti(int color, int k) const {
  return ghutis_[static_cast<size_t>(color)][static_cast<size_t>(k)].get();
}
