/*
 * Turns finished ghutis into places and, at the end, into the ranked result panel. GhutiFinished
 * only sets a flag and wakes the component; the next Update recounts the colours not yet placed
 * and hands a completed one to Finish. Finish appends to winners, whose order is the ranking, and
 * to the board's blocked list, whose length decides when the panel opens. Opening sets GameOver,
 * which turns away later requests for the panel, and the rows are then built from winners, the
 * blocked list and leftTheMatch.
 */
#include "ludo/WinnerList.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "audio/AllAudioSourceAndplay.h"
#include "ludo/CrowdMarkers.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "match/SceneManagementGame.h"
#include "match/TurnCore.h"
#include "online/MultiPlayer.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"

namespace {
constexpr int kLudoGhutis = 4;
constexpr int kSnakeGhutis = 1;

bool onLudoBoard() {
  return SceneManagementGame::GameType() == MatchColors::Ludo;
}

// The colour list of the board being played.
const std::vector<std::string>& gameColors() {
  return onLudoBoard() ? DiceAndTurn::colors() : DiceAndTurnSnake::colors();
}

// The finished colours of the board being played.
std::vector<std::string>& gameBlocked() {
  return onLudoBoard() ? DiceAndTurn::blockedColors() : DiceAndTurnSnake::blockedColors();
}

bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// True when winners holds color + "Area", compared in place.
bool placed(const std::vector<std::string>& winners, const std::string& color) {
  static constexpr std::string_view kArea = "Area";
  for (const std::string& area : winners)
    if (area.size() == color.size() + kArea.size() && area.compare(0, color.size(), color) == 0 &&
        area.compare(color.size(), kArea.size(), kArea) == 0)
      return true;
  return false;
}

// "RedArea" gives "Red": the text before the first "A".
std::string colorOfArea(const std::string& area) {
  // None of the four colour names has a capital A, so the cut falls where "Area" begins.
  return area.substr(0, area.find('A'));
}

// Local position (0, 0) and scale 1, as a new label or row sits in its layout.
void placeAtOrigin(eng::Object& o) {
  o.transform.position = {0, 0, 0};
  o.transform.scale = {1, 1, 1};
}
}  // namespace

void WinnerList::Awake() {
  GetWinner() = this;
  GameOver = false;
  winners.clear();
  // Locally a colour's row shows its own ghuti, ghutis being in colour-index order; online
  // TakeOnlinePlayers fills tags instead.
  if (!MultiPlayer::IsMultiplayer()) {
    const auto& all = MatchColors::All();
    for (size_t i = 0; i < all.size(); ++i) tags[all[i]] = ghutis[i];
  }
  AllowedValue = onLudoBoard() ? kLudoGhutis : kSnakeGhutis;
}

void WinnerList::Start() {
  GameOver = false;
}

void WinnerList::Update() {
  bool online = MultiPlayer::IsMultiplayer();
  if (online) TakeOnlinePlayers();
  bool holding = HoldLastColour();
  if (finishSeen_) {
    finishSeen_ = false;
    const eng::World& w = world();
    // Must come before HasFinished, which reads through the cached state pointers; after a destroy
    // they may point at objects that are gone.
    KeepCounted(w);
    const auto& all = MatchColors::All();
    // Colours completed in the same frame are placed in colour-index order, Red before Green. The
    // placed test keeps a colour from taking a second place.
    for (size_t c = 0; c < all.size(); ++c)
      if (!placed(winners, all[c]) && HasFinished(w, c)) Finish(all[c]);
  }
  // Online the room's players and the colour list may change in any frame.
  if (!online && !holding) sleep();
}

void WinnerList::GhutiFinished() {
  finishSeen_ = true;
  wake();
}

