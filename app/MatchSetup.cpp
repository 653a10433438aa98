/*
 * Prepares a local match by writing into state the game's classes hand out by reference. A scene
 * that isn't a board is loaded directly, while a board goes through the menu scene, then
 * configure, then its own load. That state outlives the call, so configure replaces the colour and
 * machine lists instead of adding to them.
 */
#include "app/MatchSetup.h"

#include <algorithm>

#include "ai/MachineAI.h"
#include "ludo/DiceAndTurn.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"

namespace app {

namespace {
// Configure indexes both tables by a colour's place in MatchColors::All, so each needs an entry
// for every colour there.
const std::string kNames[4] = {"Asha", "Bruno", "Chidi", "Dana"};
const int kAvatars[4] = {1, 3, 4, 6};
}  // namespace

bool MatchSetup::isBoard(const std::string& scene) {
  return scene == MatchColors::LudoScene || scene == MatchColors::SnakeScene;
}

std::string MatchSetup::nameOf(const std::string& colour) {
  int i = MatchColors::IndexOf(colour);
  return i < 0 ? colour : kNames[i];
}

void MatchSetup::configure(const std::string& scene, const std::vector<std::string>& people) {
  SceneManagementGame::GameType() = scene == MatchColors::LudoScene ? MatchColors::Ludo : MatchColors::Snake;
  std::vector<std::string> all(MatchColors::All().begin(), MatchColors::All().end());
  DiceAndTurn::colors() = all;
  DiceAndTurnSnake::colors() = all;
  // Emptied first, or colours from an earlier match would stay with the computer; with one of four
  // colours in people, three are added.
  MachineAI::UnderMachine().clear();
  for (const std::string& colour : all)
    if (std::find(people.begin(), people.end(), colour) == people.end())
      MachineAI::UnderMachine().push_back(colour);
  DiceAndTurn::MachineInvolved() = !MachineAI::UnderMachine().empty();
  DiceAndTurnSnake::MachineInvolved() = DiceAndTurn::MachineInvolved();
  MachineAI::MachineTurn() = false;
  for (size_t i = 0; i < all.size(); ++i) {
    std::string avatar = std::to_string(kAvatars[i]);
    SceneManagementGame::PlayerNames()[all[i]] = kNames[i];
    SceneManagementGame::PlayerImage()[all[i]] = eng::Sprite{avatar, "avatar/" + avatar};
  }
}

void MatchSetup::load(eng::World& w, const std::string& scene, const std::vector<std::string>& people) {
  if (!isBoard(scene)) {
    w.loadSceneNow(scene);
    return;
  }
  w.loadSceneNow(MatchColors::MenuScene);
  configure(scene, people);
  w.loadSceneNow(scene);
}

}  // namespace app
