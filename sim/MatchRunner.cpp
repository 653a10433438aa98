/*
 * Plays one match in a fresh world and returns what happened. Play derives the match's seed, makes
 * the world, fills the configuration and loads the board, then steps frame by frame while an
 * observer counts rolls and a rule checker can end the match early. The result is filled in before
 * the block closes, while the world it is read from still exists.
 */
#include "sim/MatchRunner.h"

#include <algorithm>
#include <memory>

#include "ai/MachineAI.h"
#include "ludo/BoardText.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/MatchInvariants.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"
#include "scenes/Scenes.h"
#include "sim/MatchObserver.h"
#include "snakes/DiceAndTurnSnake.h"
#include "snakes/SnakesInvariants.h"

namespace {
// The rule checker of the board being played.
class BoardRules {
 public:
  explicit BoardRules(bool ludo) : ludo_(ludo) {}
  std::string Inspect(eng::World& w) { return ludo_ ? ludo.Inspect(w) : snakes.Inspect(w); }

 private:
  bool ludo_;
  MatchInvariants ludo;
  SnakesInvariants snakes;
};

bool matchOver() {
  return WinnerList::GetWinner() && WinnerList::GetWinner()->GameOver;
}
}  // namespace

// The + 1 keeps match 0 of seed 0 from entering the mixing as zero, which would come out as zero.
// Each mixing step is reversible, so two indices under one seed never get the same match seed.
uint64_t MatchRunner::MatchSeed(uint64_t seed, uint64_t index) {
  // splitmix64 of the run's seed advanced by the match index.
  uint64_t z = seed + 0x9E3779B97F4A7C15ull * (index + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void MatchRunner::Configure(const SimOptions& options) {
  SceneManagementGame::GameType() = options.ludo() ? MatchColors::Ludo : MatchColors::Snake;
  for (const std::string& color : MatchColors::All()) {
    SceneManagementGame::PlayerNames()[color] = color;
    SceneManagementGame::PlayerImage()[color] = std::nullopt;
  }
  const auto& all = MatchColors::All();
  std::vector<std::string> playing(all.begin(), all.begin() + options.colors);
  DiceAndTurn::colors() = playing;
  DiceAndTurnSnake::colors() = playing;
  MachineAI::UnderMachine() = playing;
  // Appends where the lines above assign, so HardMachine has to be empty on entry.
  for (size_t i = 0; i < playing.size(); ++i)
    if (options.strength[i] == "hard") MachineAI::HardMachine().push_back(playing[i]);
  DiceAndTurn::MachineInvolved() = true;
  DiceAndTurnSnake::MachineInvolved() = true;
}

MatchResult MatchRunner::Play(const SimOptions& options, uint64_t index) {
  MatchResult result;
  result.index = index;
  result.seed = MatchSeed(options.seed, index);
  {
    eng::World w("", std::make_unique<eng::SeededRandom>(result.seed));
    Configure(options);
    Scenes::RegisterAll(w);
    w.loadSceneNow(options.ludo() ? MatchColors::LudoScene : MatchColors::SnakeScene);
    MatchObserver observer(w, options.ludo(), options.verbose, "match " + std::to_string(index));
    BoardRules rules(options.ludo());
    while (!matchOver()) {
      // Tested after matchOver, so a match that ends on the very frame that reaches the limit
      // counts as over, not stuck.
      if (w.time() >= options.maxGameSeconds) {
        result.stuck = true;
        break;
      }
      w.step(options.dt);
      observer.Frame();
      // With the checks off, broken stays empty and the match can end only as over or stuck.
      if (!options.checkRules) continue;
      result.broken = rules.Inspect(w);
      if (!result.broken.empty()) break;
    }
    result.places = Places(options);
    result.rolls = observer.rolls();
    result.gameSeconds = w.time();
    result.frames = w.frameCount();
    result.board = BoardText::Digest(BoardText::Of(w));
    std::string end = result.stuck             ? "is stuck"
                      : !result.broken.empty() ? "breaks a rule: " + result.broken
                                               : "ends:";
    for (const std::string& color : result.places) end += " " + color;
    observer.Say(end);
    result.narration = observer.narration();
  }
  return result;
}

std::vector<std::string> MatchRunner::Places(const SimOptions& options) {
  std::vector<std::string> places;
  // Cutting at the first 'A' turns the entry "RedArea" into the colour "Red".
  if (WinnerList::GetWinner())
    for (const std::string& area : WinnerList::GetWinner()->winners)
      places.push_back(area.substr(0, area.find('A')));
  const auto& all = MatchColors::All();
  // Adds those who did not finish, in colour order: with three colours and only the second
  // finished, the result is second, first, third.
  for (int i = 0; i < options.colors; ++i)
    if (std::find(places.begin(), places.end(), all[static_cast<size_t>(i)]) == places.end())
      places.push_back(all[static_cast<size_t>(i)]);
  return places;
}
