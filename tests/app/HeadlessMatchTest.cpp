/*
 * Plays a computer-only match into a string stream, splits the text into lines and checks the
 * lines against one another. A second test loads scenes into a harness world and reads back the
 * seats, the game type and the name labels. Neither test opens a window.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/Harness.h"
#include "ai/MachineAI.h"
#include "app/HeadlessMatch.h"
#include "app/MatchSetup.h"
#include "ludo/DiceAndTurn.h"
#include "match/SceneManagementGame.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A whole computer-only match is told from the first roll to the results, and the places it tells as
// colours finish are the places the result panel shows.
TEST(HeadlessMatch, TellsAWholeMatchFromTheRollsToTheResults) {
  std::ostringstream out;
  ASSERT_EQ(app::HeadlessMatch(out, 3).run(), 0) << out.str();
  std::vector<std::string> lines = linesOf(out.str());
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines.front(),
            "Ludo, four computer players: Red (Asha) Blue (Bruno) Yellow (Chidi) Green (Dana)");

  // regex_match must cover the whole line, so "Red rolls 6: no move" counts but a line with
  // anything before the colour does not.
  const std::regex roll("(Red|Blue|Yellow|Green) rolls [1-6]: (no move|.+)");
  const std::regex finish("  (Red|Blue|Yellow|Green) finishes (1st|2nd|3rd)");
  std::vector<std::string> finishers;
  int rolls = 0, captures = 0;
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, roll)) ++rolls;
    if (line.find(" is captured on cell ") != std::string::npos) ++captures;
    // Colours are kept in the order told, so finishers[0] must turn up as 1st in the results.
    if (std::regex_match(line, m, finish)) finishers.push_back(m[1]);
  }
  EXPECT_GT(rolls, 100);
  EXPECT_GT(captures, 0);
  // Stops the test here on a wrong count, since the indexes 0 to 2 are read below.
  ASSERT_EQ(finishers.size(), 3u);
  const std::string& results = lines[lines.size() - 2];
  // rfind from position 0 can match only at the start, making this a prefix check. The name after
  // "4th" is left open because no finish line is collected for it.
  EXPECT_EQ(
      results.rfind(
          "Results:  1st " + finishers[0] + "  2nd " + finishers[1] + "  3rd " + finishers[2] + "  4th ", 0),
      0u)
      << results;
  EXPECT_NE(lines.back().find("Match over after"), std::string::npos);
}

TEST(MatchSetup, EntersABoardThroughTheMenuWithTheComputerOnEveryOtherSeat) {
  Harness h;
  app::MatchSetup::load(h.world(), "GamePlay", {"Red", "Yellow"});
  EXPECT_EQ(h.world().activeScene(), "GamePlay");
  EXPECT_EQ(DiceAndTurn::colors(), (std::vector<std::string>{"Red", "Blue", "Yellow", "Green"}));
  // People hold Red and Yellow, so the computer gets the remaining two, in turn order.
  EXPECT_EQ(MachineAI::UnderMachine(), (std::vector<std::string>{"Blue", "Green"}));
  EXPECT_TRUE(DiceAndTurn::MachineInvolved());
  EXPECT_EQ(SceneManagementGame::GameType(), "Ludo");
  eng::Object* panel = h.find("BluePanel");
  ASSERT_TRUE(panel && panel->child(1) && panel->child(1)->text);
  EXPECT_EQ(panel->child(1)->text->text, app::MatchSetup::nameOf("Blue"));
  ASSERT_TRUE(h.find("MultiPlayer"));

  app::MatchSetup::load(h.world(), "Menu", {});
  EXPECT_EQ(h.world().activeScene(), "Menu");
}

}  // namespace
