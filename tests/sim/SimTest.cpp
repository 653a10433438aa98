#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "sim/BoardSnapshot.h"
#include "sim/MatchCollector.h"
#include "sim/MatchRunner.h"
#include "sim/SimReport.h"

namespace {

SimOptions optionsFor(const std::string& game, int colors) {
  SimOptions options;
  options.game = game;
  options.colors = colors;
  options.seed = 9;
  options.dt = 0.05;
  return options;
}

TEST(Sim, AMatchIsPlayedAgainExactlyFromItsIndexAndOtherIndicesPlayOtherMatches) {
  for (const char* game : {"ludo", "snake"}) {
    SimOptions options = optionsFor(game, 3);
    MatchResult first = MatchRunner::Play(options, 4);
    MatchResult again = MatchRunner::Play(options, 4);
    MatchResult other = MatchRunner::Play(options, 5);
    ASSERT_TRUE(first.ok()) << game << ": " << first.broken;
    EXPECT_EQ(first.places.size(), 3u);
    EXPECT_EQ(first.places, again.places) << game;
    EXPECT_EQ(first.rolls, again.rolls) << game;
    EXPECT_EQ(first.frames, again.frames) << game;
    EXPECT_NE(first.seed, other.seed);
    EXPECT_NE(first.frames, other.frames) << game;
  }
}

TEST(Sim, AMatchThatDoesNotEndInTimeIsReportedAsStuck) {
  SimOptions options = optionsFor("ludo", 4);
  options.maxGameSeconds = 30;
  MatchResult result = MatchRunner::Play(options, 0);
  EXPECT_TRUE(result.stuck);
  EXPECT_FALSE(result.ok());
  EXPECT_GE(result.gameSeconds, 30);
  SimReport report(options);
  report.Add(result);
  EXPECT_EQ(report.failures(), 1u);
  std::ostringstream out;
  report.Print(out);
  EXPECT_NE(out.str().find("did not end within 30 s"), std::string::npos) << out.str();
}

// Every narrated snakes move starts where the ghuti was and ends where its colour's roll takes it,
// or on the far end of the snake or ladder it lands on; the rolls narrated are the rolls counted.
TEST(Sim, TheNarrationOfASnakesMatchFollowsItsRolls) {
  SimOptions options = optionsFor("snake", 4);
  options.verbose = true;
  MatchResult result = MatchRunner::Play(options, 2);
  ASSERT_TRUE(result.ok()) << result.broken;
  std::regex roll(R"(t=\S+ (\w+) rolls (\d))");
  std::regex move(
      R"(t=\S+ (\w+)SnakeGhuti moves (\d+) -> (\d+)( and (climbs the ladder|slides down the snake) to (\d+))?)");
  std::map<std::string, int> lastRoll, at, rolls;
  std::istringstream lines(result.narration);
  int moves = 0;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, roll)) {
      lastRoll[m[1]] = std::stoi(m[2]);
      ++rolls[m[1]];
    } else if (std::regex_search(line, m, move)) {
      std::string color = m[1];
      int from = std::stoi(m[2]), to = std::stoi(m[3]);
      EXPECT_EQ(from, at.count(color) ? at[color] : 1) << line;
      EXPECT_EQ(to, from + lastRoll[color]) << line;
      if (m[4].matched) {
        int end = std::stoi(m[6]);
        EXPECT_EQ(m[5] == "climbs the ladder", end > to) << line;
        to = end;
      }
      at[color] = to;
      ++moves;
    }
  }
  EXPECT_GT(moves, 10);
  const char* colors[] = {"Red", "Blue", "Yellow", "Green"};
  for (size_t c = 0; c < 4; ++c) EXPECT_EQ(rolls[colors[c]], result.rolls[c]) << colors[c];
  EXPECT_EQ(at[result.places.front()], 100) << "the winner ends on the last cell";
}

// However many matches a run has, only a window of them is out ahead of the oldest one not yet
// counted, so a run of millions of matches holds no more than its jobs need; the narration still
// comes out in match order.
TEST(Sim, TheCollectorHandsOutMatchesOnlyWithinItsWindowAndCountsThemInOrder) {
  SimOptions options = optionsFor("ludo", 2);
  options.matches = 20000000;
  std::ostringstream out;
  MatchCollector collector(options, out, 3);
  for (uint64_t i = 0; i < 3; ++i) ASSERT_EQ(collector.Next(), i);
  auto finished = [](uint64_t i) {
    MatchResult result;
    result.index = i;
    result.places = {"Red", "Blue"};
    result.narration = "match " + std::to_string(i) + "\n";
    return result;
  };
  std::future<std::optional<uint64_t>> fourth =
      std::async(std::launch::async, [&] { return collector.Next(); });
  EXPECT_EQ(fourth.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
      << "match 3 is beyond the window while match 0 is out";
  collector.Finish(finished(2));
  collector.Finish(finished(1));
  EXPECT_EQ(fourth.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
      << "later matches finishing first do not open the window";
  EXPECT_EQ(out.str(), "");
  collector.Finish(finished(0));
  ASSERT_EQ(fourth.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(fourth.get(), 3u);
  EXPECT_EQ(out.str(), "match 0\nmatch 1\nmatch 2\n");
  EXPECT_EQ(collector.report().matches(), 3);
}

TEST(Sim, TheCollectorStopsAfterTheLastMatch) {
  SimOptions options = optionsFor("snake", 2);
  options.matches = 2;
  std::ostringstream out;
  MatchCollector collector(options, out, 8);
  EXPECT_EQ(collector.Next(), 0u);
  EXPECT_EQ(collector.Next(), 1u);
  EXPECT_EQ(collector.Next(), std::nullopt);
}

// Another client (a browser page) compares its end board with a device's result line by this text
// and hash, so both are pinned: the FNV-1a hash of the ghutis' text, where the turn and the dice
// play no part.
TEST(Sim, TheEndBoardsTextAndHashAreTheOnesTheResultLineDocuments) {
  EXPECT_EQ(BoardSnapshot{}.Digest(), "cbf29ce484222325");  // the hash of nothing
  BoardSnapshot board;
  board.turn = "Red";
  board.face = "4";
  board.ghutis = {{"Red1", "", false, false, false},
                  {"Blue3", "27", true, true, false},
                  {"Blue2", "Blue6", true, true, true}};
  EXPECT_EQ(board.GhutisText(), "Red1@base Blue3@27+board+home Blue2@Blue6+board+home+over");
  EXPECT_EQ(board.Digest(), "106e0a22de888269");
  BoardSnapshot later = board;
  later.turn = "Blue";
  later.face = "6";
  EXPECT_EQ(later.Digest(), board.Digest());
  later.ghutis[0].cell = "1";
  EXPECT_NE(later.Digest(), board.Digest());
}

}  // namespace
