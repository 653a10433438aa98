#include "scenes/MenuScene.h"

#include <array>
#include <functional>
#include <string>

#include "match/MatchColors.h"
#include "menu/MenuScreenHandle.h"
#include "menu/SavedDetails.h"
#include "menu/ScreenSlide.h"
#include "menu/WaitingSpinner.h"
#include "online/MultiPlayer.h"
#include "online/RoomSize.h"
#include "platform/World.h"
#include "scenes/SceneKit.h"

namespace {

constexpr int kAvatarCount = 6;
constexpr float kScreenWidth = 720;
const eng::Color kWhite{255, 255, 255, 255};
const eng::Color kInk{40, 40, 56, 255};
const eng::Color kGold{255, 214, 90, 255};
const std::array<eng::Color, 4> kSeatColors{eng::Color{214, 52, 52, 255}, eng::Color{44, 104, 214, 255},
                                            eng::Color{236, 190, 30, 255}, eng::Color{46, 160, 70, 255}};

// A tap action that hands the tapped object to the menu controller's operation op.
std::function<void(eng::Object&)> Bind(void (MenuScreenHandle::*op)(eng::Object&)) {
  return [op](eng::Object& self) {
    if (MenuScreenHandle* menu = MenuScreenHandle::menuScreen().get()) (menu->*op)(self);
  };
}

// A tap action that calls the menu controller's operation op.
std::function<void(eng::Object&)> Bind(void (MenuScreenHandle::*op)()) {
  return [op](eng::Object&) {
    if (MenuScreenHandle* menu = MenuScreenHandle::menuScreen().get()) (menu->*op)();
  };
}

eng::Color Dark(eng::Color c) {
  auto shade = [](uint8_t v) { return static_cast<uint8_t>(v * 7 / 10); };
  return {shade(c.r), shade(c.g), shade(c.b), 255};
}

eng::Color Pale(eng::Color c) {
  auto mix = [](uint8_t v) { return static_cast<uint8_t>((v + 3 * 255) / 4); };
  return {mix(c.r), mix(c.g), mix(c.b), 255};
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

// A screen switched by its animator flag "Change"; everything on it goes under the returned content.
eng::Object& Screen(eng::World& w, const std::string& name, eng::Object* parent, bool shownWhenChanged,
                    float awayX, eng::Object*& content) {
  eng::Object& screen = w.create(name, parent);
  screen.size = {kScreenWidth, 1280, 0};
  screen.animator = eng::Animator{};
  bool startsShown = !shownWhenChanged;
  screen.transform.position = {startsShown ? 0 : awayX, 0, 0};
  content = &w.create(name + "Content", &screen);
  content->size = screen.size;
  content->setActive(startsShown);
  ScreenSlide& slide = screen.addComponent<ScreenSlide>();
  slide.shownAt = {0, 0, 0};
  slide.awayAt = {awayX, 0, 0};
  slide.shownWhenChanged = shownWhenChanged;
  slide.content = *content;
  return screen;
}

// The avatar strip of a seat: child 0 the track, child 1 "Container" with the six avatars, each with
// its selection marker as child 0. Returns the seat's default avatar (avatar number seat + 1).
eng::Object& AvatarStrip(eng::World& w, eng::Object& seat, const std::string& color, int seatIndex) {
  eng::Object& strip = w.create("ImageScroller", &seat);
  strip.transform.position = {0, -42, 0};
  strip.size = {660, 104, 0};
  SceneKit::Panel(w, "Track", &strip, {0, 0, 0}, {660, 104, 0}, "menu/strip");
  eng::Object& container = w.create("Container", &strip);
  container.size = {660, 104, 0};
  container.layout = eng::LayoutArea{eng::LayoutArea::Axis::Horizontal, 108, 1, 60, {-270, 0, 0}};
  eng::Object* fallback = nullptr;
  for (int n = 1; n <= kAvatarCount; ++n) {
    std::string number = std::to_string(n);
    eng::Object& avatar = w.create(color + "Avatar" + number, &container);
    avatar.size = {92, 92, 0};
    avatar.image = eng::Image{eng::Sprite{number, "avatar/" + number}, kWhite};
    avatar.button = eng::Button{Bind(&MenuScreenHandle::AddPlayerImage), true};
    eng::Object& marker = SceneKit::Panel(w, "Marker", &avatar, {0, 0, 0}, {108, 108, 0}, "avatar/marker");
    marker.setActive(false);
    if (n == seatIndex + 1) fallback = &avatar;
  }
  return *fallback;
}

// A seat row named by its colour: child 0 the header (child 1 the player-type label), child 1 the
// colour bar, child 2 the name field, child 3 the avatar strip. Returns the seat's default avatar.
eng::Object& SeatRow(eng::World& w, eng::Object& parent, int seatIndex, float y) {
  const std::string& color = MatchColors::All()[static_cast<size_t>(seatIndex)];
  eng::Color tint = kSeatColors[static_cast<size_t>(seatIndex)];
  eng::Object& seat = SceneKit::Panel(w, color, &parent, {0, y, 0}, {680, 196, 0}, "menu/seat", Pale(tint));
  eng::Object& header = w.create("Header", &seat);
  header.transform.position = {0, 52, 0};
  header.size = {660, 72, 0};
  SceneKit::Label(w, "SeatTitle", &header, {-250, 0, 0}, {136, 60, 0}, Upper(color), 30, Dark(tint));
  eng::Object& type =
      SceneKit::Label(w, "PlayerType", &header, {-78, 0, 0}, {180, 60, 0}, "PLAYER", 26, kWhite);
  type.image = eng::Image{eng::Sprite{"button/type", "button/type"}, Dark(tint)};
  type.button = eng::Button{Bind(&MenuScreenHandle::SelectPlayerType), true};
  SceneKit::Panel(w, "ColorBar", &seat, {-334, 0, 0}, {12, 196, 0}, "menu/colorBar", tint);
  eng::Object& name = SceneKit::Panel(w, color + "Name", &seat, {180, 52, 0}, {290, 60, 0}, "menu/field");
  name.input = eng::InputField{"", color + " player", SavedDetails::NameLength, SavedDetails::NameRefused};
  return AvatarStrip(w, seat, color, seatIndex);
}

void TopBar(eng::World& w) {
  eng::Object& bar = w.create("TopBar");
  bar.size = {kScreenWidth, 160, 0};
  bar.transform.position = {0, 560, 0};
  SceneKit::Label(w, "Title", &bar, {0, 36, 0}, {700, 70, 0}, "LUDO & SNAKES", 48, kWhite);
  eng::Object& change = SceneKit::ButtonObj(w, "ChangeGameButton", &bar, {-170, -42, 0}, {300, 64, 0},
                                            "button/menu", "CHANGE GAME", {});
  change.button->onClick = [](eng::Object& self) {
    MenuScreenHandle* menu = MenuScreenHandle::menuScreen().get();
    if (menu && self.child(0)) menu->changeScreens(*self.child(0));
  };
  SceneKit::ButtonObj(w, "RestartButton", &bar, {200, -42, 0}, {240, 64, 0}, "button/menu", "RESTART",
                      Bind(&MenuScreenHandle::RestartGame));
}

void SeatsScreen(eng::World& w, MenuScreenHandle& menu) {
  eng::Object* content = nullptr;
  menu.Menu = Screen(w, "Menu", nullptr, false, -kScreenWidth, content);
  for (int i = 0; i < 4; ++i)
    menu.defaultAvatars.push_back(SeatRow(w, *content, i, 380 - 210 * static_cast<float>(i)));
  SceneKit::ButtonObj(w, "StartButton", content, {-105, -440, 0}, {420, 96, 0}, "button/start", "START",
                      Bind(&MenuScreenHandle::StartPlayingNow));
  SceneKit::ButtonObj(w, "OnlineButton", content, {215, -440, 0}, {190, 96, 0}, "button/menu", "ONLINE",
                      Bind(&MenuScreenHandle::GoMultiplayer));
  // The computer seats' strength, for both starts; its text is set when the menu loads.
  eng::Object& strength =
      SceneKit::ButtonObj(w, "StrengthButton", content, {0, -521, 0}, {630, 52, 0}, "button/menu",
                          "COMPUTER: DEFAULT", Bind(&MenuScreenHandle::ChangeStrength));
  menu.StrengthLabel = *strength.child(0);
}

void GameTypeControl(eng::World& w, eng::Object& parent, const std::string& game, float x) {
  eng::Object& control = SceneKit::ButtonObj(w, game, &parent, {x, 250, 0}, {300, 300, 0}, "game/" + game,
                                             Upper(game), Bind(&MenuScreenHandle::SetGameType));
  control.child(0)->transform.position = {0, -120, 0};
  control.child(0)->size = {300, 50, 0};
  eng::Object& highlight =
      SceneKit::Panel(w, game + "Highlight", &control, {0, 0, 0}, {324, 324, 0}, "game/highlight");
  highlight.setActive(false);
}

void QuickMatch(eng::World& w, eng::Object& screen, MenuScreenHandle& menu) {
  eng::Object& content = w.create("QuickMatch", &screen);
  content.size = screen.size;
  menu.QuickMatch = content;
  SceneKit::Label(w, "QuickTitle", &content, {0, 40, 0}, {640, 60, 0}, "QUICK MATCH", 40, kWhite);
  SceneKit::Label(w, "SeatCountLabel", &content, {0, -30, 0}, {640, 50, 0}, "How many seats?", 28, kWhite);
  for (int n = 2; n <= 4; ++n) {
    std::string count = std::to_string(n);
    eng::Object& control =
        SceneKit::ButtonObj(w, count, &content, {150.0f * static_cast<float>(n - 3), -120, 0}, {120, 100, 0},
                            "button/count", count, Bind(&MenuScreenHandle::SetSelection));
    control.image->sprite = menu.playerNormal;
  }
  SceneKit::Label(w, "QuickColorsLabel", &content, {0, -220, 0}, {640, 50, 0}, "Your colours", 28, kWhite);
  eng::Object& colors = w.create("QuickColors", &content);
  colors.transform.position = {0, -310, 0};
  colors.size = {640, 110, 0};
  for (size_t i = 0; i < 4; ++i) {
    const std::string& color = MatchColors::All()[i];
    // All four colours take part right after the menu loads, so every colour starts chosen.
    eng::Object& control =
        SceneKit::ButtonObj(w, color, &colors, {-240 + 160.0f * static_cast<float>(i), 0, 0}, {130, 110, 0},
                            "swatch/" + color, "", Bind(&MenuScreenHandle::SelectColor));
    control.image->sprite = menu.colorsSelected[i];
    control.setTag("Selected");
    menu.ColorControls[i] = control;
  }
  SceneKit::ButtonObj(w, "QuickStartButton", &content, {0, -470, 0}, {420, 96, 0}, "button/start",
                      "QUICK START", Bind(&MenuScreenHandle::StartPlaying));
}

void GameScreen(eng::World& w, MenuScreenHandle& menu) {
  eng::Object* content = nullptr;
  menu.GameSelect = Screen(w, "GameSelect", nullptr, true, kScreenWidth, content);
  SceneKit::Label(w, "GameTitle", content, {0, 440, 0}, {640, 60, 0}, "CHOOSE GAME", 40, kWhite);
  GameTypeControl(w, *content, MatchColors::Ludo, -170);
  GameTypeControl(w, *content, MatchColors::Snake, 170);
  QuickMatch(w, *content, menu);
}

// A tap action that hands the tapped object to the multiplayer controller's operation op.
std::function<void(eng::Object&)> BindMulti(void (MultiPlayer::*op)(eng::Object&)) {
  return [op](eng::Object& self) {
    if (MultiPlayer* multi = MultiPlayer::multiPlayer().get()) (multi->*op)(self);
  };
}

// A tap action that calls the multiplayer controller's operation op.
std::function<void(eng::Object&)> BindMulti(void (MultiPlayer::*op)()) {
  return [op](eng::Object&) {
    if (MultiPlayer* multi = MultiPlayer::multiPlayer().get()) (multi->*op)();
  };
}

// A tap action that hands the object target to the menu controller's operation op.
std::function<void(eng::Object&)> BindOn(void (MenuScreenHandle::*op)(eng::Object&), eng::Object& target) {
  eng::ObjRef ref = target;
  return [op, ref](eng::Object&) {
    MenuScreenHandle* menu = MenuScreenHandle::menuScreen().get();
    if (menu && ref) (menu->*op)(*ref);
  };
}

// A tap action that hands the object target to the multiplayer controller's operation op.
std::function<void(eng::Object&)> BindMultiOn(void (MultiPlayer::*op)(eng::Object&), eng::Object& target) {
  eng::ObjRef ref = target;
  return [op, ref](eng::Object&) {
    MultiPlayer* multi = MultiPlayer::multiPlayer().get();
    if (multi && ref) (multi->*op)(*ref);
  };
}

// A layer over the whole frame that takes every tap, so that nothing under it can be reached.
eng::Object& Cover(eng::World& w, const std::string& name, eng::Object* parent, const std::string& art,
                   bool shown) {
  eng::Object& cover = SceneKit::Panel(w, name, parent, {0, 0, 0}, {kScreenWidth, 1280, 0}, art);
  cover.image->blocksTaps = true;
  cover.setActive(shown);
  return cover;
}

// A dark title on a card.
eng::Object& CardTitle(eng::World& w, const std::string& name, eng::Object& parent, float y,
                       const std::string& text) {
  return SceneKit::Label(w, name, &parent, {0, y, 0}, {560, 60, 0}, text, 36, kInk);
}

// The switch to the game screen and the way back to the menu, above the rooms screen.
void OnlineTopBar(eng::World& w, eng::Object& panel, MenuScreenHandle& menu) {
  eng::Object& bar = w.create("OnlineTopBar", &panel);
  bar.size = {kScreenWidth, 160, 0};
  bar.transform.position = {0, 560, 0};
  SceneKit::Label(w, "OnlineTitle", &bar, {0, 36, 0}, {700, 70, 0}, "PLAY ONLINE", 48, kWhite);
  eng::Object& change = SceneKit::ButtonObj(w, "OnlineGameButton", &bar, {-170, -42, 0}, {300, 64, 0},
                                            "button/menu", "CHANGE GAME", {});
  change.button->onClick = [](eng::Object& self) {
    MenuScreenHandle* menu = MenuScreenHandle::menuScreen().get();
    if (menu && self.child(0)) menu->changeScreensInMulti(*self.child(0));
  };
  menu.RoomsSwitchLabel = *change.child(0);
  menu.OnlineBack = SceneKit::ButtonObj(w, "OnlineBackButton", &bar, {200, -42, 0}, {240, 64, 0},
                                        "button/menu", "BACK", Bind(&MenuScreenHandle::GotoMainMenu));
}

// The rooms screen: the colour to join with, and the three ways into a room.
void RoomsScreen(eng::World& w, eng::Object& panel, MenuScreenHandle& menu) {
  eng::Object* content = nullptr;
  menu.Rooms = Screen(w, "Rooms", &panel, false, -kScreenWidth, content);
  SceneKit::Label(w, "JoinColorTitle", content, {0, 400, 0}, {640, 50, 0}, "YOUR COLOUR", 30, kWhite);
  eng::Object& colors = w.create("JoinColors", content);
  colors.transform.position = {0, 300, 0};
  colors.size = {640, 130, 0};
  for (size_t i = 0; i < 4; ++i) {
    const std::string& color = MatchColors::All()[i];
    // The colour is the part of the option's name before its "C".
    eng::Object& option =
        SceneKit::ButtonObj(w, color + "Color", &colors, {-240 + 160.0f * static_cast<float>(i), 0, 0},
                            {130, 110, 0}, "swatch/" + color, "", BindMulti(&MultiPlayer::SelectMyColor));
    // The highlight (child 0) is the chosen look of the same swatch, laid over it.
    SceneKit::Panel(w, color + "ColorMark", &option, {0, 0, 0}, {130, 110, 0}, "swatchSelected/" + color)
        .setActive(false);
  }
  SceneKit::ButtonObj(w, "CreateRoomButton", content, {0, 140, 0}, {460, 100, 0}, "button/menu",
                      "CREATE ROOM", BindMulti(&MultiPlayer::SetActiveRoomCreate));
  SceneKit::ButtonObj(w, "JoinRoomButton", content, {0, 10, 0}, {460, 100, 0}, "button/menu", "JOIN ROOM",
                      BindMulti(&MultiPlayer::SetActiveRoomJoin));
  // Random play looks for a room of two or of four players.
  for (int seats : {2, 4})
    SceneKit::ButtonObj(w, seats == 2 ? "AutoSearchButton" : "AutoSearch4Button", content,
                        {0, seats == 2 ? -120.0f : -235.0f, 0}, {460, 100, 0}, "button/start",
                        "RANDOM: " + RoomSize::Label(seats), [seats](eng::Object&) {
                          if (MultiPlayer* m = MultiPlayer::multiPlayer().get()) m->autoSearchRoomFor(seats);
                        });
  SceneKit::Label(w, "AutoSearchHint", content, {0, -330, 0}, {640, 80, 0},
                  "Random play meets players who picked the same game and size", 24, kWhite);
  // Random play gives colours by order of arrival; the colour picked above counts in named rooms.
  SceneKit::Label(w, "AutoSearchColours", content, {0, -400, 0}, {640, 80, 0},
                  "Random play ignores your colour: Red, Blue, Yellow, Green by order of arrival", 24, kGold);
}

// A popup with a room-name field, a confirming control that hands the field to op, and a close.
eng::Object& RoomNamePanel(eng::World& w, eng::Object& panel, const std::string& name,
                           const std::string& title, const std::string& verb,
                           void (MultiPlayer::*op)(eng::Object&)) {
  eng::Object& popup = Cover(w, name, &panel, "panel/dim", false);
  eng::Object& card = SceneKit::Panel(w, name + "Card", &popup, {0, 60, 0}, {620, 520, 0}, "panel/card");
  CardTitle(w, name + "Title", card, 190, title);
  eng::Object& field = SceneKit::Panel(w, name + "Field", &card, {0, 80, 0}, {480, 84, 0}, "menu/field");
  field.input = eng::InputField{"", "Room name", 16, ""};
  SceneKit::ButtonObj(w, name + "Confirm", &card, {0, -50, 0}, {400, 96, 0}, "button/start", verb,
                      BindMultiOn(op, field));
  SceneKit::ButtonObj(w, name + "Close", &card, {0, -175, 0}, {300, 80, 0}, "button/red", "CLOSE",
                      BindOn(&MenuScreenHandle::Deactivate, popup));
  return popup;
}

// The room-creation popup's choice of 2, 3 or 4 players: three radio toggles, "2 PLAYERS" on at first.
// The card grows to make room for them under the name field.
void SizeRadios(eng::World& w, eng::Object& card) {
  card.size.y += 120;
  for (eng::Object* child : card.children())
    child->transform.position.y += child->transform.position.y > 0 ? 60 : -60;
  eng::Object& row = w.create("RoomSizes", &card);
  row.transform.position = {0, 15, 0};
  row.size = {580, 70, 0};
  for (int seats = RoomSize::kFewest; seats <= RoomSize::kMost; ++seats) {
    const float x = -200 + 200.0f * static_cast<float>(seats - RoomSize::kFewest);
    eng::Object& radio = w.create("RoomSize" + std::to_string(seats), &row);
    radio.transform.position = {x - 50, 0, 0};
    radio.size = {56, 56, 0};
    radio.toggle = eng::Toggle{seats == RoomSize::kFewest, [seats](eng::Object& self, bool isOn) {
                                 // A radio stays on when tapped again; switching one on turns the others off.
                                 if (!isOn) {
                                   self.toggle->isOn = true;
                                   return;
                                 }
                                 if (eng::Object* sizes = self.parent())
                                   for (eng::Object* other : sizes->children())
                                     if (other != &self && other->toggle) other->toggle->isOn = false;
                                 if (MultiPlayer* m = MultiPlayer::multiPlayer().get())
                                   m->SetRoomSeats(seats);
                               }};
    eng::Object& label = SceneKit::Label(w, "RoomSize" + std::to_string(seats) + "Label", &row,
                                         {x + 35, 0, 0}, {110, 56, 0}, RoomSize::Label(seats), 22, kInk);
    label.text->align = eng::TextAlign::Left;
  }
}

// The online name and the six avatars, whose pictures are named by their numbers "1" to "6".
void AvatarSelection(eng::World& w, eng::Object& panel) {
  eng::Object& cover = Cover(w, "AvatarSelectionPanel", &panel, "menu/background", true);
  SceneKit::Label(w, "OnlineNameTitle", &cover, {0, 520, 0}, {640, 60, 0}, "YOUR ONLINE NAME", 40, kWhite);
  eng::Object& field = SceneKit::Panel(w, "OnlineNameField", &cover, {0, 420, 0}, {520, 84, 0}, "menu/field");
  // The field separator of the user details file is refused, so the name reads back as typed.
  field.input = eng::InputField{"", "Your name", 16, "`"};
  SceneKit::Label(w, "OnlineAvatarTitle", &cover, {0, 300, 0}, {640, 50, 0}, "PICK AN AVATAR", 30, kWhite);
  for (int n = 1; n <= kAvatarCount; ++n) {
    std::string number = std::to_string(n);
    float x = -200 + 200.0f * static_cast<float>((n - 1) % 3);
    float y = n <= 3 ? 170 : -20;
    eng::Object& avatar = SceneKit::ButtonObj(w, "OnlineAvatar" + number, &cover, {x, y, 0}, {160, 160, 0},
                                              "avatar/" + number, "", Bind(&MenuScreenHandle::SetAvatar));
    avatar.image->sprite.name = number;
  }
  eng::ObjRef name = field;
  SceneKit::ButtonObj(w, "OnlineNameConfirm", &cover, {0, -200, 0}, {420, 96, 0}, "button/start", "OK",
                      [name](eng::Object&) {
                        MenuScreenHandle* menu = MenuScreenHandle::menuScreen().get();
                        if (menu && name) menu->StartMultiplayer(name->input->text);
                      });
  SceneKit::ButtonObj(w, "OnlineNameBack", &cover, {0, -330, 0}, {300, 80, 0}, "button/menu", "BACK",
                      Bind(&MenuScreenHandle::GotoMainMenu));
}

// The lobby row template: 0 avatar, 1 nickname, 2 colour, 3 the colour-change button.
eng::Object& LobbyRow(eng::World& w) {
  eng::Object& row = w.createTemplate("PlayerDetails");
  row.size = {600, 104, 0};
  row.image = eng::Image{eng::Sprite{"row", "online/row"}, kWhite};
  SceneKit::Panel(w, "RowAvatar", &row, {-245, 0, 0}, {84, 84, 0}, "online/noAvatar");
  eng::Object& name = SceneKit::Label(w, "RowName", &row, {-30, 0, 0}, {320, 60, 0}, "", 30, kInk);
  name.text->align = eng::TextAlign::Left;
  SceneKit::Panel(w, "RowColor", &row, {165, 0, 0}, {84, 72, 0}, "online/noColor");
  SceneKit::ButtonObj(w, "RowChange", &row, {252, 0, 0}, {76, 76, 0}, "online/changeColor", "", {});
  // 4: the mark of the local player's own row.
  eng::Object& you = SceneKit::Label(w, "RowYou", &row, {-245, -36, 0}, {84, 26, 0}, "YOU", 20, kWhite);
  you.image = eng::Image{eng::Sprite{"button/type", "button/type"}, {52, 168, 86, 255}};
  you.setActive(false);
  return row;
}

// The lobby's game-type choice of a named room's creator: one of two radio toggles is on.
void GameRadios(eng::World& w, eng::Object& lobby, MultiPlayer& multi) {
  eng::Object& selection = w.create("SelectionLobby", &lobby);
  selection.transform.position = {0, 450, 0};
  selection.size = {640, 70, 0};
  selection.setActive(false);
  multi.SelectionLobby = selection;
  struct Radio {
    const char* name;
    const char* other;
    const char* label;
    float x;
    void (MultiPlayer::*op)(eng::Object&);
  };
  for (const Radio& r : {Radio{"LudoRadio", "SnakeRadio", "LUDO", -250, &MultiPlayer::SetGameTypeLudo},
                         Radio{"SnakeRadio", "LudoRadio", "SNAKES", 60, &MultiPlayer::SetGameTypeSnake}}) {
    eng::Object& radio = w.create(r.name, &selection);
    radio.transform.position = {r.x, 0, 0};
    radio.size = {100, 56, 0};
    std::string other = r.other;
    auto op = r.op;
    radio.toggle = eng::Toggle{false, [other, op](eng::Object& self, bool isOn) {
                                 // A radio stays on when tapped again; switching one on turns the other off.
                                 if (!isOn) {
                                   self.toggle->isOn = true;
                                   return;
                                 }
                                 eng::Object* twin =
                                     self.parent() ? self.parent()->findChild(other) : nullptr;
                                 if (twin && twin->toggle) twin->toggle->isOn = false;
                                 if (MultiPlayer* m = MultiPlayer::multiPlayer().get()) (m->*op)(self);
                               }};
    eng::Object& label = SceneKit::Label(w, std::string(r.name) + "Label", &selection, {r.x + 120, 0, 0},
                                         {130, 56, 0}, r.label, 30, kWhite);
    label.text->align = eng::TextAlign::Left;
  }
}

// The lobby: room name, game type, the rows of the players, the start control of a named room's
// creator, the note of an automatic search, the colour choice and the way out of the room.
void Lobby(eng::World& w, eng::Object& panel, MultiPlayer& multi) {
  eng::Object& lobby = Cover(w, "Lobby", &panel, "menu/background", false);
  multi.Lobby = lobby;
  SceneKit::Label(w, "LobbyTitle", &lobby, {0, 590, 0}, {640, 60, 0}, "LOBBY", 44, kWhite);
  eng::Object& roomName =
      SceneKit::Label(w, "RoomName", &lobby, {0, 525, 0}, {640, 50, 0}, "Room name: ", 30, kWhite);
  roomName.setActive(false);
  multi.RoomName = roomName;
  eng::Object& invite = SceneKit::Label(w, "InviteText", &lobby, {0, -362, 0}, {660, 56, 0}, "", 24, kGold);
  invite.text->lines = 2;
  invite.setActive(false);
  multi.InviteText = invite;
  GameRadios(w, lobby, multi);
  eng::Object& selected =
      SceneKit::Label(w, "SelectedText", &lobby, {0, 450, 0}, {640, 56, 0}, "Game Selected: ", 32, kGold);
  selected.setActive(false);
  multi.SelectedText = selected;

  eng::Object& canvas = w.create("LobbyCanvas", &lobby);
  canvas.transform.position = {0, 40, 0};
  canvas.size = {640, 760, 0};
  multi.LobbyCanvas = canvas;
  eng::Object& admin = w.create("AdminArea", &canvas);
  admin.transform.position = {0, -280, 0};
  admin.size = {640, 200, 0};
  SceneKit::Label(w, "AdminHint", &admin, {0, 50, 0}, {640, 50, 0}, "Start once each player has a colour", 26,
                  kWhite);
  SceneKit::ButtonObj(w, "StartMatchButton", &admin, {0, -30, 0}, {300, 96, 0}, "button/start", "START MATCH",
                      BindMulti(&MultiPlayer::LetsStart));
  // An empty seat of a named room can be given to the computer before the start, and taken back.
  SceneKit::ButtonObj(w, "AddComputerButton", &admin, {-235, -30, 0}, {150, 80, 0}, "button/menu", "+ CPU",
                      BindMulti(&MultiPlayer::AddComputer));
  SceneKit::ButtonObj(w, "RemoveComputerButton", &admin, {235, -30, 0}, {150, 80, 0}, "button/menu", "- CPU",
                      BindMulti(&MultiPlayer::RemoveComputer));
  SceneKit::Label(w, "PlayersTitle", &canvas, {0, 300, 0}, {640, 50, 0}, "PLAYERS", 30, kWhite);
  SceneKit::Label(w, "SearchNote", &canvas, {0, -260, 0}, {640, 90, 0},
                  "The match starts as soon as the room is full", 26, kWhite);
  // What a named room's players wait for, and why the start is refused while two colours are equal.
  eng::Object& hint = SceneKit::Label(w, "LobbyHint", &canvas, {0, -170, 0}, {640, 70, 0}, "", 24, kGold);
  hint.text->lines = 2;
  hint.setActive(false);
  multi.LobbyHint = hint;
  multi.PlayerDetails = LobbyRow(w);

  eng::Object& leave = SceneKit::ButtonObj(w, "Leave", &lobby, {0, -430, 0}, {300, 84, 0}, "button/red",
                                           "LEAVE", BindMulti(&MultiPlayer::LeaveRoom));
  leave.setActive(false);
  multi.Leave = leave;

  eng::Object& choice = Cover(w, "ColorChoicePanel", &lobby, "panel/dim", false);
  eng::Object& card = SceneKit::Panel(w, "ColorChoiceCard", &choice, {0, 60, 0}, {660, 300, 0}, "panel/card");
  // The controller shows and hides the parent of ColorPanel, the whole choice.
  multi.ColorPanel = card;
  CardTitle(w, "ColorChoiceTitle", card, 80, "PICK YOUR COLOUR");
  for (size_t i = 0; i < 4; ++i) {
    const std::string& color = MatchColors::All()[i];
    SceneKit::ButtonObj(w, color, &card, {-240 + 160.0f * static_cast<float>(i), -45, 0}, {130, 110, 0},
                        "swatch/" + color, "", BindMulti(&MultiPlayer::ChangeMyColor));
  }
}

// A waiting card over the whole frame: a ring turning on game time, a line of text, three detail
// lines (under name + "Detail", hidden until there is something to say) and one control, which runs action
// (none: closes the card through the menu's Deactivate).
eng::Object& WaitingPanel(eng::World& w, eng::Object& panel, const std::string& name, const std::string& text,
                          const std::string& caption, std::function<void(eng::Object&)> action) {
  eng::Object& cover = Cover(w, name, &panel, "panel/dim", false);
  eng::Object& card = SceneKit::Panel(w, name + "Card", &cover, {0, 0, 0}, {600, 520, 0}, "panel/card");
  SceneKit::Panel(w, name + "Spinner", &card, {0, 150, 0}, {110, 110, 0}, "online/spinner")
      .addComponent<WaitingSpinner>();
  SceneKit::Label(w, name + "Text", &card, {0, 45, 0}, {540, 60, 0}, text, 32, kInk);
  eng::Object& detail = w.create(name + "Detail", &card);
  detail.transform.position = {0, -55, 0};
  detail.size = {560, 130, 0};
  for (int line = 0; line < 3; ++line) {
    eng::Object& text = SceneKit::Label(w, name + "Detail" + std::to_string(line), &detail,
                                        {0, 42.0f - 42.0f * static_cast<float>(line), 0}, {560, 40, 0}, "",
                                        23, line == 1 ? eng::Color{190, 40, 40, 255} : kInk);
    text.text->lines = line == 1 ? 2 : 1;
  }
  detail.setActive(false);
  SceneKit::ButtonObj(w, name + "Button", &card, {0, -185, 0}, {300, 84, 0}, "button/red", caption,
                      action ? std::move(action) : BindOn(&MenuScreenHandle::Deactivate, cover));
  return cover;
}

// Online play: the top bar, the rooms screen, the room popups, the name-and-avatar panel, the lobby,
// the waiting indicator "Loading" and the connecting panel, in drawing order.
void OnlinePanel(eng::World& w, MenuScreenHandle& menu, MultiPlayer& multi) {
  eng::Object& panel = Cover(w, "MultiPlayerPanel", nullptr, "menu/background", false);
  menu.MultiPlayerPanel = panel;
  RoomsScreen(w, panel, menu);
  OnlineTopBar(w, panel, menu);
  multi.RoomCreatePanel =
      RoomNamePanel(w, panel, "RoomCreatePanel", "CREATE A ROOM", "CREATE", &MultiPlayer::RoomCreate);
  SizeRadios(w, *w.find("RoomCreatePanelCard"));
  multi.RoomJoinPanel =
      RoomNamePanel(w, panel, "RoomJoinPanel", "JOIN A ROOM", "JOIN", &MultiPlayer::RoomJoin);
  AvatarSelection(w, panel);
  Lobby(w, panel, multi);
  multi.Loader = WaitingPanel(w, panel, "Loading", "Finding a room...", "CANCEL", {});
  multi.Connection = WaitingPanel(w, panel, "ConnectionPanel", "Connecting...", "BACK",
                                  Bind(&MenuScreenHandle::GotoMainMenu));
  multi.ConnectionDetail = *w.find("ConnectionPanelDetail");
  multi.UIMusk = {"UIMusk", "online/noAvatar"};
  multi.ComputerPicture = {"Computer", "online/computer"};
}

void AlertPopup(eng::World& w, MenuScreenHandle& menu) {
  eng::Object& area = w.create("AlertArea");
  // Below both start buttons, so that a message never hides the control that raised it.
  area.transform.position = {0, -592, 0};
  area.size = {640, 80, 0};
  area.layout = eng::LayoutArea{};
  menu.AlertArea = area;
  eng::Object& alert = w.createTemplate("Alert");
  alert.size = {620, 74, 0};
  alert.image = eng::Image{eng::Sprite{"alert/box", "alert/box"}, {40, 40, 48, 235}};
  eng::Object& text = w.create("AlertText", &alert);
  // Clear of the warning sign at the box's left end; a long message shrinks to fit.
  text.transform.position = {22, 0, 0};
  text.size = {alert.size.x - 64, alert.size.y, 0};
  text.text = eng::Text{"", 26, kWhite};
  menu.Alert = alert;
}

void Pictures(MenuScreenHandle& menu) {
  menu.playerNormal = {"count", "button/count"};
  menu.playerSelcted = {"countSelected", "button/countSelected"};
  for (size_t i = 0; i < 4; ++i) {
    const std::string& color = MatchColors::All()[i];
    menu.colorsNomal[i] = {color, "swatch/" + color};
    menu.colorsSelected[i] = {color + "Selected", "swatchSelected/" + color};
  }
  for (int n = 1; n <= kAvatarCount; ++n) {
    std::string number = std::to_string(n);
    menu.Avatars.push_back({number, "avatar/" + number});
    menu.AvatarsSelected.push_back({number, "avatarSelected/" + number});
  }
}

}  // namespace

// The menu: the seats with the start of the seat setup and the entry to online play on the main
// screen; the game type and the count-and-colour start on the game screen; the top bar with the
// screen switch and the restart; the online panel (rooms, name and avatar, lobby); the alert popup;
// the multiplayer controller on the object tagged "Multi".
void MenuScene::Build(eng::World& w) {
  SceneKit::Panel(w, "Background", nullptr, {0, 0, 0}, {kScreenWidth, 1280, 0}, "menu/background");
  // The sound component comes before the controller, which sets the music when it loads.
  SceneKit::Audio(w);
  eng::Object& multi = w.create("MultiPlayer");
  multi.setTag("Multi");
  multi.addComponent<MultiPlayer>();
  eng::Object& controller = w.create("MenuScreen");
  MenuScreenHandle& menu = controller.addComponent<MenuScreenHandle>();
  Pictures(menu);
  TopBar(w);
  SeatsScreen(w, menu);
  // Online play covers the seats; the game screen comes after it, so that it can slide in over it.
  OnlinePanel(w, menu, *multi.getComponent<MultiPlayer>());
  GameScreen(w, menu);
  AlertPopup(w, menu);
}
