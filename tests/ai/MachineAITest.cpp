#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../ludo/LudoFixture.h"
#include "ai/MachineAI.h"
#include "ludo/BoardText.h"

namespace {

using Names = std::vector<std::string>;

// A Ludo board whose first colour the computer plays, set up ghuti by ghuti before the computer's
// first roll.
class MachineBoard {
 public:
  explicit MachineBoard(std::vector<std::string> colors)
      : b(colors, {.beforeLoad = [c = colors.front()] {
            MachineAI::UnderMachine() = {c};
            DiceAndTurn::MachineInvolved() = true;
          }}) {}

  MachineAI& ai() { return *b.h.find("MachineAI")->getComponent<MachineAI>(); }
  // Lets the computer roll face and choose; true once its choice has been accepted.
  bool decide(int face) {
    // The face is queued before time runs, so the computer's own roll takes it. False means that
    // no choice was accepted within the limit.
    b.h.random().dice({face});
    return b.h.runUntil([&] { return b.turn().AllowMove; }, 1.0);
  }
  // The chosen ghuti's name.
  std::string chosen() { return b.turn()._GlobalSelected ? b.turn()._GlobalSelected->name() : "none"; }
  // The console's last line.
  std::string lastLine() {
    // An empty console gives an empty string, so a missing line shows up as a failed comparison
    // instead of a crash.
    eng::Object* lines = b.h.find("ContainerDconsole");
    return lines->childCount() ? lines->children().back()->text->text : "";
  }
  // Keeps the list's order and shows a dead reference as "none", so the comparisons check order as
  // well as content.
  static Names names(const std::vector<eng::ObjRef>& list) {
    Names out;
    for (const eng::ObjRef& g : list) out.push_back(g ? g->name() : "none");
    return out;
  }

