/*
 * Creates the named objects of a board scene in a world and joins their buttons to the controllers
 * that act on them. The scene controller has to exist early, because the top bar, player panels,
 * result panel and popups take it by reference, and the cell templates, dialogs and disconnected
 * panel are stored in it. Handlers that call a component hold a CompRef and look it up at the
 * moment of the tap. Popups must run before ChatClient, which completes the send control, and
 * HideAbsentColours must run after the panels and ghutis exist. A colour index from 0 to 3 picks
 * the name, tint and position of a player's parts, and the name plus a suffix such as "Panel"
 * identifies them later.
 */
#include "scenes/BoardCommon.h"

#include <algorithm>

#include "ai/MachineAI.h"
#include "audio/AllAudioSourceAndplay.h"
#include "chat/ChatManager.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "online/Rematch.h"
#include "platform/World.h"
#include "scenes/SceneKit.h"

namespace {

constexpr eng::Color kWhite{255, 255, 255, 255};
// Alpha 170 of 255 is two thirds opaque, so the board stays visible behind a full-screen dialog.
constexpr eng::Color kDim{0, 0, 0, 170};
constexpr eng::Color kCard{250, 246, 236, 255};
constexpr eng::Vec3 kFullScreen{720, 1280, 0};
constexpr int kAvatars = 6;
// A chat bubble is narrower than its panel, so that it can sit on the panel's outer side, clear of
// the dice seats beside the board's corners; it is tall enough for a message on three lines.
constexpr float kBubbleWidth = 200;
constexpr float kBubbleHeight = 92;
constexpr int kBubbleLines = 3;

eng::Sprite SpriteOf(const std::string& art) {
  return eng::Sprite{art, art};
}

// A button that calls the scene controller's action, if the controller is still there.
std::function<void(eng::Object&)> ControllerAction(SceneManagementGame& controller,
                                                   void (SceneManagementGame::*action)()) {
  // The reference and the member pointer are both captured by value, so the returned function can
  // outlive this call.
  eng::CompRef<SceneManagementGame> ref(&controller);
  return [ref, action](eng::Object&) {
    if (SceneManagementGame* c = ref.get()) (c->*action)();
  };
}

// One colour's mark on the mixed-colour marker: a dot in a corner of the cell with the count, small
// enough that the four dots stay inside the smallest cell (the Ludo board's 46 units).
void MarkerDot(eng::World& w, eng::Object& marker, int colour) {
  const std::string& name = MatchColors::All()[static_cast<size_t>(colour)];
  // The dots take the corners that the colours' bases have on the Ludo board: 0 (Red) bottom left,
  // 1 (Blue) bottom right, 2 (Yellow) top right and 3 (Green) top left. A dot reaches 12 + 9 = 21
  // units from the centre, exactly half of the 42-unit marker made in CellTemplates.
  float dx = colour == 0 || colour == 3 ? -12 : 12;
  float dy = colour < 2 ? -12 : 12;
  eng::Object& dot = SceneKit::Panel(w, "Marker" + name, &marker, {dx, dy, 0}, {18, 18, 0}, "marker/" + name,
                                     BoardCommon::Tint(colour));
  // Each dot starts hidden with an empty count, so a marker shows a colour only once that colour's
  // dot is switched on.
  dot.setActive(false);
  SceneKit::Label(w, "Marker" + name + "Count", &dot, {0, 0, 0}, {18, 18, 0}, "", 12, kWhite);
}

// Builds everything that belongs to one colour under a single panel, with each child's name
// starting with the colour's name so that it is unique in the world. The colour must be 0 to 3,
// since it indexes the name list unchecked. The bubble, chat button, clock and away note start
// hidden; only the avatar and name show from the beginning.
void PlayerPanel(eng::World& w, eng::Object& parent, int colour, eng::Vec3 pos, eng::Vec3 bubbleAt,
                 SceneManagementGame& controller) {
  const std::string& name = MatchColors::All()[static_cast<size_t>(colour)];
  eng::Object& panel = SceneKit::Panel(w, name + "Panel", &parent, pos, {320, 110, 0}, "panel/player",
                                       BoardCommon::Tint(colour));
  SceneKit::Panel(w, name + "Avatar", &panel, {-110, 0, 0}, {86, 86, 0},
                  "avatar/" + std::to_string(colour + 1));
  SceneKit::Label(w, name + "Name", &panel, {45, 0, 0}, {200, 50, 0}, name, 30, kWhite);
  // The tail points from the bubble back to the panel, so it is the reverse of the offset. Red's
  // bubble on the Ludo board is at (-55, 113), above and to the left, which gives
  // "speech/down-right". An offset of exactly 0 counts as below for y and as right for x.
  std::string tail = std::string(bubbleAt.y > 0 ? "down" : "up") + (bubbleAt.x < 0 ? "-right" : "-left");
  eng::Object& bubble = SceneKit::Panel(w, name + "Bubble", &panel, bubbleAt,
                                        {kBubbleWidth, kBubbleHeight, 0}, "speech/" + tail, kWhite);
  bubble.setActive(false);
  // The margins leave a text area of 176 by 78 units, and three lines at size 24 need 72 of that
  // height before any line spacing. Changing the font size, line count or bubble height means
  // checking this sum again.
  eng::Object& text = SceneKit::Label(w, name + "BubbleText", &bubble, {0, 0, 0},
                                      {kBubbleWidth - 24, kBubbleHeight - 14, 0}, "", 24);
  text.text->lines = kBubbleLines;
  // Opening the chat box puts the typing into its field at once.
  eng::CompRef<SceneManagementGame> ref(&controller);
  eng::Object& chat = SceneKit::ButtonObj(
      w, name + "Chat", &panel, {130, 30, 0}, {44, 44, 0}, "button/chat", "", [ref](eng::Object& self) {
        SceneManagementGame* c = ref.get();
        if (!c) return;
        c->OpnChatBox();
        // The box is looked up at the tap and not when the button is built, because the Ludo scene
        // makes the player panels before Popups creates the chat box. Without a box or a
        // "ChatInput" child the typing step is skipped.
        eng::Object* box = c->ChatBox.get();
        if (eng::Object* field = box ? box->findChild("ChatInput") : nullptr)
          self.world().input().tap(*field);
      });
  chat.setActive(false);
  // The turn clock of an online match, shown while the colour is on turn.
  eng::Object& clock = SceneKit::Panel(w, name + "Clock", &panel, {130, -30, 0}, {44, 44, 0}, "clock/30");
  SceneKit::Label(w, name + "ClockText", &clock, {0, 0, 0}, {40, 40, 0}, "30", 20, kWhite);
  clock.setActive(false);
  // The note on a player whose connection dropped, under his name between the avatar and the clock:
  // "reconnecting" and the seconds left of his grace.
  eng::Object& away = SceneKit::Panel(w, name + "AwayNote", &panel, {20, -33, 0}, {170, 30, 0}, "panel/note");
  // The 170-unit note runs from x -65 to 105, between the avatar, which ends at -67, and the
  // clock, which begins at 108. There is no room to widen it without moving one of them.
  SceneKit::Label(w, name + "AwayNoteText", &away, {0, 0, 0}, {160, 26, 0}, "", 18, kWhite);
  away.setActive(false);
}

// A template row of the result panel: a picture holding the place badge, and the colour or name.
eng::Object& ResultRow(eng::World& w) {
  eng::Object& row = w.createTemplate("ListInfo");
  row.size = {480, 96, 0};
  row.image = eng::Image{SpriteOf("row/result"), kWhite};
  // The badge is a child of the picture and not of the row, so its offset is measured from the
  // picture and it keeps its place on the picture's corner if the picture moves.
  eng::Object& picture = SceneKit::Panel(w, "RowPicture", &row, {-170, 0, 0}, {72, 72, 0}, "ghuti/Red");
  SceneKit::Panel(w, "RowBadge", &picture, {34, -28, 0}, {44, 44, 0}, "rank/1");
  SceneKit::Label(w, "RowText", &row, {60, 0, 0}, {300, 60, 0}, "", 34);
  return row;
}

// The template of the rank label put on a finished colour's home area.
eng::Object& RankLabel(eng::World& w) {
  eng::Object& label = w.createTemplate("RankLabel");
  label.size = {140, 70, 0};
  label.image = eng::Image{SpriteOf("rank/label"), kWhite};
  SceneKit::Label(w, "RankText", &label, {0, 0, 0}, {130, 60, 0}, "", 40);
  return label;
}

}  // namespace

