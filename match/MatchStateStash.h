#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ObjRef.h"
#include "platform/Visuals.h"

class SceneManagementGame;
class DiceAndTurn;
class DiceAndTurnSnake;
class MultiPlayer;
class CutOff;
class WinnerList;
class AllAudioSourceAndplay;
class Replica;
class ReplicaSnake;
class MenuScreenHandle;

// The match-wide values of one world kept aside while other worlds run on the same thread. The
// match-wide members are per thread, so a thread that steps several worlds in turn swaps each
// world's values in before its frame and out again after it. A new stash holds the start values
// (those MatchDefaults restores); a match-wide member added to the game belongs here too.
class MatchStateStash {
 public:
  MatchStateStash();

  // Exchanges the stashed values with the running thread's: once to bring this world's values in,
  // once more to put them away and bring back what the thread had.
  void Swap();

 private:
  std::string gameType_ = "Ludo";
  std::map<std::string, std::string> playerNames_;
  std::map<std::string, std::optional<eng::Sprite>> playerImage_;
  eng::CompRef<SceneManagementGame> sceneManagement_;
  eng::CompRef<DiceAndTurn> ludoTurn_;
  std::vector<std::string> ludoColors_, ludoBlocked_;
  bool ludoMachineInvolved_ = false, cutted_ = false;
  eng::CompRef<DiceAndTurnSnake> snakeTurn_;
  std::vector<std::string> snakeColors_, snakeBlocked_;
  bool snakeMachineInvolved_ = false;
  std::vector<std::string> underMachine_, hardMachine_;
  bool machineTurn_ = false, machineIsGiving_ = false;
  eng::CompRef<MultiPlayer> multiPlayer_;
  bool isMultiplayer_ = false;
  std::string mineIs_, ghutiValueSent_;
  eng::CompRef<CutOff> cut_;
  eng::CompRef<WinnerList> winner_;
  eng::CompRef<AllAudioSourceAndplay> audio_;
  bool musicOn_ = true;
  eng::CompRef<Replica> replica_;
  eng::CompRef<ReplicaSnake> replicaSnake_;
  eng::CompRef<MenuScreenHandle> menuScreen_, menuScreenUpper_;
};