void WinnerList::TakeOnlinePlayers() {
  MultiPlayer* multi = MultiPlayer::multiPlayer().get();
  if (!multi) return;
  // Once every player's colour has its row picture nothing is left to take until the match's
  // players are taken anew or the pictures are replaced.
  if (playersTaken_ && takenFrom_ == multi && takenChanges_ == multi->AllPlayersChanges &&
      takenCount_ == multi->AllPlayers.size() && takenTags_ == tags.size())
    return;
  // The colour is read where the player keeps it.
  static const std::string kColour = "col";
  static const std::string kNoColour;
  bool everyColour = true;
  for (const eng::RoomPlayer& p : multi->AllPlayers) {
    const std::string* kept = eng::FindPropertyText(p.properties, kColour);
    const std::string& color = kept ? *kept : kNoColour;
    // At most one picture per colour: a short walk, quicker than the map's own search.
    if (std::any_of(tags.begin(), tags.end(), [&color](const auto& tag) {
          return tag.first.size() == color.size() && tag.first == color;
        }))
      continue;
    // A player without a valid avatar number keeps the colour's ghuti as the row picture.
    auto avatar = p.properties.find("Avatar");
    const int* number = avatar == p.properties.end() ? nullptr : std::get_if<int>(&avatar->second);
    // Avatar numbers start at 1: with five pictures, 5 takes avatrs[4] and 6 falls through to the
    // ghuti.
    if (number && *number >= 1 && static_cast<size_t>(*number) <= avatrs.size())
      tags[color] = avatrs[static_cast<size_t>(*number - 1)];
    else if (int c = MatchColors::IndexOf(color); c >= 0)
      tags[color] = ghutis[static_cast<size_t>(c)];
    else {
      // Leaves playersTaken_ false below, so the next Update looks at this player again.
      everyColour = false;
      continue;
    }
    // Taken together with the picture, so a colour already in tags keeps the name it has.
    PlayerNames[color] = p.nickname;
  }
  playersTaken_ = everyColour;
  takenFrom_ = multi;
  takenChanges_ = multi->AllPlayersChanges;
  takenCount_ = multi->AllPlayers.size();
  // Read after the loop, which adds pictures itself; a count from before it would differ at the
  // next call and force another look.
  takenTags_ = tags.size();
}

bool WinnerList::HoldLastColour() {
  const std::string& game = SceneManagementGame::GameType();
  // An empty colour list holds the dice just as a single remaining colour does.
  if (game == MatchColors::Ludo && DiceAndTurn::colors().size() <= 1) {
    if (DiceAndTurn* turn = DiceAndTurn::turn().get()) {
      turn->allowDice = false;
      turn->AllowedSelection = false;
    }
    return true;
  }
  if (game == MatchColors::Snake && DiceAndTurnSnake::colors().size() <= 1) {
    if (DiceAndTurnSnake* turn = DiceAndTurnSnake::turn().get()) turn->allowDice = false;
    return true;
  }
  return false;
}

void WinnerList::KeepCounted(const eng::World& w) {
  if (countedWorld_ != w.id()) {
    // The tag lists belong to their world, so another world drops them too, while a destroy below
    // only clears the objects. A cleared object differs from the tagged one, which makes
    // HasFinished fetch its state again even if a new object reuses an old address.
    counted_ = {};
    countedWorld_ = w.id();
    countedDestroys_ = w.destroyedCount();
  } else if (countedDestroys_ != w.destroyedCount()) {
    for (Counted& colour : counted_) std::fill(colour.objects.begin(), colour.objects.end(), nullptr);
    countedDestroys_ = w.destroyedCount();
  }
}

bool WinnerList::HasFinished(const eng::World& w, size_t c) {
  Counted& seen = counted_[c];
  if (!seen.tagged) {
    // The world keeps the list of a tag once used for its whole life.
    const std::vector<eng::Object*>& list = w.tagged(MatchColors::All()[c]);
    // The list is not kept while empty, so the next count asks the world again. Awake sets
    // AllowedValue to 4 or 1, and with either a colour without ghutis is not finished.
    if (list.empty()) return AllowedValue == 0;
    seen.tagged = &list;
  }
  const std::vector<eng::Object*>& tagged = *seen.tagged;
  // Keeps both arrays as long as the tag list, so one index serves all three.
  if (seen.objects.size() != tagged.size()) {
    seen.objects.assign(tagged.size(), nullptr);
    seen.states.assign(tagged.size(), nullptr);
  }
  int done = 0;
  for (size_t i = 0; i < tagged.size(); ++i) {
    if (seen.objects[i] != tagged[i]) {
      seen.objects[i] = tagged[i];
      seen.states[i] = tagged[i]->getComponent<HoldingDatas>();
    }
    if (seen.states[i] && seen.states[i]->GotOver) ++done;
  }
  // The match is exact: on the Ludo board three finished ghutis give false and four give true.
  return done == AllowedValue;
}

