#include "scenes/GamePlaySnakeScene.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "ludo/CellHoldingInfo.h"
#include "ludo/CutOff.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "online/ReplicaSnake.h"
#include "online/TurnClock.h"
#include "platform/World.h"
#include "scenes/BoardCommon.h"
#include "scenes/SceneKit.h"
#include "scenes/SnakesLayout.h"
#include "snakes/DiceAndTurnSnake.h"
#include "snakes/SnakeDest.h"
#include "snakes/WaitingRow.h"

namespace {

// A ghuti standing on a cell stays clear of the cell's number in the top-left corner.
constexpr float kGhutiSize = 38;
// The turn controller's dice positions are local to the holder "DiceArea": its scale and offset put
// the dice just below the board's bottom corners and just above its top corners.
constexpr float kDiceAreaScale = 1.205f;
constexpr eng::Vec3 kDiceAreaPos{0, 34, 0};
// The player panels in colour-index order: Red bottom-left, Blue bottom-right, Yellow top-right,
// Green top-left, beside their dice positions.
constexpr std::array<eng::Vec3, 4> kPanelPos{
    {{-185, -500, 0}, {185, -500, 0}, {185, 500, 0}, {-185, 500, 0}}};
// A finished colour's rank label sits just below its panel's outer end, at this scale, so that it
// covers neither the avatar nor the dice, the roll prompt or the top bar.
constexpr float kRankScale = 0.6f;
constexpr float kRankOut = 110;
constexpr float kRankBelow = -78;
// The cell numbers sit on small plates in the cells' top-left corners, drawn over the snakes and
// ladders and away from the ghutis standing at the cells' centres.
constexpr float kNumberLeft = -34;
constexpr float kNumberY = 26;

// Where each panel's chat bubble sits, from the panel: on the panel's outer side, clear of the dice
// seats; the bottom ones over the board's first row, above the ghutis waiting to start.
constexpr std::array<eng::Vec3, 4> kBubblePos{{{-55, 185, 0}, {55, 185, 0}, {55, -113, 0}, {-55, -113, 0}}};

void buildCells(eng::World& w, eng::Object& board) {
  for (int n = 1; n <= SnakesLayout::kCells; ++n) {
    eng::Object& cell =
        SceneKit::Panel(w, std::to_string(n), &board, SnakesLayout::CellPosition(n),
                        {SnakesLayout::kCellSize, SnakesLayout::kCellSize, 0}, SnakesLayout::CellArt(n));
    cell.addComponent<CellHoldingInfo>().OverType = n == SnakesLayout::kCells;
  }
}

// The cell numbers, made after the snakes and ladders so that they stay readable on top of them.
void buildCellNumbers(eng::World& w, eng::Object& board) {
  for (int n = 1; n <= SnakesLayout::kCells; ++n) {
    const std::string number = std::to_string(n);
    const float width = 8 + 8.5f * static_cast<float>(number.size());
    eng::Object& label =
        SceneKit::Panel(w, "CellNumber" + number, &board,
                        SnakesLayout::CellPosition(n) + eng::Vec3{kNumberLeft + width / 2, kNumberY, 0},
                        {width, 19, 0}, "cell/number");
    label.text = eng::Text{number, 15, {50, 50, 56, 255}};
  }
}

// One drawing per snake or ladder, centred between its two cells, its rectangle's length running
// along the line from the start cell to the destination (rotation in degrees, anticlockwise from
// the x axis), and the records on the start cells that the jump check reads.
void buildJumps(eng::World& w, eng::Object& board, const std::vector<SnakesLayout::Jump>& jumps,
                bool ladder) {
  for (const SnakesLayout::Jump& jump : jumps) {
    eng::Vec3 from = SnakesLayout::CellPosition(jump.from);
    eng::Vec3 to = SnakesLayout::CellPosition(jump.to);
    eng::Vec3 along = to - from;
    std::string art = SnakesLayout::JumpArt(jump, ladder);
    eng::Object& drawing = SceneKit::Panel(w, (ladder ? "Ladder" : "Snake") + art.substr(art.find('/') + 1),
                                           &board, (from + to) * 0.5f, {along.length(), 36, 0}, art);
    drawing.transform.rotation = std::atan2(along.y, along.x) * 180.0f / std::numbers::pi_v<float>;
    SnakeDest& dest = w.find(std::to_string(jump.from))->addComponent<SnakeDest>();
    dest.typeOf = ladder ? "up" : "down";
    dest.Location = w.find(std::to_string(jump.to));
  }
}

void buildGhutiTemplates(eng::World& w, DiceAndTurnSnake& turn) {
  for (size_t i = 0; i < 4; ++i) {
    const std::string& color = MatchColors::All()[i];
    eng::Object& ghuti = w.createTemplate(color + "SnakeGhuti");
    ghuti.setTag(color);
    ghuti.size = {kGhutiSize, kGhutiSize, 0};
    ghuti.image =
        eng::Image{eng::Sprite{"ghuti/" + color, "ghuti/" + color}, BoardCommon::Tint(static_cast<int>(i))};
    ghuti.addComponent<HoldingDatas>().max = SnakesLayout::kCells;
    turn.ghutisInstances[i] = ghuti;
  }
}

void buildDice(eng::World& w, eng::Object& canvas, DiceAndTurnSnake& turn) {
  eng::Object& area = w.create("DiceArea", &canvas);
  area.transform.position = kDiceAreaPos;
  area.transform.scale = {kDiceAreaScale, kDiceAreaScale, 1};
  eng::CompRef<DiceAndTurnSnake> ref(&turn);
  BoardCommon::DiceParts parts = BoardCommon::Dice(
      w, canvas, {0, 0, 0}, {0, 0, 0}, {0, -600, 0},
      DiceAndTurnSnake::colors().empty() ? MatchColors::All()[0] : DiceAndTurnSnake::colors().front(),
      [ref](eng::Object&) {
        if (DiceAndTurnSnake* t = ref.get()) t->DiceCheck(0);
      });
  parts.dice->setParent(&area);
  // This board shows neither the last roll as a number nor whose turn it is as a text.
  parts.amount->setActive(false);
  parts.turnText->setActive(false);
  turn.Dice = parts.dice;
  turn.DiceFaces = parts.faces;
  turn.cahcha = parts.prompt;
}

}  // namespace

