#include "LudoFixture.h"
#include "ludo/MatchInvariants.h"

namespace {

using Names = std::vector<std::string>;

// A whole match played by taps only: the dice is tapped whenever it may be rolled, and after a
// roll the ghutis of the colour on turn are tapped in order until one is accepted. Every frame the
// match invariants are checked and every roll's record is read back.
class TappedMatch {
 public:
  TappedMatch(Names colors, uint64_t seed) : b(colors, {.seed = seed, .multiPlayer = true}) {}

  // Plays until the result panel shows; false (with a failure) on a broken rule or a stall.
  bool play(double maxSeconds) {
    eng::World& w = b.h.world();
    while (!b.h.find("WinnerPanel")->activeSelf()) {
      if (w.time() > maxSeconds) {
        ADD_FAILURE() << "no result after " << maxSeconds << " s";
        return false;
      }
      act();
      b.h.frame();
      std::string broken = invariants.Inspect(w);
      if (!broken.empty()) {
        ADD_FAILURE() << "frame " << w.frameCount() << ": " << broken;
        return false;
      }
      if (DiceAndTurn::blockedColors().size() > finished.size())
        finished.push_back(DiceAndTurn::blockedColors().back());
    }
    return true;
  }

  LudoBoard b;
  MatchInvariants invariants;
  Names finished;
  int rolls = 0;

 private:
  void act() {
    DiceAndTurn& t = b.turn();
    if (t.allowDice) {
      size_t heard = b.h.sound().effectCount("dice");
      b.h.tap("Dice");
      if (b.h.sound().effectCount("dice") > heard) checkRecord();
      return;
    }
    if (!t.AllowedSelection) return;
    for (int k = 1; k <= 4 && t.AllowedSelection; ++k) b.h.tap(t.IsTurnOf + std::to_string(k));
  }

  void checkRecord() {
    std::vector<std::string> f = fields(MultiPlayer::multiPlayer()->DataToBeSent);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], "t");
    EXPECT_EQ(f[1], std::to_string(b.turn().DestValue));
    EXPECT_EQ(f[2], rolls % 2 == 0 ? "f" : "k") << "roll " << rolls;
    EXPECT_EQ(f[3], "n");
    ++rolls;
  }
};

void expectPanelFollowsTheFinish(TappedMatch& m, const Names& colors) {
  Names want = m.finished;
  for (const std::string& c : colors)
    if (std::find(want.begin(), want.end(), c) == want.end()) {
      want.push_back(c);
      break;
    }
  const auto& rows = m.b.h.find("SpawnPanel")->children();
  ASSERT_EQ(rows.size(), want.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->child(1)->text->text, want[i]);
    EXPECT_EQ(rows[i]->child(0)->image->sprite.name, "ghuti/" + want[i]);
    eng::Object* badge = rows[i]->child(0)->child(0);
    if (i <= 2) {
      EXPECT_TRUE(badge->activeSelf());
      EXPECT_EQ(badge->image->sprite.name, "rank/" + std::to_string(i + 1));
    } else {
      EXPECT_FALSE(badge->activeSelf());
    }
  }
  EXPECT_EQ(m.b.results().winners.size(), m.finished.size());
  m.b.h.frames(10);
  EXPECT_EQ(m.b.h.sound().effectCount("fanfare"), 1u);
}

TEST(LudoMatches, TwoColoursPlayedByTapsRunToTheResultKeepingEveryRule) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    TappedMatch m({"Red", "Blue"}, seed);
    ASSERT_TRUE(m.play(4000)) << "seed " << seed;
    EXPECT_EQ(m.finished.size(), 1u);
    expectPanelFollowsTheFinish(m, {"Red", "Blue"});
    EXPECT_GT(m.rolls, 50) << "a whole match takes many rolls";
  }
}

TEST(LudoMatches, FourColoursPlayedByTapsRunToTheResultKeepingEveryRule) {
  for (uint64_t seed : {7u, 8u}) {
    TappedMatch m({"Green", "Red", "Yellow", "Blue"}, seed);
    ASSERT_TRUE(m.play(12000)) << "seed " << seed;
    EXPECT_EQ(m.finished.size(), 3u);
    expectPanelFollowsTheFinish(m, {"Green", "Red", "Yellow", "Blue"});
  }
}

}  // namespace
