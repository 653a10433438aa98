#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/ServiceTypes.h"

class MultiPlayer;
class TurnCore;
class TurnReplay;

// Brings a player back into his online match after the game restarted (the app closed and opened
// again, the page reloaded). While a match is under way it keeps the connection's resume token (with
// each rotation), the room and the match's place in a file of the data folder; a game that starts
// with that file asks the server to rejoin the room, goes straight to the match's board and rebuilds
// it by replaying every turn record the room kept, in frames run ahead of the screen (no walk, no
// shake and no sound is seen or heard), then plays on live. When the server refuses (the grace is
// over, the token spent), the file is cleared and the menu says so.
//
// In a room of three or four, a player who left for good keeps his place among the kept records:
// the rebuilt match starts with his colour and takes him out where every other board did.
//
// It also keeps the time left of the grace of every other player whose connection dropped, for the
// board's "reconnecting" panel.
class Rejoin : public eng::ComponentOf<Rejoin> {
 public:
  // What the file keeps of a match under way.
  struct Saved {
    std::string token;  // the resume token as the last session had it
    uint64_t rid = 0;   // the room's number on the server
    int actor = 0;      // this player's number in the room
    std::string game;   // the room's game type
    std::string room;   // the room's name
    int rematches = 0;  // the rematches started in the room before this match (the match's number less one)
  };

  // The name of the file in the data folder.
  static constexpr const char* kFileName = "OnlineMatch";
  // Game seconds of each frame run ahead while the board is rebuilt.
  static constexpr double kAheadSeconds = 0.25;
  // Game seconds the rebuild waits, after the last record, for its move to end before play goes live.
  static constexpr double kSettleSeconds = 6;
  // The fade rates of a rejoining game's way back: the menu passed in 0.25 s, the board in 0.5 s
  // (a start from the menu fades at rate 2, 1 s).
  static constexpr float kMenuFadeRate = 8;
  static constexpr float kBoardFadeRate = 4;

  void Update() override;
  void OnDestroy() override;

  // The rejoin of the running world, or null.
  static Rejoin* Of(eng::World& world);
  // The one rejoin on the multiplayer controller's object, made when missing.
  static Rejoin& On(eng::Object& multi);
  // True while the board is being rebuilt from the kept records (no sound, no prompt, no master claim).
  static bool Rebuilding();

  // True while the board of world is being rebuilt and the kept records still hold, ahead of the
  // point rebuilt so far, the departure of the room's player actor: he still plays until then. One
  // who left while the board is rebuilt plays until the kept records are played out.
  static bool LeavesLater(eng::World& world, int actor);
  // At the start of a rebuilt match of a room for more than two: adds to players (the room's players
  // now) every player whose departure the kept records hold ahead, in the room's order (by actor),
  // so that the match starts with the turn order it had.
  static void AddLeaversAhead(eng::World& world, std::vector<eng::RoomPlayer>& players);

  // True when the data folder of world keeps a match under way to rejoin.
  static bool Pending(eng::World& world);
  // Reads the file: the match it keeps, or none.
  static std::optional<Saved> Read(const std::string& path);
  // The file's one line for saved.
  static std::string Line(const Saved& saved);

  // At the game's start: when the file keeps a match, asks the room service to rejoin it (true then).
  bool TryAtStart();
  // The room service has the room back: the board is loaded and rebuilt from ticks.
  void Rejoined(const std::vector<eng::StreamTick>& ticks);
  // The connection is gone: a rejoin that was asked for is refused, the file cleared and the menu
  // tells why (true when this was a rejoin's refusal).
  bool Disconnected(const std::string& cause);
  // A turn record of the live match, written by actor, that came while the board is being rebuilt:
  // it is played after the kept ones.
  void Later(int actor, const std::string& record);
  // Forgets the match (it ended, or the player left it): the file is cleared.
  void Forget();

  // Another player's connection dropped: he keeps his place for grace seconds.
  void Away(int actor, double grace);
  // He is back.
  void Back(int actor);
  // Seconds left of the grace of the player of actor, or none when he is not away.
  std::optional<double> AwayLeft(int actor) const;
  // The note under an away player's name, with the whole seconds left of his grace.
  static std::string ReconnectingNote(double left);

  // True while a rejoin waits for the server's answer.
  bool asking() const { return state_ == State::Asking; }
  // How many kept records the last rebuild replayed.
  size_t replayed() const { return replayed_; }

 private:
  enum class State { Idle, Asking, Loading, NextMatch, Rebuilding, Live };
  struct Tick {
    int actor;
    std::string record;
    std::optional<eng::RoomPlayer> left;  // set: the point where the player actor left the room
    bool passed = false;                  // a departure the rebuild has reached
  };

  // The file's full path (empty: the game keeps no files).
  std::string Path() const;
  // Keeps the token of the running session in the file whenever it changed.
  void KeepToken();
  // Hands the next kept records to the board as it gets ready for each; ends the rebuild once they
  // are all played out.
  void Feed();
  // Hands one record to the board's replica; false when the board is not ready for it yet.
  bool Play(Tick& tick, TurnCore& turn, TurnReplay& replay);
  // A kept departure: once the board has played out what came before it, the leaver is taken out of
  // the match as every other board did at that point; false while the board is not ready for it.
  bool Depart(Tick& tick, TurnCore& turn, TurnReplay& replay);
  void Finish();
  // The kept records go on past the end of the match just rebuilt (the room played rematches): the
  // next match's board is loaded and rebuilt from the records after it.
  void StartNextMatch();
  // Shows on the board, under the name of each other player whose connection dropped, the note that
  // he is reconnecting with the seconds left of his grace; hides it once he is back.
  void ShowAway();

  State state_ = State::Idle;
  std::vector<Tick> ticks_;
  size_t next_ = 0;
  size_t kept_ = 0;  // how many of ticks_ the room kept (the rest came live)
  size_t replayed_ = 0;
  double lastFed_ = 0;
  std::string savedToken_;
  MultiPlayer* multi_ = nullptr;      // the multiplayer controller on this object, once looked up
  std::optional<uint64_t> lookedAt_;  // the service's token count when the token was last looked at
  int savedRematches_ = 0;  // the rematch count the file keeps (read at the start, written with the token)
  std::vector<std::pair<int, double>> away_;  // actor and the game time his grace ends
  std::vector<int> shownAway_;                // actors whose panel shows the reconnecting note
};
