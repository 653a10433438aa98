#include "scenes/MenuScene.h"

#include <array>
#include <functional>
#include <string>

#include "match/MatchColors.h"
#include "menu/MenuScreenHandle.h"
#include "menu/SavedDetails.h"
#include "menu/ScreenSlide.h"
#include "online/MultiPlayer.h"
#include "platform/World.h"
#include "scenes/SceneKit.h"

namespace {

constexpr int kAvatarCount = 6;
constexpr float kScreenWidth = 720;
const eng::Color kWhite{255, 255, 255, 255};
const std::array<eng::Color, 4> kSeatColors{eng::Color{214, 52, 52, 255}, eng::Color{44, 104, 214, 255},
                                            eng::Color{236, 190, 30, 255}, eng::Color{46, 160, 70, 255}};

// A tap action that hands the tapped object to the menu controller's operation op.
std::function<void(eng::Object&)> Bind(void (MenuScreenHandle::*op)(eng::Object&)) {
  return [op](eng::Object& self) {
    if (MenuScreenHandle* menu = MenuScreenHandle::menuScreen.get()) (menu->*op)(self);
  };
}

// A tap action that calls the menu controller's operation op.
std::function<void(eng::Object&)> Bind(void (MenuScreenHandle::*op)()) {
  return [op](eng::Object&) {
    if (MenuScreenHandle* menu = MenuScreenHandle::menuScreen.get()) (menu->*op)();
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
    MenuScreenHandle* menu = MenuScreenHandle::menuScreen.get();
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
  SceneKit::ButtonObj(w, "StartButton", content, {0, -430, 0}, {420, 96, 0}, "button/start", "START",
                      Bind(&MenuScreenHandle::StartPlayingNow));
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

void QuickMatch(eng::World& w, eng::Object& content, MenuScreenHandle& menu) {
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

// Online play has its own panels; until they are built this hidden area only holds the rooms screen
// that the screen switch of online play moves.
void OnlinePlaceholder(eng::World& w, MenuScreenHandle& menu) {
  eng::Object& panel = w.create("MultiPlayerPanel");
  panel.size = {kScreenWidth, 1280, 0};
  panel.setActive(false);
  eng::Object* content = nullptr;
  menu.Rooms = Screen(w, "Rooms", &panel, false, -kScreenWidth, content);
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
  text.size = alert.size;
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

// The menu: the seats with the start of the seat setup on the main screen; the game type and the
// count-and-colour start on the game screen; the top bar with the screen switch and the restart; the
// alert popup; the multiplayer controller on the object tagged "Multi".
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
  GameScreen(w, menu);
  OnlinePlaceholder(w, menu);
  AlertPopup(w, menu);
}
