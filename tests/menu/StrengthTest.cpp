/*
 * Checks that the computer strength chosen on the menu is saved in its own file, restored by the
 * next menu and handed to MachineAI when a match starts. Tapping the button switches between
 * DEFAULT and HARD and writes the file at once, while HardMachine is filled only by a start.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "MenuFixture.h"
#include "ai/MachineAI.h"
#include "ludo/DiceAndTurn.h"
#include "match/SceneManagementGame.h"

namespace {

class StrengthTest : public MenuFixture {
 protected:
  std::string StrengthFile() { return h.dataFolder() + "/ComputerStrength.txt"; }
  // Looks the caption up on each call, so it reads the menu loaded last.
  std::string Shown() { return h.find("StrengthButtonCaption")->text->text; }
};

TEST_F(StrengthTest, TheStrengthSwitchesIsKeptInAFileOfItsOwnAndComesBackOnTheNextMenu) {
  LoadMenu();
  EXPECT_EQ(Menu().ComputerStrength, "DEFAULT");
  EXPECT_EQ(Shown(), "COMPUTER: DEFAULT");
  EXPECT_FALSE(std::filesystem::exists(StrengthFile())) << "nothing is written before a choice";

  ASSERT_TRUE(h.tap("StrengthButton"));
  EXPECT_EQ(Shown(), "COMPUTER: HARD (LUDO ONLY)");
  EXPECT_EQ(ReadRaw(StrengthFile()), "HARD\n");
  SetType("Blue", "COMPUTER");
  ASSERT_TRUE(h.tap("StartButton"));
  // The seat details file holds the four seat records it always held, and nothing more.
  EXPECT_EQ(ReadRaw(SeatFile()), "`0`PLAYER;`1`COMPUTER;`2`PLAYER;`3`PLAYER;\n");

  FinishFade();
  LoadMenu();
  EXPECT_EQ(Menu().ComputerStrength, "HARD");
  EXPECT_EQ(Shown(), "COMPUTER: HARD (LUDO ONLY)");
  // The start above made Blue a hard computer seat, so loading the menu must empty the list even
  // though the saved choice is still HARD.
  EXPECT_TRUE(MachineAI::HardMachine().empty()) << "a new menu starts no match at any strength";
  ASSERT_TRUE(h.tap("StrengthButton"));
  EXPECT_EQ(ReadRaw(StrengthFile()), "DEFAULT\n");

  // A file that says anything else is the default.
  WriteRaw(StrengthFile(), "hard\n");
  // The match is exact, so lower-case "hard" does not count as HARD.
  LoadMenu();
  EXPECT_EQ(Menu().ComputerStrength, "DEFAULT");
}

TEST_F(StrengthTest, BothStartsGiveEveryComputerSeatTheChosenStrength) {
  struct Case {
    bool hard;
    bool quick;  // the count-and-colour start instead of the seat setup
    Colors expected;
  };
  for (const Case& c : {Case{true, false, {"Blue", "Green"}}, Case{false, false, {}},
                        Case{true, true, {"Yellow", "Green"}}}) {
    LoadMenu();
    // The file keeps the previous round's choice, so the button is tapped only when that differs
    // from what this case wants. The second round, for example, loads HARD and taps once to reach
    // DEFAULT.
    if (c.hard != (Menu().ComputerStrength == "HARD")) ASSERT_TRUE(h.tap("StrengthButton"));
    if (c.quick) {
      OpenGameScreen();
      // Yellow and Green are the seats expected as computers here, although both are left at NONE.
      // Blue, a computer in the earlier rounds, is not expected.
      SetType("Yellow", "COMPUTER");
      SetType("Yellow", "NONE");
      SetType("Green", "COMPUTER");
      SetType("Green", "NONE");
      ASSERT_TRUE(h.tap("4"));
      ASSERT_TRUE(h.tap("QuickStartButton"));
    } else {
      SetType("Blue", "COMPUTER");
      SetType("Green", "COMPUTER");
      ASSERT_TRUE(h.tap("StartButton"));
    }
    // With DEFAULT the list stays empty even though Blue and Green are computer seats.
    EXPECT_EQ(MachineAI::HardMachine(), c.expected) << c.hard << c.quick;
    FinishFade();
  }
}

}  // namespace