// The snakes-and-ladders board: the 10 x 10 cells with their snakes and ladders, the spot where the
// ghutis wait, the dice, the player panels above and below the board, the top bar, the shared
// controllers, templates and popups (the disconnected panel among them), the replica of the other
// device's rolls and the chat. Components are attached in the order their per-frame updates must run; the
// ghutis are made from their templates when the turn controller starts.
void GamePlaySnakeScene::Build(eng::World& w) {
  eng::Object& canvas = BoardCommon::Canvas(w);
  SceneManagementGame& controller = BoardCommon::SceneController(w);
  DiceAndTurnSnake& turn = w.create("DiceAndTurnSnake").addComponent<DiceAndTurnSnake>();
  turn.Canvas = canvas;

  SceneKit::Panel(w, "Background", &canvas, {0, 0, 0}, {720, 1280, 0}, "snakes/background",
                  {34, 40, 58, 255});
  BoardCommon::TopBar(w, canvas, {-300, 595, 0}, {300, 595, 0}, controller);
  float side = SnakesLayout::kCellSize * SnakesLayout::kRows;
  eng::Object& board = SceneKit::Panel(w, "Board", &canvas, {0, 0, 0}, {side, side, 0}, "snakes/board");
  buildCells(w, board);
  buildJumps(w, board, SnakesLayout::Ladders(), true);
  buildJumps(w, board, SnakesLayout::Snakes(), false);
  buildCellNumbers(w, board);
  std::array<eng::Vec3, 4> areas;
  for (size_t i = 0; i < 4; ++i)
    areas[i] = kPanelPos[i] + eng::Vec3{kPanelPos[i].x < 0 ? -kRankOut : kRankOut, kRankBelow, 0};
  BoardCommon::HomeAreas(w, canvas, areas, 86);
  for (const std::string& colour : MatchColors::All())
    w.find(colour + "Area")->transform.scale = {kRankScale, kRankScale, 1};

  eng::Object& ghutiPos = w.create("GhutiPos", &canvas);
  ghutiPos.transform.position = SnakesLayout::CellPosition(1) + eng::Vec3{-2, -61, 0};
  ghutiPos.layout = eng::LayoutArea{eng::LayoutArea::Axis::Horizontal, kGhutiSize + 6, 1, 0, {}};
  turn.GhutiPos = ghutiPos;
  buildGhutiTemplates(w, turn);
  buildDice(w, canvas, turn);
  // Every ghuti still waiting to start is drawn in its own place of the row, whoever is on turn;
  // made after the cells, so the row is set after the cells' display in each frame.
  WaitingRow& waiting = w.create("WaitingRow", &canvas).addComponent<WaitingRow>();
  waiting.GhutiPos = ghutiPos;
  waiting.FirstCell = *w.find("1");
  for (size_t i = 0; i < waiting.standIns.size(); ++i) {
    eng::Object& standIn = w.create("Waiting" + std::to_string(i), &waiting.object());
    standIn.setActive(false);
    waiting.standIns[i] = standIn;
  }
  BoardCommon::PlayerPanels(w, kPanelPos, kBubblePos, controller);

  BoardCommon::ResultController(w, controller);
  BoardCommon::ComputerPlayer(w, canvas, {215, 595, 0});
  w.create("CutOff").addComponent<CutOff>();
  w.create("ReplicaSnake").addComponent<ReplicaSnake>();
  w.create("TurnClock").addComponent<TurnClock>();
  BoardCommon::CellTemplates(w, controller);
  BoardCommon::Popups(w, controller);
  BoardCommon::ChatClient(w, controller);
  BoardCommon::DisconnectedPanel(w, controller);
  BoardCommon::HideAbsentColours(w, DiceAndTurnSnake::colors());
  SceneKit::Audio(w);
}
