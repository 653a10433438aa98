#include "web/PageState.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "ludo/BoardText.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "online/MultiPlayer.h"
#include "online/Rejoin.h"
#include "platform/Object.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"

namespace web {

namespace {
// The picture on the face of dice; empty when there is no dice.
std::string faceOf(const eng::Object* dice) {
  const eng::Object* face = dice ? dice->child(0) : nullptr;
  return face && face->image ? face->image->sprite.name : std::string();
}

// The texts of the result panel's rows, in the panel's order.
nlohmann::json resultRows(const WinnerList& results) {
  nlohmann::json rows = nlohmann::json::array();
  const eng::Object* spawn = results.SpawnPanel.get();
  if (!spawn) return rows;
  for (const eng::Object* row : spawn->children()) {
    const eng::Object* label = row->child(1);
    if (!row->destroyRequested() && label && label->text) rows.push_back(label->text->text);
  }
  return rows;
}

// The names of the ghutis that blink, offered for the roll just made, colour by colour in scene order.
nlohmann::json blinking(const eng::World& w) {
  nlohmann::json names = nlohmann::json::array();
  for (const std::string& colour : MatchColors::All())
    for (const eng::Object* g : w.tagged(colour))
      if (g->animator && g->animator->enabled && g->animator->getBool("Blink")) names.push_back(g->name());
  return names;
}
}  // namespace

std::string PageState::Describe(const eng::World& w) {
  nlohmann::json s;
  s["scene"] = w.activeScene();
  s["online"] = MultiPlayer::IsMultiplayer();
  s["mine"] = MultiPlayer::MineIs();
  s["rebuilding"] = Rejoin::Rebuilding();
  const eng::Object* dice = nullptr;
  std::string turn;
  bool choosing = false;
  if (const DiceAndTurn* t = DiceAndTurn::turn().get(); t && w.activeScene() == MatchColors::LudoScene) {
    turn = t->IsTurnOf;
    dice = t->Dice.get();
    choosing = t->AllowedSelection;
  } else if (const DiceAndTurnSnake* t = DiceAndTurnSnake::turn().get();
             t && w.activeScene() == MatchColors::SnakeScene) {
    turn = t->IsTurnOf;
    dice = t->Dice.get();
  }
  const bool onBoard = dice != nullptr;
  s["turn"] = turn;
  s["choosing"] = choosing;
  s["face"] = faceOf(dice);
  nlohmann::json winners = nlohmann::json::array(), places = nlohmann::json::array();
  nlohmann::json rows = nlohmann::json::array();
  bool over = false;
  if (const WinnerList* results = WinnerList::GetWinner().get(); results && onBoard) {
    for (const std::string& area : results->winners) winners.push_back(area.substr(0, area.find('A')));
    over = results->GameOver;
    rows = resultRows(*results);
  }
  // The finishing order with the match's colours that have not finished after it, in turn order.
  places = winners;
  if (onBoard)
    for (const std::string& c :
         w.activeScene() == MatchColors::LudoScene ? DiceAndTurn::colors() : DiceAndTurnSnake::colors())
      if (std::find(places.begin(), places.end(), c) == places.end()) places.push_back(c);
  s["winners"] = winners;
  s["places"] = places;
  s["over"] = over;
  s["rows"] = rows;
  const std::string board = onBoard ? BoardText::Of(w) : std::string();
  s["board"] = board;
  s["blinking"] = onBoard ? blinking(w) : nlohmann::json::array();
  s["digest"] = BoardText::Digest(board);
  return s.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace web
