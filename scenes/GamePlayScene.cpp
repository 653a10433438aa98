#include "scenes/GamePlayScene.h"

#include <string>

#include "ai/MachineAI.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/CutOff.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "online/Replica.h"
#include "online/TurnClock.h"
#include "platform/World.h"
#include "scenes/BoardCommon.h"
#include "scenes/BoardGeometry.h"
#include "scenes/SceneKit.h"

namespace {

constexpr eng::Color kWhite{255, 255, 255, 255};
constexpr float kGhutiSide = 38;
constexpr float kBaseInnerSide = 3.3f * BoardGeometry::kSquare;

const std::string& ColourName(int colour) {
  return MatchColors::All()[static_cast<size_t>(colour)];
}

// The picture of cell n: a start cell, a home-column cell, a star or a plain cell.
std::string CellArt(int n) {
  int start = BoardGeometry::StartColourOf(n);
  if (start >= 0) return "cell/start-" + ColourName(start);
  int home = BoardGeometry::HomeColourOf(n);
  if (home >= 0) return "cell/home-" + ColourName(home);
  return BoardGeometry::IsSafe(n) ? "cell/safe" : "cell/plain";
}

eng::Color CellTint(int n) {
  int start = BoardGeometry::StartColourOf(n);
  if (start >= 0) return BoardCommon::Tint(start);
  int home = BoardGeometry::HomeColourOf(n);
  if (home >= 0) return BoardCommon::Tint(home);
  return BoardGeometry::IsSafe(n) ? eng::Color{225, 225, 225, 255} : kWhite;
}

// The coloured bases with their white yards, and the centre where the home columns end.
void BoardDecoration(eng::World& w, eng::Object& board) {
  for (int colour = 0; colour < 4; ++colour) {
    eng::Object& base =
        SceneKit::Panel(w, ColourName(colour) + "Base", &board, BoardGeometry::BaseCentre(colour),
                        {BoardGeometry::BaseSide(), BoardGeometry::BaseSide(), 0},
                        "base/" + ColourName(colour), BoardCommon::Tint(colour));
    SceneKit::Panel(w, ColourName(colour) + "Yard", &base, {0, 0, 0}, {kBaseInnerSide, kBaseInnerSide, 0},
                    "base/inner", kWhite);
  }
  float centre = 3 * BoardGeometry::kSquare;
  SceneKit::Panel(w, "BoardCentre", &board, {0, 0, 0}, {centre, centre, 0}, "board/centre");
}

void Cells(eng::World& w, eng::Object& board) {
  for (int n = 1; n <= BoardGeometry::kCells; ++n) {
    eng::Object& cell =
        SceneKit::Panel(w, std::to_string(n), &board, BoardGeometry::CellPosition(n),
                        {BoardGeometry::kSquare, BoardGeometry::kSquare, 0}, CellArt(n), CellTint(n));
    if (BoardGeometry::IsSafe(n)) cell.setTag("Safe");
    cell.addComponent<CellHoldingInfo>().OverType = BoardGeometry::IsFinalCell(n);
  }
}

// The base spots colour + k + "pos", each with the ring a ghuti sits in.
void BaseSpots(eng::World& w, eng::Object& board) {
  for (int colour = 0; colour < 4; ++colour)
    for (int k = 0; k < 4; ++k) {
      std::string name = ColourName(colour) + std::to_string(k + 1);
      eng::Object& spot = w.create(name + "pos", &board);
      spot.transform.position = BoardGeometry::BaseSpot(colour, k);
      SceneKit::Panel(w, name + "Ring", &spot, {0, 0, 0}, {kGhutiSide + 8, kGhutiSide + 8, 0}, "base/spot",
                      BoardCommon::Tint(colour));
    }
}

void Ghutis(eng::World& w, eng::Object& parent) {
  for (int colour = 0; colour < 4; ++colour)
    for (int k = 0; k < 4; ++k) {
      std::string name = ColourName(colour) + std::to_string(k + 1);
      eng::Object& ghuti = SceneKit::Panel(w, name, &parent, {0, 0, 0}, {kGhutiSide, kGhutiSide, 0},
                                           "ghuti/" + ColourName(colour), BoardCommon::Tint(colour));
      ghuti.setTag(ColourName(colour));
      ghuti.setWorldPosition(w.find(name + "pos")->worldPosition());
      ghuti.animator = eng::Animator{true, {{"Blink", false}}};
      ghuti.button = eng::Button{[](eng::Object& self) {
                                   if (DiceAndTurn::turn()) DiceAndTurn::turn()->GhutiSelected(self);
                                 },
                                 true};
      ghuti.addComponent<HoldingDatas>().max = BoardGeometry::FinalCell(colour);
    }
}

void FillTurnController(eng::World& w, DiceAndTurn& turn, const BoardCommon::DiceParts& dice,
                        eng::Object& canvas) {
  turn.Dice = dice.dice;
  turn.DiceFaces = dice.faces;
  turn.DiceAmt = dice.amount;
  turn.TurnOffText = dice.turnText;
  turn.cahcha = dice.prompt;
  turn.Canvas = canvas;
  for (int colour = 0; colour < 4; ++colour)
    turn.Initials[static_cast<size_t>(colour)] = w.find(std::to_string(BoardGeometry::StartCell(colour)));
}

}  // namespace

