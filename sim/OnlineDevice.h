#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SeededRandom.h"
#include "sim/BoardSnapshot.h"
#include "sim/SimOptions.h"

namespace eng {
class OnlineServices;
class World;
}  // namespace eng
class MoveLedger;

// One device of a simulated online match, a world of its own: it opens online play on the menu,
// enters its name and avatar, searches for a room (the second device a moment after the first, so
// that it finds the first one's room), lets the lobby start the match, and then plays the board
// with an automatic tapper, checking the match's rules after every frame and noting its board in
// the match's ledger whenever a roll may be made again. It plays on until both devices have seen
// the match end, or until the game-time limit. It is stepped a frame at a time, so that one thread
// may run many devices in turn, each world with its own match-wide values. With a room
// name in the options it meets its opponent there instead of searching: device 0 makes the room on
// the menu's room screen and starts the match from the lobby once the opponent has taken Blue;
// device 1 joins the room by name (again a moment later while the room is not there yet) and takes
// Blue in the lobby.
class OnlineDevice {
 public:
  // Which devices of a match have seen it end (or stopped for good), by device number.
  using Over = std::array<std::atomic<bool>, 4>;
  // What one device saw of the match.
  struct Outcome {
    std::vector<std::string> places;  // the colours in finishing order, the unfinished ones last
    std::array<long, 4> rolls{};      // rolls seen on this board per colour
    std::string colour;               // the colour this device played
    double gameSeconds = 0;           // game time from the first frame to the end
    uint64_t frames = 0;
    bool stuck = false;
    bool over = false;   // the match ended on this board
    std::string where;   // where it got stuck, or the rule it saw broken
    std::string broken;  // the first rule broken on this board
    std::string narration;
    BoardSnapshot board;            // the board when the match ended here
    std::vector<std::string> left;  // the colours whose players had left the match by its end
    int idleSpells = 0;             // spells in which this device's player went idle ...
    int frozenSpells = 0;           // ... of which the device stopped its frames
    double longestWait = 0;         // the longest game time its player waited for his next turn
    int takenBack = 0;              // times its board was rebuilt from the room's stream (a record
                                    // it played was never relayed)
  };

  // Device number device (0 or 1) of match index with seed, online through services; over[d] is
  // set once device d has seen the match end (or has stopped for good).
  OnlineDevice(const SimOptions& options, uint64_t index, uint64_t seed, int device,
               std::unique_ptr<eng::OnlineServices> services, MoveLedger& ledger, Over& over);
  ~OnlineDevice();

  // Plays the device's whole side of the match on the calling thread.
  Outcome Play();

  // Boots the world on the menu.
  void Begin();
  // Runs one frame; false once the device is done with the match.
  bool Step();
  // Ends the device's part (where it is), tears its world down and tells what it saw.
  Outcome Finish();

  // The device's game clock.
  double time() const;
  // True while the board is being played (the match started and has not ended here).
  bool onBoard() const { return phase_ == Phase::Board; }
  // The rolls seen on this board so far.
  long rollsSeen() const;
  // True once this device is in a room of the online service.
  bool inRoom() const;
  // Holds the second device's search until ready() holds as well as its wait.
  void setSearchGate(std::function<bool()> ready) { searchGate_ = std::move(ready); }
  // Runs fn as part of the device's world (made the running one), between frames.
  void RunInside(const std::function<void()>& fn);
  // The game restarts in the middle of the match: its world is torn down (its connection dropping
  // without a goodbye) and a new one boots on the same data folder with services and the seed
  // seed, through the splash straight back to the match's board, rebuilt; the board is played on
  // from there.
  void Restart(std::unique_ptr<eng::OnlineServices> services, uint64_t seed);
  // Game seconds the board has been played (0 off the board).
  double boardTime() const;
  // Leaves the match for good without a word, as a phone that is gone: no further frame is run.
  void Vanish();
  // After Begin: empty when the options' room name goes into the menu's room-name field as it is,
  // else why it does not.
  std::string RoomNameRefusal() const;

 private:
  enum class Phase { Menu, Rejoining, Board, Over, Done };
  struct Board;

  void menuFrame();
  void namedRoomFrame();
  // Stops the device on the menu for the reason where.
  void giveUp(const std::string& where);
  void boardFrame();
  void enterBoard();
  // A restarted game on its way back to the board.
  void rejoinFrame();
  // What a device on the menu has done so far: the taps, the connection, the search and its room.
  std::string menuState() const;
  // With an idle chance: may send the player idle as his turn comes (mineNow: it has just come;
  // true then), and keeps the longest wait for his turn (mine: his colour may roll).
  bool idleFrame(bool mineNow, bool mine);

  const SimOptions& options_;
  uint64_t index_;
  uint64_t seed_;
  int device_;
  std::unique_ptr<eng::OnlineServices> services_;
  eng::OnlineServices* online_ = nullptr;
  MoveLedger& ledger_;
  Over& over_;
  std::function<bool()> searchGate_;
  std::string folder_;
  std::unique_ptr<eng::World> world_;
  std::unique_ptr<Board> board_;
  Phase phase_ = Phase::Menu;
  Outcome out_;
  size_t nextTap_ = 0;
  bool named_ = false, searching_ = false;
  double namedAt_ = 0;
  bool asked_ = false;     // named room: the room was asked for (made or joined)
  bool tookBlue_ = false;  // named room, a joiner: the colour of his place (Blue for device 1) was picked
  double nextTry_ = 0;     // named room: game time of the next request or start attempt
  bool resync_ = false;    // restarted: the next board noted tells the ledger where this one is
  uint64_t rejoinFrames_ = 0;  // frames since the restart
  std::array<long, 4> rollsBefore_{};  // rolls seen on the boards before the last restart ...
  double boardBefore_ = 0;              // ... and the game time played on them
  std::unique_ptr<eng::SeededRandom> idleRandom_;  // draws the idle spells (with an idle chance)
  double awayUntil_ = -1;                          // game time until which the player taps nothing
  long frozenSteps_ = 0;                           // steps still to skip while the device is frozen
  double missedWall_ = 0;     // wall seconds the frozen device has missed, seen at its next frame
  double waitingSince_ = -1;  // match time (steppedFor_) the turn left this device's colour, while it waits
  double steppedFor_ = 0;     // seconds of frames this device has been stepped for, frozen ones included
};