eng::Color BoardCommon::Tint(int colour) {
  static constexpr std::array<eng::Color, 4> kTints{
      eng::Color{214, 48, 49, 255}, eng::Color{41, 112, 214, 255}, eng::Color{242, 196, 36, 255},
      eng::Color{46, 164, 79, 255}};
  // An index outside 0 to 3 gives white instead of reading past the array, so -1, which
  // BoardGeometry returns for "no colour", is a valid argument.
  return colour >= 0 && colour < 4 ? kTints[static_cast<size_t>(colour)] : kWhite;
}

eng::Object& BoardCommon::Canvas(eng::World& w) {
  // Root objects made later are drawn over earlier ones, so the canvas has to be created before
  // the player panels and the dialogs.
  eng::Object& canvas = w.create("Canvas");
  canvas.size = kFullScreen;
  return canvas;
}

SceneManagementGame& BoardCommon::SceneController(eng::World& w) {
  return w.create("SceneManagement").addComponent<SceneManagementGame>();
}

void BoardCommon::CellTemplates(eng::World& w, SceneManagementGame& controller) {
  eng::Object& marker = w.createTemplate("AlertMarker");
  marker.setTag("Alert");
  marker.size = {42, 42, 0};
  for (int colour = 0; colour < 4; ++colour) MarkerDot(w, marker, colour);
  controller.AlertPrefab = marker;

  eng::Object& badge = w.createTemplate("CountBadge");
  badge.setTag("Count");
  badge.size = {26, 26, 0};
  badge.image = eng::Image{SpriteOf("badge/count"), {30, 30, 30, 220}};
  SceneKit::Label(w, "CountText", &badge, {0, 0, 0}, {26, 26, 0}, "", 18, kWhite);
  controller.countPrefab = badge;
}