  LudoBoard b;
};

TEST(MachineAI, ALoneRivalOffASafeCellIsTheSpecialMoveAndComesFirst) {
  struct Case {
    const char* what;
    Names on48;
    bool unsafe;  // cell 48 is a star on this board; the special case needs it plain
    bool special;
    Names withoutStar;
  };
  const Case cases[] = {
      {"one Blue ghuti", {"Blue1"}, true, true, {"Red1", "Red2"}},
      {"two Blue ghutis", {"Blue1", "Blue2"}, true, false, {"Red1", "Red2"}},
      {"one Red ghuti", {"Red3"}, true, false, {"Red1", "Red2", "Red3"}},
      {"a safe cell", {"Blue1"}, false, false, {"Red1", "Red2"}},
  };
  for (const Case& c : cases) {
    MachineBoard m({"Red", "Blue"});
    // The roll of 3 takes Red1 from 45 to 48, the cell each case fills differently, while Red2
    // goes from 20 to 23 and offers an ordinary alternative.
    m.b.place("Red1", 45);
    m.b.place("Red2", 20);
    for (const std::string& g : c.on48) m.b.place(g, 48);
    // Untagging also makes 48 a plain cell to leave, which is why Red3 standing there joins the
    // expected WithoutStarList.
    if (c.unsafe) m.b.h.find("48")->setTag("Untagged");
    ASSERT_TRUE(m.decide(3)) << c.what;
    EXPECT_EQ(MachineBoard::names(m.ai().SpecialList), c.special ? Names{"Red1"} : Names{}) << c.what;
    EXPECT_EQ(MachineBoard::names(m.ai().WithoutStarList), c.withoutStar) << c.what;
    // A special move has one candidate, so its name is fixed. The other cases leave several, so
    // the console line is checked against whichever was chosen.
    if (c.special) {
      EXPECT_EQ(m.chosen(), "Red1");
      EXPECT_EQ(m.lastLine(), "Special-Red1-3");
    } else {
      EXPECT_EQ(m.lastLine(), "without-" + m.chosen() + "-3") << c.what;
    }
  }
}

TEST(MachineAI, RedPassingItsTurnInCellGoesToTheRoomListAndIsNotSpecial) {
  MachineBoard m({"Red", "Blue"});
  m.b.place("Red1", 49);
  // A second ghuti that could also move, so picking Red1 shows that the room list goes before it.
  m.b.place("Red2", 30);
  m.b.place("Blue1", 2);  // where the move would end if the ring went on
  ASSERT_TRUE(m.decide(5));
  EXPECT_TRUE(m.ai().SpecialList.empty());
  EXPECT_EQ(MachineBoard::names(m.ai().CanGoInRoom), Names{"Red1"});
  EXPECT_EQ(m.chosen(), "Red1");
  EXPECT_EQ(m.lastLine(), "Room-Red1-5");
  m.b.settle();
  EXPECT_EQ(m.b.cellOf("Red1"), 55) << "50, 51, then the column from 53";
}

// From 50 a roll of 5 passes 51, 52, 1 and 2 and ends on 3, that is 55 - 52. Without the rival on
// 3 the same move must not be special.
TEST(MachineAI, BlueWrappingPastTheLastRingCellLooksAtTheCellItReaches) {
  for (bool rivalOn3 : {true, false}) {
    MachineBoard m({"Blue", "Red"});
    m.b.place("Blue1", 50);
    m.b.place("Blue2", 45);
    if (rivalOn3) m.b.place("Red1", 3);
    ASSERT_TRUE(m.decide(5));
    EXPECT_EQ(MachineBoard::names(m.ai().SpecialList), rivalOn3 ? Names{"Blue1"} : Names{}) << rivalOn3;
    EXPECT_TRUE(m.ai().CanGoInRoom.empty()) << "Blue's column is still a lap away";
    if (rivalOn3) {
      EXPECT_EQ(m.chosen(), "Blue1");
      m.b.settle();
      EXPECT_EQ(m.b.cellOf("Blue1"), 3);
      EXPECT_FALSE(m.b.data("Red1").InBoard) << "the rival on 3 was captured";
    }
  }
}

TEST(MachineAI, BlueYellowAndGreenEnteringTheirHomeColumnGoToTheRoomListAndAreNeverSpecial) {
  struct Case {
    std::string color;
    int from, roll;
    int ringCell;  // the ring cell as far along as the roll goes, where a lone rival stands
    bool intoRoom;
    int end;
  };
  // The end cells follow from where each colour leaves the ring. Blue turns off after 38 into 59,
  // so 37 with a 5 goes 38, 59, 60, 61, 62. Yellow turns off after 25 into 65 and Green after 12
  // into 71. Yellow's 20 with a 5 stops exactly on 25, the last ring cell, and so is not yet a
  // room move.
  const Case cases[] = {
      {"Blue", 37, 5, 42, true, 62},  {"Blue", 38, 1, 39, true, 59},    {"Yellow", 24, 5, 29, true, 68},
      {"Green", 10, 6, 16, true, 74}, {"Green", 12, 2, 14, true, 72},   {"Blue", 31, 5, 36, false, 36},
      {"Blue", 52, 6, 6, false, 6},   {"Yellow", 20, 5, 25, false, 25}, {"Green", 5, 6, 11, false, 11},
  };
  for (const Case& c : cases) {
    std::string other = c.color == "Red" ? "Blue" : "Red";
    MachineBoard m({c.color, other});
    m.b.place(c.color + "1", c.from);
    m.b.place(other + "1", c.ringCell);
    std::string label = c.color + " on " + std::to_string(c.from) + " rolls " + std::to_string(c.roll);
    // Read from the board because some of these ring cells may be stars, where a lone rival does
    // not make the move special.
    bool safe = m.b.h.find(std::to_string(c.ringCell))->compareTag("Safe");
    ASSERT_TRUE(m.decide(c.roll)) << label;
    EXPECT_EQ(MachineBoard::names(m.ai().CanGoInRoom), c.intoRoom ? Names{c.color + "1"} : Names{}) << label;
    // The rival waits on the ring cell, so a ghuti that turns into its column does not meet it and
    // must leave it in play.
    bool special = !c.intoRoom && !safe;
    EXPECT_EQ(MachineBoard::names(m.ai().SpecialList), special ? Names{c.color + "1"} : Names{}) << label;
    m.b.settle();
    EXPECT_EQ(m.b.cellOf(c.color + "1"), c.end) << label;
    if (c.intoRoom) EXPECT_TRUE(m.b.data(c.color + "1").AboutToRipe) << label;
    EXPECT_EQ(m.b.data(other + "1").InBoard, !special) << label << ": only a special move captures";
  }
}

TEST(MachineAI, ASixBringsABaseGhutiOutBeforeAMoveOffAStar) {
  MachineBoard m({"Red", "Blue"});
  m.b.place("Red1", 9);
  // Fixes the draw from the three base ghutis to index 2, which is Red4 in the list Red2, Red3,
  // Red4.
  m.b.h.random().script(0, 3, {2});
  ASSERT_TRUE(m.decide(6));
  EXPECT_EQ(MachineBoard::names(m.ai().SixList), (Names{"Red2", "Red3", "Red4"}));
  EXPECT_TRUE(m.ai().WithoutStarList.empty()) << "cell 9 is a star";
  EXPECT_EQ(MachineBoard::names(m.ai().GeneralList), Names{"Red1"});
  EXPECT_EQ(m.chosen(), "Red4");
  EXPECT_EQ(m.lastLine(), "Six-Red4-6");
  m.b.settle();
  EXPECT_EQ(m.b.cellOf("Red4"), 1);
  EXPECT_TRUE(m.b.data("Red4").InBoard);
  EXPECT_EQ(m.b.turn().IsTurnOf, "Red") << "the six rolls again";
}

TEST(MachineAI, AHomeColumnGhutiIsACandidateOnlyForARollThatStaysWithinItsFinalCell) {
  struct Case {
    int roll;
    Names general;
  };
  // The column ends at 58: a 3 is too much for both 56 and 57, a 2 fits only Red1 (56 + 2 = 58),
  // and a 1 fits both. Red3 on the ring can use each roll and is the one ghuti in WithoutStarList,
  // so the choice is certain.
  for (const Case& c : {Case{3, {"Red3"}}, Case{2, {"Red1", "Red3"}}, Case{1, {"Red1", "Red2", "Red3"}}}) {
    MachineBoard m({"Red", "Blue"});
    m.b.place("Red1", 56);
    m.b.place("Red2", 57);
    m.b.place("Red3", 20);
    ASSERT_TRUE(m.decide(c.roll)) << c.roll;
    EXPECT_EQ(MachineBoard::names(m.ai().GeneralList), c.general) << c.roll;
    EXPECT_EQ(MachineBoard::names(m.ai().WithoutStarList), Names{"Red3"}) << c.roll;
    EXPECT_EQ(m.chosen(), "Red3") << c.roll;
  }
}

TEST(MachineAI, TheComputerRollsAtOnceAndThePersonsTapOnTheDiceDoesNothingMeanwhile) {
  MachineBoard m({"Red", "Blue"});
  EXPECT_TRUE(MachineAI::MachineTurn());
  m.b.h.random().dice({4});
  m.b.h.tap("Dice");
  EXPECT_EQ(m.b.turn().DestValue, 0) << "the tap was refused";
  m.b.h.frame();
  EXPECT_FALSE(MachineAI::MachineTurn());
  EXPECT_EQ(m.b.turn().DestValue, 4) << "the computer rolled on its first frame";
  EXPECT_TRUE(m.ai().checkNow);
  EXPECT_EQ(m.ai().TurnIS, "Red");
}

// The computer rests between its turns; a roll of its own that allows no move leaves its choice
// waiting, and the next roll that allows a choice, a person's too, has it search on the next frame.
TEST(MachineAI, AWaitingChoiceIsSearchedOnTheFrameAfterAnyRollAllowsOne) {
  MachineBoard m({"Red", "Blue"});
  m.b.place("Blue1", 20);
  m.b.place("Blue2", 30);
  m.b.h.random().dice({3});
  ASSERT_TRUE(m.b.h.runUntil([&] { return m.b.turn().IsTurnOf == "Blue"; }, 2.0));
  EXPECT_TRUE(m.ai().checkNow) << "Red's roll allowed no move";
  EXPECT_TRUE(m.ai().asleep());
  ASSERT_TRUE(m.b.roll(4));
  ASSERT_TRUE(m.b.h.runUntil([&] { return m.b.turn().AllowedSelection; }, 1.0));
  EXPECT_TRUE(m.ai().checkNow) << "the face shows at the end of this frame";
  m.b.h.frame();
  EXPECT_FALSE(m.ai().checkNow) << "searched for Red on the next frame";
  EXPECT_TRUE(m.b.turn().AllowedSelection) << "Red had nothing to choose, Blue still chooses";
  EXPECT_EQ(m.lastLine(), "");
  EXPECT_TRUE(m.ai().asleep());
}

TEST(MachineAI, TheConsoleOpensAndClosesAndKeepsOneLinePerDecision) {
  MachineBoard m({"Red", "Blue"});
  m.b.place("Red1", 20);
  ASSERT_TRUE(m.decide(2));
  eng::Object* console = m.b.h.find("Dconsole");
  // The console is closed while the decision is made, yet the line counted below must have been
  // written.
  EXPECT_FALSE(console->activeSelf());
  ASSERT_TRUE(m.b.h.tap("ConsoleButton"));
  EXPECT_TRUE(console->activeSelf());
  EXPECT_EQ(m.b.h.find("ContainerDconsole")->childCount(), 1u);
  m.b.h.tap("ConsoleButton");
  EXPECT_FALSE(console->activeSelf());
}

}  // namespace

