#include "scenes/GamePlaySnakeScene.h"

#include <cmath>
#include <numbers>
#include <string>

#include "ai/MachineAI.h"
#include "audio/AllAudioSourceAndplay.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/CutOff.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "platform/World.h"
#include "scenes/SceneKit.h"
#include "scenes/SnakesLayout.h"
#include "snakes/DiceAndTurnSnake.h"
#include "snakes/SnakeDest.h"

namespace {

const eng::Color kWhite{255, 255, 255, 255};
constexpr float kGhutiSize = 40;
constexpr float kDiceSize = 64;
// The dice positions of the turn controller are local to this holder; its scale puts them in the
// margins above and below the board.
constexpr float kDiceAreaScale = 1.4f;

// Where each colour's panel sits, in colour-index order: Red bottom-left, Blue bottom-right,
// Yellow top-right, Green top-left, beside the dice positions of the turn controller.
const eng::Vec3 kPanelPos[4] = {{-250, -540, 0}, {250, -540, 0}, {250, 540, 0}, {-250, 540, 0}};

eng::LayoutArea rowsOf(eng::LayoutArea::Axis axis, float spacing) {
  eng::LayoutArea area;
  area.axis = axis;
  area.spacing = spacing;
  return area;
}

SceneManagementGame& buildSceneController(eng::World& w) {
  eng::Object& controller = w.create("SceneManagement");
  SceneManagementGame& scene = controller.addComponent<SceneManagementGame>();

  eng::Object& alert = w.createTemplate("AlertMarker");
  alert.setTag("Alert");
  alert.size = {SnakesLayout::kCellSize, SnakesLayout::kCellSize, 0};
  const eng::Vec3 corners[4] = {{-22, -22, 0}, {22, -22, 0}, {22, 22, 0}, {-22, 22, 0}};
  for (int i = 0; i < 4; ++i) {
    const std::string& color = MatchColors::All()[static_cast<size_t>(i)];
    eng::Object& mark =
        SceneKit::Panel(w, "Alert" + color, &alert, corners[i], {26, 26, 0}, "marker/" + color);
    mark.setActive(false);
    SceneKit::Label(w, "Count", &mark, {0, 0, 0}, {26, 26, 0}, "", 18, kWhite);
  }
  eng::Object& badge = w.createTemplate("CountBadge");
  badge.setTag("Count");
  badge.transform.position = {0, 0, 0};
  badge.size = {30, 30, 0};
  badge.image = eng::Image{eng::Sprite{"badge/count", "badge/count"}, {}};
  SceneKit::Label(w, "Number", &badge, {24, 24, 0}, {30, 30, 0}, "", 20, kWhite);
  scene.AlertPrefab = alert;
  scene.countPrefab = badge;
  return scene;
}

void buildCells(eng::World& w, eng::Object& board) {
  for (int n = 1; n <= SnakesLayout::kCells; ++n) {
    eng::Object& cell =
        SceneKit::Panel(w, std::to_string(n), &board, SnakesLayout::CellPosition(n),
                        {SnakesLayout::kCellSize, SnakesLayout::kCellSize, 0}, SnakesLayout::CellArt(n));
    cell.text = eng::Text{std::to_string(n), 18, {60, 60, 60, 255}, eng::TextAlign::Left};
    cell.addComponent<CellHoldingInfo>().OverType = n == SnakesLayout::kCells;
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
    ghuti.image = eng::Image{eng::Sprite{"ghuti/" + color, "ghuti/" + color}, {}};
    ghuti.addComponent<HoldingDatas>().max = SnakesLayout::kCells;
    turn.ghutisInstances[i] = ghuti;
  }
}

void buildDice(eng::World& w, eng::Object& canvas, DiceAndTurnSnake& turn) {
  eng::Object& area = w.create("DiceArea", &canvas);
  area.transform.scale = {kDiceAreaScale, kDiceAreaScale, 1};
  eng::Object& dice = SceneKit::ButtonObj(w, "Dice", &area, {0, 0, 0}, {kDiceSize, kDiceSize, 0}, "dice/base",
                                          "", [](eng::Object&) {
                                            if (DiceAndTurnSnake::turn) DiceAndTurnSnake::turn->DiceCheck(0);
                                          });
  eng::Object& face = SceneKit::Panel(w, "DiceFace", &dice, {0, 0, 0}, {kDiceSize, kDiceSize, 0}, "dice/1");
  face.animator = eng::Animator{false, {{"Shake", false}}};
  eng::Object& prompt = SceneKit::Panel(w, "RollPrompt", &dice, {0, 52, 0}, {60, 30, 0}, "prompt/arrow");
  prompt.text = eng::Text{"Roll", 18, kWhite};
  turn.Dice = dice;
  turn.cahcha = prompt;
  for (int f = 1; f <= 6; ++f) {
    std::string key = "dice/" + std::to_string(f);
    turn.DiceFaces[static_cast<size_t>(f - 1)] = eng::Sprite{key, key};
  }
}

void buildPanels(eng::World& w, eng::Object& canvas) {
  for (size_t i = 0; i < 4; ++i) {
    const std::string& color = MatchColors::All()[i];
    eng::Object& panel =
        SceneKit::Panel(w, color + "Panel", &canvas, kPanelPos[i], {200, 110, 0}, "panel/" + color);
    SceneKit::Panel(w, "Avatar", &panel, {-60, 0, 0}, {80, 80, 0}, "avatar/1");
    SceneKit::Label(w, "Name", &panel, {40, 0, 0}, {110, 40, 0}, color, 24);
    eng::Object& bubble = SceneKit::Panel(w, "ChatBubble", &panel, {0, 90, 0}, {200, 60, 0}, "chat/bubble");
    SceneKit::Label(w, "Message", &bubble, {0, 0, 0}, {190, 50, 0}, "", 20);
    bubble.setActive(false);
    eng::Object& chat = SceneKit::ButtonObj(w, "ChatControl", &panel, {80, 40, 0}, {36, 36, 0}, "chat/open",
                                            "", [](eng::Object&) {
                                              if (SceneManagementGame::SceneManagement)
                                                SceneManagementGame::SceneManagement->OpnChatBox();
                                            });
    chat.setActive(false);
    eng::Object& area = w.create(color + "Area", &panel);
    area.transform.position = {-60, 0, 0};
    area.size = {80, 80, 0};
    area.layout = eng::LayoutArea{};
  }
}

void buildResults(eng::World& w, eng::Object& canvas, WinnerList& winners) {
  eng::Object& label = w.createTemplate("RankLabel");
  label.size = {80, 40, 0};
  label.image = eng::Image{eng::Sprite{"rank/label", "rank/label"}, {}};
  SceneKit::Label(w, "Place", &label, {0, 0, 0}, {80, 40, 0}, "", 26, kWhite);

  eng::Object& row = w.createTemplate("ListInfo");
  row.size = {480, 90, 0};
  eng::Object& picture = SceneKit::Panel(w, "Picture", &row, {-180, 0, 0}, {70, 70, 0}, "ghuti/Red");
  SceneKit::Panel(w, "RankBadge", &picture, {30, 30, 0}, {36, 36, 0}, "rank/1");
  SceneKit::Label(w, "Name", &row, {40, 0, 0}, {300, 60, 0}, "", 30);

  eng::Object& panel = SceneKit::Panel(w, "WinnerPanel", &canvas, {0, 0, 0}, {600, 640, 0}, "panel/results");
  panel.image->blocksTaps = true;
  SceneKit::Label(w, "Title", &panel, {0, 260, 0}, {560, 70, 0}, "Results", 44);
  eng::Object& spawn = w.create("SpawnPanel", &panel);
  spawn.transform.position = {0, 170, 0};
  spawn.size = {520, 400, 0};
  spawn.layout = rowsOf(eng::LayoutArea::Axis::Vertical, 100);
  SceneKit::ButtonObj(w, "HomeButton", &panel, {0, -260, 0}, {240, 70, 0}, "button/green", "Menu",
                      [](eng::Object&) {
                        if (SceneManagementGame::SceneManagement)
                          SceneManagementGame::SceneManagement->GoToMenuScene();
                      });
  panel.setActive(false);

  for (size_t i = 0; i < 4; ++i) {
    std::string key = "ghuti/" + MatchColors::All()[i];
    winners.ghutis[i] = eng::Sprite{key, key};
  }
  for (int a = 1; a <= 6; ++a) {
    std::string key = "avatar/" + std::to_string(a);
    winners.avatrs.push_back(eng::Sprite{key, key});
  }
  for (int r = 1; r <= 3; ++r) {
    std::string key = "rank/" + std::to_string(r);
    winners.rankBadge.push_back(eng::Sprite{key, key});
  }
  winners.Badge = label;
  winners.ListInfo = row;
  winners.WinnerPanel = panel;
  winners.SpawnPanel = spawn;
}

// The leave control with its warning, the chat box, and the sound switch.
void buildBoxes(eng::World& w, eng::Object& canvas, SceneManagementGame& scene) {
  auto controller = [](void (SceneManagementGame::*action)()) {
    return [action](eng::Object&) {
      if (SceneManagementGame::SceneManagement) (SceneManagementGame::SceneManagement.get()->*action)();
    };
  };
  SceneKit::ButtonObj(w, "LeaveButton", &canvas, {-300, 600, 0}, {80, 60, 0}, "button/leave", "",
                      controller(&SceneManagementGame::PopUpWarning));
  eng::Object& warning = SceneKit::Panel(w, "WarningBox", &canvas, {0, 0, 0}, {560, 340, 0}, "panel/warning");
  warning.image->blocksTaps = true;
  SceneKit::Label(w, "Question", &warning, {0, 80, 0}, {520, 80, 0}, "Leave the match?", 34);
  SceneKit::ButtonObj(w, "Yes", &warning, {-120, -80, 0}, {180, 70, 0}, "button/red", "Yes",
                      controller(&SceneManagementGame::Yes));
  SceneKit::ButtonObj(w, "No", &warning, {120, -80, 0}, {180, 70, 0}, "button/green", "No",
                      controller(&SceneManagementGame::No));
  warning.setActive(false);

  eng::Object& chat = SceneKit::Panel(w, "ChatBox", &canvas, {0, -100, 0}, {600, 220, 0}, "panel/chat");
  chat.image->blocksTaps = true;
  eng::Object& field = w.create("ChatInput", &chat);
  field.transform.position = {0, 30, 0};
  field.size = {540, 60, 0};
  field.input = eng::InputField{"", "Say something", 40, ","};
  SceneKit::ButtonObj(w, "CloseChat", &chat, {200, -60, 0}, {140, 60, 0}, "button/red", "Close",
                      [](eng::Object& self) {
                        if (SceneManagementGame::SceneManagement && self.parent())
                          SceneManagementGame::SceneManagement->ClosePanel(*self.parent());
                      });
  chat.setActive(false);
  scene.WarningBox = warning;
  scene.ChatBox = chat;

  SceneKit::ButtonObj(w, "SoundButton", &canvas, {300, 600, 0}, {70, 70, 0}, "button/sound", "",
                      [](eng::Object& self) {
                        eng::Object* icon = self.world().find("SoundOffIcon");
                        if (AllAudioSourceAndplay::instance && icon)
                          AllAudioSourceAndplay::instance->TurnOnOf(*icon);
                      });
  SceneKit::Panel(w, "SoundOffIcon", &canvas, {300, 600, 0}, {60, 60, 0}, "icon/soundoff").setActive(false);
}

void buildMachine(eng::World& w, eng::Object& canvas) {
  eng::Object& holder = w.create("MachineAI");
  MachineAI& machine = holder.addComponent<MachineAI>();
  eng::Object& console = SceneKit::Panel(w, "Dconsole", &canvas, {0, 0, 0}, {640, 900, 0}, "panel/console");
  eng::Object& container = w.create("ContainerDconsole", &console);
  container.transform.position = {0, 420, 0};
  container.layout = rowsOf(eng::LayoutArea::Axis::Vertical, 30);
  console.setActive(false);
  eng::Object& line = w.createTemplate("dconsoleText");
  line.size = {620, 28, 0};
  line.text = eng::Text{"", 20, kWhite, eng::TextAlign::Left};
  SceneKit::ButtonObj(w, "ConsoleButton", &canvas, {-300, -620, 0}, {40, 30, 0}, "button/console", "",
                      [](eng::Object& self) {
                        eng::Object* o = self.world().find("MachineAI");
                        if (MachineAI* ai = o ? o->getComponent<MachineAI>() : nullptr) ai->openConsole();
                      });
  machine.Dconsole = console;
  machine.ContainerDconsole = container;
  machine.dconsoleText = line;
}

}  // namespace