void BoardCommon::PlayerPanels(eng::World& w, const std::array<eng::Vec3, 4>& positions,
                               const std::array<eng::Vec3, 4>& bubbles, SceneManagementGame& controller) {
  // Each bubble offset is added to its panel's position. On the Ludo board Red's panel at (-185,
  // -420) and offset (-55, 113) put the bubble's centre at (-240, -307), so it spans x -340 to
  // -140, inside the screen's left edge at -360.
  eng::Object& layer = w.create("PlayerPanels");
  for (int colour = 0; colour < 4; ++colour)
    PlayerPanel(w, layer, colour, positions[static_cast<size_t>(colour)],
                bubbles[static_cast<size_t>(colour)], controller);
}

void BoardCommon::TopBar(eng::World& w, eng::Object& parent, eng::Vec3 leavePos, eng::Vec3 soundPos,
                         SceneManagementGame& controller) {
  SceneKit::ButtonObj(w, "LeaveButton", &parent, leavePos, {84, 64, 0}, "button/leave", "",
                      ControllerAction(controller, &SceneManagementGame::PopUpWarning));
  eng::Object& sound = SceneKit::ButtonObj(w, "SoundButton", &parent, soundPos, {64, 64, 0}, "button/sound",
                                           "", [](eng::Object& self) {
                                             // The icon is found through the tapped button because
                                             // it is created only after the button, as its child.
                                             // Its name here must match the one given below.
                                             eng::Object* icon = self.findChild("SoundOffIcon");
                                             if (icon && AllAudioSourceAndplay::instance())
                                               AllAudioSourceAndplay::instance()->TurnOnOf(*icon);
                                           });
  eng::Object& off = SceneKit::Panel(w, "SoundOffIcon", &sound, {0, 0, 0}, {64, 64, 0}, "icon/sound-off");
  // The music setting is read without an audio instance, as the Ludo scene sets up its audio only
  // after the top bar. The icon shows when music is off, so the button is right from the first
  // frame.
  off.setActive(!AllAudioSourceAndplay::musicOn());
}