void WinnerList::Finish(const std::string& color) {
  eng::World& w = world();
  winners.push_back(color + "Area");
  int place = static_cast<int>(winners.size());
  eng::Object* area = w.find(color + "Area");
  if (Badge && area) {
    eng::Object& label = w.instantiate(*Badge, area);
    placeAtOrigin(label);
    eng::Object* text = label.child(0);
    // Place 1 takes "st" and place 4 takes "th"; from place 5 on the index is held at the last
    // suffix.
    size_t suffix = std::min<size_t>(place - 1, numValues.size() - 1);
    if (text && text->text) text->text->text = std::to_string(place) + numValues[suffix];
  }
  // Has to precede the test below, which counts this colour, and FillRows, which takes an
  // unblocked colour as the last one playing.
  gameBlocked().push_back(color);
  int playing = static_cast<int>(gameColors().size());
  bool panelShown = WinnerPanel && WinnerPanel->activeSelf();
  // With four colours listed the third blocked one opens the panel (4 - 1 <= 3); with two listed
  // the first is enough.
  if (playing - 1 <= static_cast<int>(gameBlocked().size()) && !panelShown) {
    if (MultiPlayer::IsMultiplayer()) {
      SetUpWinnerMultiplayer();
    } else {
      SetupWinnerList();
    }
  }
}

void WinnerList::SetupWinnerList() {
  if (GameOver) return;
  OpenPanel();
  FillRows(false);
}

void WinnerList::SetUpWinnerMultiplayer() {
  if (GameOver) return;
  OpenPanel();
  FillRows(true);
}

void WinnerList::SetUpWinnerAfterDepartures(const std::vector<std::string>& departed) {
  if (GameOver) return;
  // Set before the rows are built, because FillRows reads it, and after the GameOver test, so a
  // match already ended keeps its list.
  leftTheMatch = departed;
  SetUpWinnerMultiplayer();
}

void WinnerList::OpenPanel() {
  // From here on RollGate refuses every roll.
  GameOver = true;
  if (AllAudioSourceAndplay::instance()) AllAudioSourceAndplay::instance()->playSfx("Loose");
  FlushAlertAndCount();
  if (eng::Object* panel = WinnerPanel.get()) panel->setActive(true);
}

void WinnerList::FillRows(bool online) {
  auto textFor = [&](const std::string& color) { return online ? PlayerNames[color] : color; };
  // The zero-based rank, carried on through all three groups of rows. In a local match with three
  // finishers they get 0 to 2 and the last colour gets -1, hence no badge.
  int i = 0;
  for (const std::string& entry : winners) {
    std::string color = colorOfArea(entry);
    AddRow(color, textFor(color), i++);
  }
  // Stays "Red" only when every listed colour is blocked or has left; otherwise the first one
  // still playing replaces it.
  std::string last = "Red";
  for (const std::string& color : gameColors())
    if (!contains(gameBlocked(), color) && !contains(leftTheMatch, color)) {
      last = color;
      break;
    }
  // Online rooms hold two players, so the last row's place always has a badge there.
  AddRow(last, textFor(last), online || i <= 2 ? i : -1);
  ++i;
  for (auto it = leftTheMatch.rbegin(); it != leftTheMatch.rend(); ++it) {
    // A player who finished before leaving already has a row among the finishers.
    if (*it == last || placed(winners, *it)) continue;
    AddRow(*it, textFor(*it) + " (left)", i <= 2 ? i : -1);
    ++i;
  }
}

void WinnerList::AddRow(const std::string& color, const std::string& text, int rank) {
  eng::Object* spawn = SpawnPanel.get();
  if (!ListInfo || !spawn) return;
  eng::Object& row = world().instantiate(*ListInfo, spawn);
  placeAtOrigin(row);
  eng::Object* picture = row.child(0);
  eng::Object* badge = picture ? picture->child(0) : nullptr;
  eng::Object* caption = row.child(1);
  // Uses find because indexing would add an entry, and TakeOnlinePlayers watches the size of tags.
  // A colour without a picture keeps the template's sprite.
  auto tag = tags.find(color);
  if (picture && picture->image && tag != tags.end()) picture->image->sprite = tag->second;
  if (caption && caption->text) caption->text->text = text;
  if (!badge) return;
  // A rank past the end of rankBadge hides the badge just as -1 does.
  bool hasBadge = rank >= 0 && rank < static_cast<int>(rankBadge.size());
  if (hasBadge && badge->image) badge->image->sprite = rankBadge[rank];
  badge->setActive(hasBadge);
}

void WinnerList::FlushAlertAndCount() {
  CrowdMarkers::Of(world()).Flush(world());
}

void WinnerList::ChangeTurnNow() {
  // Does nothing when no turn controller is on the board.
  if (TurnCore* turn = TurnCore::OnBoard()) turn->ChangeTurn(true, false, true);
}