void GamePlaySnakeScene::Build(eng::World& w) {
  SceneKit::Audio(w);
  SceneManagementGame& scene = buildSceneController(w);
  eng::Object& canvas = SceneKit::Panel(w, "Canvas", nullptr, {0, 0, 0}, {720, 1280, 0}, "snakes/background");
  eng::Object& board = SceneKit::Panel(w, "Board", &canvas, {0, 0, 0}, {720, 720, 0}, "snakes/board");
  buildCells(w, board);
  buildJumps(w, board, SnakesLayout::Ladders(), true);
  buildJumps(w, board, SnakesLayout::Snakes(), false);

  eng::Object& ghutiPos = w.create("GhutiPos", &canvas);
  ghutiPos.transform.position = {-320, -395, 0};
  ghutiPos.layout = rowsOf(eng::LayoutArea::Axis::Horizontal, kGhutiSize + 6);

  eng::Object& controllers = w.create("Controllers");
  WinnerList& winners = w.create("WinnerList", &controllers).addComponent<WinnerList>();
  w.create("CutOff", &controllers).addComponent<CutOff>().lerpSpeed = 10;
  DiceAndTurnSnake& turn = w.create("DiceAndTurnSnake", &controllers).addComponent<DiceAndTurnSnake>();
  turn.GhutiPos = ghutiPos;
  turn.Canvas = canvas;
  buildGhutiTemplates(w, turn);
  buildDice(w, canvas, turn);
  buildPanels(w, canvas);
  buildResults(w, canvas, winners);
  buildBoxes(w, canvas, scene);
  buildMachine(w, canvas);
}