BoardCommon::DiceParts BoardCommon::Dice(eng::World& w, eng::Object& parent, eng::Vec3 amountPos,
                                         eng::Vec3 turnTextPos, eng::Vec3 promptPos,
                                         const std::string& firstColour,
                                         std::function<void(eng::Object&)> onRoll) {
  DiceParts parts;
  for (size_t i = 0; i < parts.faces.size(); ++i) parts.faces[i] = SpriteOf("dice/" + std::to_string(i + 1));
  // The dice gets no position here, unlike the texts and the prompt, so it stays at its default
  // place until the board's turn controller moves it. The returned parts are what that controller
  // works with.
  eng::Object& dice = w.create("Dice", &parent);
  dice.size = {52, 52, 0};
  dice.button = eng::Button{std::move(onRoll), true};
  // The tap belongs to the dice, while the picture and its "Shake" animation belong to this child
  // of the same size.
  eng::Object& face = w.create("DiceFace", &dice);
  face.size = {52, 52, 0};
  face.image = eng::Image{parts.faces[0], kWhite};
  face.animator = eng::Animator{false, {{"Shake", false}}};
  parts.dice = dice;
  parts.amount = SceneKit::Label(w, "DiceAmt", &parent, amountPos, {120, 50, 0}, "", 36, kWhite);
  parts.turnText = SceneKit::Label(w, "TurnOffText", &parent, turnTextPos, {320, 50, 0},
                                   "Turn for:" + firstColour, 34, kWhite);
  eng::Object& prompt = SceneKit::Panel(w, "cahcha", &parent, promptPos, {320, 64, 0}, "prompt/roll");
  prompt.text = eng::Text{"Tap the dice", 30, kWhite};
  parts.prompt = prompt;
  return parts;
}

void BoardCommon::HomeAreas(eng::World& w, eng::Object& parent, const std::array<eng::Vec3, 4>& positions,
                            float side) {
  for (int colour = 0; colour < 4; ++colour) {
    // An area has a layout but no image, so it draws nothing itself and only arranges what is put
    // in it, such as the rank label.
    eng::Object& area = w.create(MatchColors::All()[static_cast<size_t>(colour)] + "Area", &parent);
    area.transform.position = positions[static_cast<size_t>(colour)];
    area.size = {side, side, 0};
    area.layout = eng::LayoutArea{};
  }
}

// Fills the result controller with the hidden panel, the place where rows are listed, the row and
// label templates and the pictures. The pictures are stored by index, so their order matters:
// ghutis by colour index, rank badges from first to third place, avatars from "avatar/1" at index
// 0.
WinnerList& BoardCommon::ResultController(eng::World& w, SceneManagementGame& controller) {
  WinnerList& results = w.create("WinnerList").addComponent<WinnerList>();
  eng::Object& panel = SceneKit::Panel(w, "WinnerPanel", nullptr, {0, 0, 0}, kFullScreen, "panel/dim", kDim);
  // While the results are up, taps must not reach the dice and ghutis underneath.
  panel.image->blocksTaps = true;
  SceneKit::Panel(w, "ResultCard", &panel, {0, 0, 0}, {580, 720, 0}, "panel/card", kCard);
  SceneKit::Label(w, "ResultTitle", &panel, {0, 300, 0}, {500, 70, 0}, "Results", 48);
  eng::Object& spawn = w.create("SpawnPanel", &panel);
  // Four rows of 96 units, one for each colour, take 384 of these 440 units.
  spawn.size = {500, 440, 0};
  spawn.transform.position = {0, 40, 0};
  spawn.layout = eng::LayoutArea{eng::LayoutArea::Axis::Vertical, 110, 1, 0, {0, 165, 0}};
  eng::Object& menu =
      SceneKit::ButtonObj(w, "MenuButton", &panel, {0, -290, 0}, {260, 80, 0}, "button/menu", "Menu",
                          ControllerAction(controller, &SceneManagementGame::GoToMenuScene));
  // Online, "Play again" beside the menu, and above both who has pressed it and whom the player
  // waits for.
  Rematch& rematch = w.create("Rematch").addComponent<Rematch>();
  eng::CompRef<Rematch> again(&rematch);
  // As placed, this button spans x 10 to 270 and the menu button -130 to 130, so they overlap by
  // 120 units. Both can show together only when the menu button is moved aside, and Rematch is
  // given it along with its own two parts.
  eng::Object& button = SceneKit::ButtonObj(w, "PlayAgainButton", &panel, {140, -290, 0}, {260, 80, 0},
                                            "button/again", "Play again", [again](eng::Object&) {
                                              if (Rematch* r = again.get()) r->PlayAgain();
                                            });
  button.setActive(false);
  eng::Object& status = SceneKit::Label(w, "RematchStatus", &panel, {0, -212, 0}, {540, 56, 0}, "", 26);
  status.text->lines = 2;
  status.setActive(false);
  rematch.PlayAgainButton = button;
  rematch.RematchStatus = status;
  rematch.MenuButton = menu;
  panel.setActive(false);

  results.WinnerPanel = panel;
  results.SpawnPanel = spawn;
  results.ListInfo = ResultRow(w);
  results.Badge = RankLabel(w);
  for (size_t colour = 0; colour < 4; ++colour)
    results.ghutis[colour] = SpriteOf("ghuti/" + MatchColors::All()[colour]);
  results.rankBadge = {SpriteOf("rank/1"), SpriteOf("rank/2"), SpriteOf("rank/3")};
  // PlayerPanel uses "avatar/1" to "avatar/4" for the four colours, so kAvatars must not drop
  // below four if the results are to have the same pictures.
  for (int n = 1; n <= kAvatars; ++n) results.avatrs.push_back(SpriteOf("avatar/" + std::to_string(n)));
  return results;
}

