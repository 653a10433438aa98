#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../ludo/LudoFixture.h"
#include "ai/HardChooser.h"
#include "ai/LudoPosition.h"
#include "ai/MachineAI.h"

namespace {

constexpr int kRed = 0, kBlue = 1;

// A two-colour position, Red and Blue in play, every ghuti in its base unless placed on a ring cell.
struct Spot {
  int color;
  int k;
  int cell;
};
LudoPosition twoColours(const std::vector<Spot>& spots) {
  LudoPosition pos;
  pos.SetPlaying(kRed, true);
  pos.SetPlaying(kBlue, true);
  for (const Spot& s : spots) pos.Set(s.color, s.k, pos.RingProgress(s.color, s.cell));
  return pos;
}

TEST(LudoPosition, MovesFollowTheBoardsRules) {
  LudoPosition pos =
      twoColours({{kRed, 0, 49}, {kRed, 1, 20}, {kBlue, 0, 24}, {kBlue, 1, 30}, {kBlue, 2, 30}});
  EXPECT_EQ(pos.LastRing(kRed), 50);
  EXPECT_EQ(pos.RingCell(kBlue, pos.Progress(kBlue, 0)), 24);
  EXPECT_FALSE(pos.CanMove(kRed, 2, 5)) << "out of the base only on a 6";
  EXPECT_TRUE(pos.CanMove(kRed, 2, 6));

  LudoPosition capture = pos;
  EXPECT_TRUE(capture.Play(kRed, 1, 4).captured) << "a lone rival off a safe cell";
  EXPECT_EQ(capture.Progress(kBlue, 0), LudoPosition::kBase);

  LudoPosition pair = pos;
  pair.Set(kRed, 1, pos.RingProgress(kRed, 26));
  EXPECT_FALSE(pair.Play(kRed, 1, 4).captured) << "two rivals stand together";
  EXPECT_EQ(pair.CountOn(30), 3);

  LudoPosition home = pos;
  home.Play(kRed, 0, 4);
  EXPECT_EQ(home.Progress(kRed, 0), 52) << "past the turn-in cell into the home column";
  EXPECT_EQ(home.RingCell(kRed, 52), 0);
  EXPECT_TRUE(home.CanMove(kRed, 0, 4));
  EXPECT_FALSE(home.CanMove(kRed, 0, 5)) << "never past the final cell";
  EXPECT_TRUE(home.Play(kRed, 0, 4).finished);

  LudoPosition enter = pos;
  enter.Set(kBlue, 3, enter.RingProgress(kBlue, 1));
  EXPECT_FALSE(enter.Play(kRed, 2, 6).captured) << "entering never captures";
  EXPECT_EQ(enter.CountOn(1), 2);
}

TEST(HardChooser, PicksTheObviouslyBestMove) {
  struct Case {
    const char* what;
    std::vector<Spot> spots;
    int roll;
    int best;  // the Red ghuti to move
  };
  const Case cases[] = {
      // Red0 takes the Blue ghuti on 20 and stays behind every Blue ghuti; Red1 would take the one on
      // 24, a little further on, but land 3 and 4 cells in front of two Blue ghutis.
      {"the capture that is safe",
       {{kRed, 0, 15}, {kRed, 1, 19}, {kBlue, 0, 20}, {kBlue, 1, 24}, {kBlue, 2, 21}},
       5,
       0},
      // A Blue ghuti 3 cells behind Red0; a 5 takes it onto the star on 35. Red1 is in no danger.
      {"escaping a ghuti under threat", {{kRed, 0, 30}, {kRed, 1, 10}, {kBlue, 0, 27}}, 5, 0},
      // Red0 can go into its home column; Red1 would only step off its star.
      {"entering the home column rather than idling", {{kRed, 0, 49}, {kRed, 1, 9}, {kBlue, 0, 2}}, 4, 0},
      // Red0 and Red1 stand together 4 cells in front of a Blue ghuti; Red2 has nobody behind it.
      {"not breaking a safe pair for nothing",
       {{kRed, 0, 30}, {kRed, 1, 30}, {kRed, 2, 5}, {kBlue, 0, 26}},
       2,
       2},
      // Only one ghuti can move: it is chosen without a look.
      {"the only move", {{kRed, 0, 30}}, 3, 0},
  };
  for (const Case& c : cases) {
    HardChooser hard(1);
    EXPECT_EQ(hard.Choose(twoColours(c.spots), kRed, c.roll), c.best) << c.what;
  }
  HardChooser hard(1);
  EXPECT_EQ(hard.Choose(twoColours({}), kRed, 4), -1) << "nobody out and no 6";
}

TEST(HardChooser, TheSameSeedGivesTheSameChoicesAndTiesFollowTheSeed) {
  // A 6 with all four Red ghutis in the base: every choice is the same move, so the stream decides.
  LudoPosition start = twoColours({});
  auto picks = [&](uint64_t seed) {
    HardChooser hard(seed);
    std::vector<int> out;
    for (int i = 0; i < 24; ++i) out.push_back(hard.Choose(start, kRed, 6));
    return out;
  };
  EXPECT_EQ(picks(7), picks(7));
  EXPECT_NE(picks(7), picks(8));
  for (int k : picks(9)) EXPECT_TRUE(k >= 0 && k < 4);
}

// A Ludo board whose first colour the computer plays at Hard strength.
class HardBoard {
 public:
  HardBoard(std::vector<std::string> colors, uint64_t seed = 1)
      : b(colors, {.seed = seed, .beforeLoad = [colors] {
                     MachineAI::UnderMachine() = {colors.front()};
                     MachineAI::HardMachine() = {colors.front()};
                     DiceAndTurn::MachineInvolved() = true;
                   }}) {}
  // The console's lines.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (eng::Object* line : b.h.find("ContainerDconsole")->children()) out.push_back(line->text->text);
    return out;
  }

  LudoBoard b;
};

TEST(HardChooser, OnTheBoardTheHardComputerMovesTheThreatenedGhutiAndSaysSo) {
  HardBoard m({"Red", "Blue"});
  m.b.place("Red1", 30);
  m.b.place("Red2", 10);
  m.b.place("Blue1", 27);
  m.b.h.random().dice({5});
  ASSERT_TRUE(m.b.h.runUntil([&] { return m.b.turn().AllowMove; }, 1.0));
  EXPECT_EQ(m.b.turn()._GlobalSelected->name(), "Red1");
  EXPECT_EQ(m.lines(), std::vector<std::string>{"hard-Red1-5"});
  m.b.settle();
  EXPECT_EQ(m.b.cellOf("Red1"), 35);
}

TEST(HardChooser, AWholeMatchOfHardComputersReplaysTheSameForTheSameSeed) {
  auto play = [](uint64_t seed) {
    LudoBoard b({"Red", "Blue"}, {.seed = seed, .beforeLoad = [] {
                                    MachineAI::UnderMachine() = {"Red", "Blue"};
                                    MachineAI::HardMachine() = {"Red", "Blue"};
                                    DiceAndTurn::MachineInvolved() = true;
                                  }});
    EXPECT_TRUE(b.h.runUntil([&] { return b.results().GameOver; }, 3000, 0.1));
    std::vector<std::string> lines;
    for (eng::Object* line : b.h.find("ContainerDconsole")->children()) lines.push_back(line->text->text);
    return std::make_pair(lines, b.results().winners);
  };
  auto first = play(3);
  EXPECT_GT(first.first.size(), 20u);
  for (const std::string& line : first.first) EXPECT_EQ(line.rfind("hard-", 0), 0u) << line;
  EXPECT_EQ(first, play(3));
}

}  // namespace
