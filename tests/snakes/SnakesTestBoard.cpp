/*
 * Sets up a snakes match and gives tests shortcuts to arrange and read it. The match settings are
 * static, so the constructor writes them before it loads the scene, then runs one frame. The
 * helpers work on the live objects, and place keeps a ghuti's data, the cell lists and its
 * position in step.
 */
#include "SnakesTestBoard.h"

#include <algorithm>

#include "ai/MachineAI.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "snakes/DiceAndTurnSnake.h"

SnakesTestBoard::SnakesTestBoard(std::vector<std::string> colors, std::vector<std::string> computer) {
  SceneManagementGame::GameType() = MatchColors::Snake;
  for (const std::string& c : MatchColors::All()) {
    SceneManagementGame::PlayerNames()[c] = c;
    SceneManagementGame::PlayerImage()[c] = std::nullopt;
  }
  DiceAndTurnSnake::colors() = colors;
  MachineAI::UnderMachine() = computer;
  DiceAndTurnSnake::MachineInvolved() = !computer.empty();
  h.load(MatchColors::SnakeScene);
  h.frame();
}

eng::Object& SnakesTestBoard::ghuti(const std::string& color) {
  return *h.world().findWithTag(color);
}

HoldingDatas& SnakesTestBoard::data(const std::string& color) {
  return *ghuti(color).getComponent<HoldingDatas>();
}

int SnakesTestBoard::cellOf(const std::string& color) {
  eng::Object* cell = data(color).CurrentCell.get();
  // 0 stands for a ghuti without a cell.
  return cell ? std::stoi(cell->name()) : 0;
}

std::vector<std::string> SnakesTestBoard::on(int n) {
  std::vector<std::string> names;
  for (const eng::ObjRef& g : h.find(std::to_string(n))->getComponent<CellHoldingInfo>()->Ghutis)
    names.push_back(g ? g->name() : "none");
  return names;
}

void SnakesTestBoard::place(const std::string& color, int n) {
  eng::Object& g = ghuti(color);
  HoldingDatas& d = data(color);
  // The old cell is found through CurrentCell, so the ghuti must leave its list before CurrentCell
  // changes.
  d.CurrentCell->getComponent<CellHoldingInfo>()->Ghutis.remove(g);
  eng::Object* cell = h.find(std::to_string(n));
  d.CurrentCell = cell;
  // Spares the ghuti the opening one, so any roll can move it.
  d.InBoard = true;
  cell->getComponent<CellHoldingInfo>()->Ghutis.push_back(g.ref());
  g.setWorldPosition(cell->worldPosition());
}

bool SnakesTestBoard::roll(int face) {
  // The face is queued before the tap; if the dice refuses the tap, it stays queued for the next
  // roll.
  h.random().dice({face});
  return h.tap("Dice");
}

std::string SnakesTestBoard::turn() const {
  return DiceAndTurnSnake::turn()->IsTurnOf;
}