MachineAI& BoardCommon::ComputerPlayer(eng::World& w, eng::Object& parent, eng::Vec3 buttonPos) {
  MachineAI& computer = w.create("MachineAI").addComponent<MachineAI>();
  // The console is a root object drawn over the canvas, while the button that opens it sits under
  // parent with the other top-bar controls.
  eng::Object& console =
      SceneKit::Panel(w, "Dconsole", nullptr, {0, 120, 0}, {660, 420, 0}, "panel/console", {10, 10, 10, 200});
  eng::Object& lines = w.create("ContainerDconsole", &console);
  lines.size = {640, 400, 0};
  lines.layout = eng::LayoutArea{eng::LayoutArea::Axis::Vertical, 28, 1, 0, {0, 185, 0}};
  console.setActive(false);
  eng::Object& line = w.createTemplate("dconsoleText");
  line.size = {620, 28, 0};
  line.text = eng::Text{"", 20, {120, 255, 140, 255}, eng::TextAlign::Left};

  computer.Dconsole = console;
  computer.ContainerDconsole = lines;
  computer.dconsoleText = line;
  eng::CompRef<MachineAI> ref(&computer);
  SceneKit::ButtonObj(w, "ConsoleButton", &parent, buttonPos, {64, 64, 0}, "button/console", "",
                      [ref](eng::Object&) {
                        if (MachineAI* c = ref.get()) c->openConsole();
                      });
  return computer;
}

void BoardCommon::Popups(eng::World& w, SceneManagementGame& controller) {
  eng::Object& chat = SceneKit::Panel(w, "ChatBox", nullptr, {0, 160, 0}, {620, 240, 0}, "panel/card", kCard);
  chat.image->blocksTaps = true;
  eng::Object& field = w.create("ChatInput", &chat);
  field.transform.position = {0, 40, 0};
  field.size = {560, 70, 0};
  field.image = eng::Image{SpriteOf("field/text"), kWhite};
  field.input = eng::InputField{"", "Say something", 40, "~", false};
  // How many of the field's characters are still free.
  SceneKit::Label(w, "ChatCharactersLeft", &chat, {170, -14, 0}, {240, 30, 0}, "", 20, {90, 90, 100, 255});
  // The send control has no action yet, because the chat client does not exist at this point;
  // ChatClient finds the button by this name and sets its action.
  SceneKit::ButtonObj(w, "SendButton", &chat, {110, -65, 0}, {200, 64, 0}, "button/yes", "Send", nullptr);
  eng::CompRef<SceneManagementGame> ref(&controller);
  SceneKit::ButtonObj(w, "CloseChat", &chat, {-110, -65, 0}, {200, 64, 0}, "button/no", "Close",
                      [ref](eng::Object&) {
                        SceneManagementGame* c = ref.get();
                        // The box is reached through the controller's reference, which is assigned
                        // below, so both the controller and the box are checked at the tap.
                        if (c && c->ChatBox) c->ClosePanel(*c->ChatBox);
                      });
  chat.setActive(false);
  controller.ChatBox = chat;

  eng::Object& warning = SceneKit::Panel(w, "WarningBox", nullptr, {0, 0, 0}, kFullScreen, "panel/dim", kDim);
  warning.image->blocksTaps = true;
  SceneKit::Panel(w, "WarningCard", &warning, {0, 0, 0}, {560, 320, 0}, "panel/card", kCard);
  SceneKit::Label(w, "WarningText", &warning, {0, 70, 0}, {520, 80, 0}, "Leave the match?", 40);
  // Leaving is the answer to think twice about, so it is the red one; staying is the green one.
  SceneKit::ButtonObj(w, "Yes", &warning, {-120, -70, 0}, {200, 80, 0}, "button/leave-yes", "Yes",
                      ControllerAction(controller, &SceneManagementGame::Yes));
  SceneKit::ButtonObj(w, "No", &warning, {120, -70, 0}, {200, 80, 0}, "button/stay", "No",
                      ControllerAction(controller, &SceneManagementGame::No));
  warning.setActive(false);
  controller.WarningBox = warning;

  // Who left an online match, over everything else on the board (the result panel too).
  eng::Object& notice = SceneKit::Panel(w, "DepartureNotice", nullptr, {0, 420, 0}, {520, 72, 0}, "alert/box",
                                        {40, 40, 48, 235});
  // The text must stay the notice's first child, because it is reached as child 0.
  SceneKit::Label(w, "DepartureText", &notice, {0, 0, 0}, {480, 60, 0}, "", 30, kWhite);
  notice.setActive(false);
}