namespace {

// The default player's whole four-colour matches end on the boards they ended on before the Hard
// strength existed (recorded then), so its choices and its draws from the board's random source are
// untouched by it.
TEST(MachineAI, WholeMatchesOfTheDefaultPlayerEndOnTheBoardsTheyAlwaysEndedOn) {
  struct Case {
    uint64_t seed;
    std::vector<std::string> winners;
    std::string board;
  };
  const Case cases[] = {
      {1, {"YellowArea", "BlueArea", "RedArea"}, "12ed10aa33abd4a2"},
      {2, {"BlueArea", "GreenArea", "RedArea"}, "744650c01a05e902"},
  };
  for (const Case& c : cases) {
    LudoBoard b({"Red", "Blue", "Yellow", "Green"},
                {.seed = c.seed, .beforeLoad = [] {
                   MachineAI::UnderMachine() = {"Red", "Blue", "Yellow", "Green"};
                   DiceAndTurn::MachineInvolved() = true;
                 }});
    ASSERT_TRUE(b.h.runUntil([&] { return b.results().GameOver; }, 5000, 0.1)) << c.seed;
    EXPECT_EQ(b.results().winners, c.winners) << c.seed;
    EXPECT_EQ(BoardText::Digest(BoardText::Of(b.h.world())), c.board) << c.seed;
  }
}

}  // namespace

