/*
 * Resets, in one pass, the static state that the Ludo and Snakes boards, the computer player,
 * online play and the audio share. Restore only assigns and clears; it reads none of these values,
 * so the order of its lines does not matter. Lists, maps and references become empty and flags
 * become false, except where a start value differs.
 */
#include "match/MatchDefaults.h"

#include "ai/MachineAI.h"
#include "audio/AllAudioSourceAndplay.h"
#include "ludo/CutOff.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/WinnerList.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "snakes/DiceAndTurnSnake.h"

void MatchDefaults::Restore() {
  // Besides musicOn, the one value here that does not start empty or false.
  SceneManagementGame::GameType = "Ludo";
  SceneManagementGame::PlayerNames.clear();
  SceneManagementGame::PlayerImage.clear();
  SceneManagementGame::SceneManagement = {};
  DiceAndTurn::colors.clear();
  DiceAndTurn::blockedColors.clear();
  DiceAndTurn::MachineInvolved = false;
  DiceAndTurn::cutted = false;
  DiceAndTurn::turn = {};
  DiceAndTurnSnake::colors.clear();
  DiceAndTurnSnake::blockedColors.clear();
  DiceAndTurnSnake::MachineInvolved = false;
  DiceAndTurnSnake::turn = {};
  MachineAI::UnderMachine.clear();
  MachineAI::HardMachine.clear();
  MachineAI::MachineTurn = false;
  MachineAI::machineIsGiving = false;
  MultiPlayer::IsMultiplayer = false;
  MultiPlayer::MineIs.clear();
  MultiPlayer::GhutiValueSent.clear();
  MultiPlayer::multiPlayer = {};
  CutOff::cut = {};
  WinnerList::GetWinner = {};
  AllAudioSourceAndplay::instance = {};
  AllAudioSourceAndplay::musicOn = true;
}