// Finds the controls Popups made by their names and gives them one shared send action. If the box
// is absent, the component is still created and returned, but with no field, counter or send
// action.
ChatManager& BoardCommon::ChatClient(eng::World& w, SceneManagementGame& controller) {
  ChatManager& chat = w.create("ChatManager").addComponent<ChatManager>();
  eng::Object* box = controller.ChatBox.get();
  eng::Object* send = box ? box->findChild("SendButton") : nullptr;
  eng::Object* field = box ? box->findChild("ChatInput") : nullptr;
  // The button part is tested before its action is set, and the field too, since the action has
  // nothing to send without it.
  if (send && send->button && field) {
    eng::CompRef<ChatManager> ref(&chat);
    // The field is held as a reference and checked again at each send, so a tap or Enter after it
    // has gone does nothing.
    eng::ObjRef input = *field;
    send->button->onClick = [ref, input](eng::Object&) {
      ChatManager* c = ref.get();
      eng::Object* f = input.get();
      if (c && f) c->SendMessages(*f);
    };
    // Enter in the field sends, as the send control does.
    if (field->input) field->input->onSubmit = send->button->onClick;
    chat.Field = *field;
  }
  // The counter is joined separately from the send action, so it works even if the send control or
  // the field was not found.
  if (eng::Object* left = box ? box->findChild("ChatCharactersLeft") : nullptr) chat.CharactersLeft = *left;
  return chat;
}

void BoardCommon::DisconnectedPanel(eng::World& w, SceneManagementGame& controller) {
  eng::Object& panel = w.createTemplate("DisconnectedPanel");
  panel.size = kFullScreen;
  panel.image = eng::Image{SpriteOf("panel/dim"), kDim, true};
  eng::Object& card =
      SceneKit::Panel(w, "DisconnectedCard", &panel, {0, 0, 0}, {560, 320, 0}, "panel/card", kCard);
  // The text goes in before the button because the order of the card's children is relied on: text
  // first, button second.
  SceneKit::Label(w, "DisconnectedText", &card, {0, 60, 0}, {520, 120, 0}, "Connection lost", 40);
  SceneKit::ButtonObj(w, "DisconnectedMenu", &card, {0, -80, 0}, {260, 80, 0}, "button/menu", "Menu",
                      ControllerAction(controller, &SceneManagementGame::GoToMenuScene));
  controller.DisconnectedPanel = panel;
}

void BoardCommon::HideAbsentColours(eng::World& w, const std::vector<std::string>& playing) {
  // Without this return an empty list would make all four colours count as absent, and the board
  // would lose every panel and ghuti.
  if (playing.empty()) return;
  for (const std::string& colour : MatchColors::All()) {
    // With "Red" and "Yellow" playing, those two are skipped, and the panels and ghutis of Blue
    // and Green are hidden.
    if (std::find(playing.begin(), playing.end(), colour) != playing.end()) continue;
    if (eng::Object* panel = w.find(colour + "Panel")) panel->setActive(false);
    // Ghutis are found by their tag, which is the bare colour name, so they must be tagged before
    // this runs. They are hidden, not destroyed, so references to them stay valid.
    for (eng::Object* ghuti : w.tagged(colour)) ghuti->setActive(false);
  }
}