// The Ludo board: the board with its bases, centre and 76 cells, the sixteen ghutis in their bases,
// the dice, the player panels above and below the board, the top bar, the shared controllers,
// templates and popups (the disconnected panel among them), the replica of the other device's
// turns and the chat. Components are attached in the order their per-frame updates must run.
void GamePlayScene::Build(eng::World& w) {
  eng::Object& canvas = BoardCommon::Canvas(w);
  SceneManagementGame& controller = BoardCommon::SceneController(w);
  DiceAndTurn& turn = w.create("DiceAndTurn").addComponent<DiceAndTurn>();

  SceneKit::Panel(w, "Background", &canvas, {0, 0, 0}, {720, 1280, 0}, "board/background", {34, 40, 58, 255});
  BoardCommon::TopBar(w, canvas, {-300, 595, 0}, {300, 595, 0}, controller);
  float side = 15 * BoardGeometry::kSquare;
  eng::Object& board =
      SceneKit::Panel(w, "Board", &canvas, BoardGeometry::kCentre, {side, side, 0}, "board/ludo");
  BoardDecoration(w, board);
  Cells(w, board);
  BaseSpots(w, board);
  BoardCommon::HomeAreas(w, board,
                         {BoardGeometry::BaseCentre(0), BoardGeometry::BaseCentre(1),
                          BoardGeometry::BaseCentre(2), BoardGeometry::BaseCentre(3)},
                         BoardGeometry::BaseSide());
  Ghutis(w, canvas);

  eng::CompRef<DiceAndTurn> turnRef(&turn);
  BoardCommon::DiceParts dice =
      BoardCommon::Dice(w, canvas, {0, 540, 0}, {0, 595, 0}, {0, -545, 0},
                        DiceAndTurn::colors().empty() ? MatchColors::All()[0] : DiceAndTurn::colors().front(),
                        [turnRef](eng::Object&) {
                          if (DiceAndTurn* t = turnRef.get()) t->DiceCheck(0);
                        });
  FillTurnController(w, turn, dice, canvas);
  // A bubble reaches over the board's edge on its panel's outer side, between the corner and the
  // dice seat.
  BoardCommon::PlayerPanels(w, {{{-185, -420, 0}, {185, -420, 0}, {185, 445, 0}, {-185, 445, 0}}},
                            {{{-55, 113, 0}, {55, 113, 0}, {55, -113, 0}, {-55, -113, 0}}}, controller);

  BoardCommon::ResultController(w, controller);
  BoardCommon::ComputerPlayer(w, canvas, {215, 595, 0});
  w.create("CutOff").addComponent<CutOff>();
  w.create("Replica").addComponent<Replica>();
  w.create("TurnClock").addComponent<TurnClock>();
  BoardCommon::CellTemplates(w, controller);
  BoardCommon::Popups(w, controller);
  BoardCommon::ChatClient(w, controller);
  BoardCommon::DisconnectedPanel(w, controller);
  BoardCommon::HideAbsentColours(w, DiceAndTurn::colors());
  SceneKit::Audio(w);
}
