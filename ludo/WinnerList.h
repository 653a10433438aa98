#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/ObjRef.h"
#include "platform/Visuals.h"

class HoldingDatas;

// The result controller of both boards: counts each colour's finished ghutis, gives a colour that
// has finished its place and rank label and takes it out of the turn order, and ends the match with
// the ranked result panel once at most one colour is left. The count changes only when a ghuti
// finishes, which wakes it (GhutiFinished), so it counts then, in the same frame as looking every
// frame would; in a local match with more than one colour it sleeps in between.
class WinnerList : public eng::ComponentOf<WinnerList> {
 public:
  void Awake() override;
  void Start() override;
  void Update() override;

  // A ghuti has just finished: the colours are counted again in this frame (when the result
  // controller's turn in it is still to come) or the next.
  void GhutiFinished();

  // Builds and shows the result panel of a local match.
  void SetupWinnerList();
  // Builds and shows the result panel of an online match.
  void SetUpWinnerMultiplayer();
  // Ends an online match whose last opponent has left: the finishers in order, then the player still
  // in the match, then those who left, the last to leave first.
  void SetUpWinnerAfterDepartures(const std::vector<std::string>& departed);
  // Takes every crowded-cell marker and badge off the board.
  void FlushAlertAndCount();
  // Forces the turn to pass.
  void ChangeTurnNow();

  std::vector<std::string> winners;
  int AllowedValue = -1;
  std::array<std::string, 4> numValues{"st", "nd", "rd", "th"};
  bool GameOver = false;
  std::map<std::string, eng::Sprite> tags;
  std::map<std::string, std::string> PlayerNames;
  // The colours whose players left the match, in leaving order; their rows come last.
  std::vector<std::string> leftTheMatch;
  std::array<eng::Sprite, 4> ghutis;
  std::vector<eng::Sprite> avatrs;
  std::vector<eng::Sprite> rankBadge;
  eng::ObjRef Badge;
  eng::ObjRef ListInfo;
  eng::ObjRef WinnerPanel;
  eng::ObjRef SpawnPanel;

  static eng::CompRef<WinnerList>& GetWinner();

 private:
  // Online: takes each room player's name and avatar for the row of the player's colour, once; it
  // looks at the players again only when every colour had its picture and the room's players were
  // taken anew (MultiPlayer::AllPlayersChanges), their count or the pictures' count changed.
  void TakeOnlinePlayers();
  // Keeps the dice still once at most one colour is left in the game's list; true then.
  bool HoldLastColour();
  // Forgets the ghutis' states counted in another world or before the world last destroyed something.
  void KeepCounted(const eng::World& w);
  // Counts the finished ghutis of the colour at index c in w; true when they complete the colour.
  bool HasFinished(const eng::World& w, size_t c);
  // Records color's place, labels its home area and takes it out of the turn order.
  void Finish(const std::string& color);
  // Ends the match, plays the end sound, clears the board's markers and shows the panel.
  void OpenPanel();
  // Adds one result row: picture and text of color, place badge rank (-1: no badge).
  void AddRow(const std::string& color, const std::string& text, int rank);
  // Builds the rows: one per finisher, then the colour still playing.
  void FillRows(bool online);

  // What the last look at the online players saw: whether every player's colour had its picture,
  // and the players and pictures it looked at.
  bool playersTaken_ = false;
  const void* takenFrom_ = nullptr;
  uint64_t takenChanges_ = 0;
  size_t takenCount_ = 0;
  size_t takenTags_ = 0;
  // The objects tagged with one colour as last counted, and the state of each; the state is looked
  // up again for an object that is not the one last seen at its place, and for all of them after
  // the world has destroyed something.
  struct Counted {
    const std::vector<eng::Object*>* tagged = nullptr;  // the world's list of the colour's objects
    std::vector<const eng::Object*> objects;
    std::vector<const HoldingDatas*> states;
  };
  std::array<Counted, 4> counted_;
  bool finishSeen_ = true;  // a ghuti may have finished since the colours were last counted
  uint64_t countedWorld_ = 0;
  uint64_t countedDestroys_ = 0;
};

#include "match/MatchContext.h"

// Asked for several times a frame, so kept where every caller can inline it.
inline eng::CompRef<WinnerList>& WinnerList::GetWinner() {
  return MatchContext::Current().GetWinner;
}
