#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ObjRef.h"
#include "platform/Visuals.h"

namespace eng {
class World;
}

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
class TurnCore;

// Every match-wide value of one world, under the names the game gives them: the players' colours,
// names and pictures, the turn order and the blocked colours of each board, the computer's seats,
// whether the match is online, and the components that register themselves for the others to find.
// It is made with its world and goes with it, so nothing needs swapping when several worlds step on
// one thread, and nothing needs resetting by hand when a world ends.
class MatchContext {
 public:
  // The match context of w.
  static MatchContext& Of(eng::World& w);
  // The match context of the world running on this thread (the one whose frame or load is under way).
  static MatchContext& Current();

  // What the in-game scene controller keeps for both boards.
  struct SceneManagementValues {
    std::string GameType = "Ludo";
    std::map<std::string, std::string> PlayerNames;
    std::map<std::string, std::optional<eng::Sprite>> PlayerImage;
    eng::CompRef<SceneManagementGame> SceneManagement;
  };
  // What one board's turn controller keeps.
  template <class Turn>
  struct TurnValues {
    eng::CompRef<Turn> turn;
    std::vector<std::string> colors;
    std::vector<std::string> blockedColors;
    bool MachineInvolved = false;
  };
  // What the computer player keeps.
  struct MachineValues {
    std::vector<std::string> UnderMachine;
    bool MachineTurn = false;
    bool machineIsGiving = false;
    std::vector<std::string> HardMachine;  // the computer's colours that choose at Hard strength
  };
  // What the multiplayer controller keeps.
  struct MultiPlayerValues {
    eng::CompRef<MultiPlayer> multiPlayer;
    bool IsMultiplayer = false;
    std::string MineIs;
    std::string GhutiValueSent;
    std::map<int, std::string> coloursAtStart;  // each room player's colour as the match started, by actor
    std::string joinByInvite;  // a room to join once the online name is confirmed (an invite opened)
    std::string inviteBase;    // the address an invite link adds "?room=NAME" to; empty: the command line
    std::string backToRooms;   // why the board sent the player back to the rooms screen; the menu says it
    bool rebuilding = false;   // a rejoining device replays the match's kept records: no sound, no prompt
  };
  // What the sound component keeps.
  struct AudioValues {
    eng::CompRef<AllAudioSourceAndplay> instance;
    bool musicOn = true;
  };

  SceneManagementValues sceneManagement;
  TurnValues<DiceAndTurn> ludo;
  bool cutted = false;  // the Ludo board's: the last move captured
  TurnValues<DiceAndTurnSnake> snake;
  eng::CompRef<TurnCore> board;  // the turn controller of the board loaded, whichever it is
  MachineValues machine;
  MultiPlayerValues multiPlayer;
  AudioValues audio;
  eng::CompRef<CutOff> cut;
  eng::CompRef<WinnerList> GetWinner;
  eng::CompRef<Replica> replica;
  eng::CompRef<ReplicaSnake> replicaSnake;
  eng::CompRef<MenuScreenHandle> menuScreen;
  eng::CompRef<MenuScreenHandle> MenuScreen;
  uint64_t ghutiRevision = 0;  // counts every change to a ghuti list of the board
  const void* ghutiListLast = nullptr;  // the ghuti list that made the latest change
  uint64_t ghutiListLastFrom = 0;       // every change since this revision was ghutiListLast's
};

#include "platform/World.h"

// Asked for many times a frame, so kept where every caller can inline it.
inline MatchContext& MatchContext::Current() {
  return eng::World::current()->context<MatchContext>();
}
