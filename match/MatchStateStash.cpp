/*
 * Parks one world's match-wide values while another world uses the same thread. The stash has a
 * field for each static value it handles, and Swap exchanges the pairs one by one, so no value is
 * lost in either direction. Calls have to come in pairs around a world's frame; an odd call leaves
 * the thread with the wrong world's values.
 */
#include "match/MatchStateStash.h"

#include <utility>

#include "ai/MachineAI.h"
#include "audio/AllAudioSourceAndplay.h"
#include "ludo/CutOff.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/WinnerList.h"
#include "match/SceneManagementGame.h"
#include "menu/MenuScreenHandle.h"
#include "online/MultiPlayer.h"
#include "online/Replica.h"
#include "online/ReplicaSnake.h"
#include "snakes/DiceAndTurnSnake.h"

// The start values come from the member initialisers in the class, so a new field needs its start
// value there.
MatchStateStash::MatchStateStash() = default;

// With {"Red", "Blue"} stashed and an empty list on the thread, one call gives the thread both
// colours and the stash the empty list; the next call reverses that.
void MatchStateStash::Swap() {
  using std::swap;
  swap(gameType_, SceneManagementGame::GameType);
  swap(playerNames_, SceneManagementGame::PlayerNames);
  swap(playerImage_, SceneManagementGame::PlayerImage);
  swap(sceneManagement_, SceneManagementGame::SceneManagement);
  swap(ludoTurn_, DiceAndTurn::turn);
  swap(ludoColors_, DiceAndTurn::colors);
  swap(ludoBlocked_, DiceAndTurn::blockedColors);
  swap(ludoMachineInvolved_, DiceAndTurn::MachineInvolved);
  swap(cutted_, DiceAndTurn::cutted);
  swap(snakeTurn_, DiceAndTurnSnake::turn);
  swap(snakeColors_, DiceAndTurnSnake::colors);
  swap(snakeBlocked_, DiceAndTurnSnake::blockedColors);
  swap(snakeMachineInvolved_, DiceAndTurnSnake::MachineInvolved);
  swap(underMachine_, MachineAI::UnderMachine);
  swap(hardMachine_, MachineAI::HardMachine);
  swap(machineTurn_, MachineAI::MachineTurn);
  swap(machineIsGiving_, MachineAI::machineIsGiving);
  swap(multiPlayer_, MultiPlayer::multiPlayer);
  swap(isMultiplayer_, MultiPlayer::IsMultiplayer);
  swap(mineIs_, MultiPlayer::MineIs);
  swap(ghutiValueSent_, MultiPlayer::GhutiValueSent);
  swap(cut_, CutOff::cut);
  swap(winner_, WinnerList::GetWinner);
  swap(audio_, AllAudioSourceAndplay::instance);
  swap(musicOn_, AllAudioSourceAndplay::musicOn);
  swap(replica_, Replica::replica);
  swap(replicaSnake_, ReplicaSnake::replica);
  swap(menuScreen_, MenuScreenHandle::menuScreen);
  swap(menuScreenUpper_, MenuScreenHandle::MenuScreen);
}