namespace {

// The computer's rules asked to play a person's turn at once (the online turn clock's entry point),
// on a board where nobody is the computer: from the roll, and from a roll the person already made.
TEST(MachineAI, PlayingAColoursTurnNowRollsForItAndThenChoosesByTheComputersRules) {
  LudoBoard b({"Red", "Blue"});
  MachineAI::PlayTurnNow("Blue");
  b.h.frame();
  EXPECT_TRUE(b.turn().allowDice) << "Blue is not on turn: nothing is played for him";
  b.h.random().dice({6});
  MachineAI::PlayTurnNow("Red");
  EXPECT_FALSE(b.turn().allowDice) << "the dice rolls at once";
  EXPECT_EQ(b.turn().DestValue, 6);
  ASSERT_TRUE(b.h.runUntil(
      [&] {
        MachineAI::PlayTurnNow("Red");
        return b.turn().AllowMove;
      },
      1.0));
  ASSERT_TRUE(b.turn()._GlobalSelected);
  EXPECT_EQ(b.turn()._GlobalSelected->tag(), "Red") << "a 6 with every ghuti in base brings one out";
  ASSERT_TRUE(b.settle());
  // The bonus roll: the person rolls a 3 himself and looks away with two ghutis on the board, so
  // that nothing is chosen by itself; the choice is made for him.
  b.place("Red2", 10);
  ASSERT_TRUE(b.roll(3));
  b.h.seconds(0.5 + Harness::kFrame);
  ASSERT_TRUE(b.turn().AllowedSelection);
  ASSERT_FALSE(b.turn().AllowMove);
  MachineAI::PlayTurnNow("Red");
  EXPECT_TRUE(b.turn().AllowMove);
  EXPECT_FALSE(b.turn().AllowedSelection);
  ASSERT_TRUE(b.turn()._GlobalSelected);
  EXPECT_TRUE(b.data(b.turn()._GlobalSelected->name()).InBoard);
}

}  // namespace
