/*
 * Runs the menu: seats, colours, avatars, game choice, computer strength and the way into a local
 * or online match. Awake rebuilds the match state from defaults and saved files, then Start brings
 * the controls in line with it. Button handlers edit the shared colour, computer and name lists,
 * and LoadBoard hands these to the board by requesting its scene. Several handlers keep their
 * state in the scene itself, as a label's text, an object's tag or a visible marker. Online play
 * empties the lists first and fills in the multiplayer controller instead.
 */
#include "menu/MenuScreenHandle.h"

#include <algorithm>

#include "ai/MachineAI.h"
#include "audio/AllAudioSourceAndplay.h"
#include "ludo/DiceAndTurn.h"
#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "platform/DataFolder.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"

eng::CompRef<MenuScreenHandle>& MenuScreenHandle::menuScreen() {
  return MatchContext::Current().menuScreen;
}
// A second reference, distinct from menuScreen() by its capital letter; Awake points both at the
// same controller.
eng::CompRef<MenuScreenHandle>& MenuScreenHandle::MenuScreen() {
  return MatchContext::Current().MenuScreen;
}

namespace {
// These three words are both the text on a seat's label and the state that SelectPlayerType
// compares, so changing one changes the logic and the saved seat details.
const std::string kPlayer = "PLAYER";
const std::string kComputer = "COMPUTER";
const std::string kNone = "NONE";
const std::string kDefault = "DEFAULT";
const std::string kHard = "HARD";
constexpr float kFadeRate = 2;
constexpr double kAlertSeconds = 2;

bool Holds(const std::vector<std::string>& list, const std::string& color) {
  return std::find(list.begin(), list.end(), color) != list.end();
}

void Remove(std::vector<std::string>& list, const std::string& color) {
  list.erase(std::remove(list.begin(), list.end(), color), list.end());
}

// Seat and colour choices go to both games' lists alike, so the player can still change the game
// afterwards without choosing again.
void RemoveFromBothLists(const std::string& color) {
  Remove(DiceAndTurn::colors(), color);
  Remove(DiceAndTurnSnake::colors(), color);
}

void PlayEffect(const std::string& name) {
  if (AllAudioSourceAndplay::instance()) AllAudioSourceAndplay::instance()->playSfx(name);
}

void SetChangeFlag(const eng::ObjRef& screen, bool value) {
  if (eng::Object* s = screen.get(); s && s->animator) s->animator->setBool("Change", value);
}
}  // namespace

void MenuScreenHandle::Awake() {
  // Maps each seat type to the one before it in the cycle PLAYER, COMPUTER, NONE. ApplySavedSeat
  // sets that earlier label and then takes one step forward.
  OppositeNames = {{kPlayer, kNone}, {kComputer, kPlayer}, {kNone, kComputer}};
  const std::string& folder = world().dataFolder();
  // A world without a data folder keeps no files.
  FilePathUser = folder.empty() ? "" : folder + "/UserDetails.txt";
  SavePlayerDetailsPath = folder.empty() ? "" : folder + "/LocalPlayerDet.txt";
  StrengthPath = folder.empty() ? "" : folder + "/ComputerStrength.txt";
  std::optional<std::string> strength =
      StrengthPath.empty() ? std::nullopt : eng::DataFolder::readFirstLine(StrengthPath);
  // Only a first line of exactly HARD selects the hard strength; a missing, unreadable or
  // different one gives DEFAULT.
  ComputerStrength = strength && *strength == kHard ? kHard : kDefault;
  ShowStrength();
  menuScreen() = this;
  DiceAndTurn::colors().clear();
  // The numbers index colorsNomal and colorsSelected, so both sprite lists must keep the order
  // red, blue, yellow, green.
  getVal = {{"Red", 0}, {"Blue", 1}, {"Yellow", 2}, {"Green", 3}};
  MenuScreen() = this;
  MaxSelect = 1;
  MultiPlayer::IsMultiplayer() = false;
  // Has to come before the seats are filled in, since it empties the lists and maps that the loop
  // below and the saved details write to.
  ResetMatch();
  // Every seat starts as taking part. Saved details are applied afterwards, because a seat saved
  // as NONE is then removed from lists that already hold it.
  for (const std::string& color : cols) {
    AddColor(color);
    AddNames(color);
  }
  if (eng::DataFolder::exists(SavePlayerDetailsPath))
    GetNames();
  else
    setDeafultImage();
  if (AllAudioSourceAndplay::instance()) AllAudioSourceAndplay::instance()->MusicControl("Music", 1, false);
}

void MenuScreenHandle::Start() {
  eng::World& w = world();
  // Any game type other than Ludo counts as Snake. The result is also the name of the control to
  // highlight.
  const std::string& game =
      SceneManagementGame::GameType() == MatchColors::Ludo ? MatchColors::Ludo : MatchColors::Snake;
  if (eng::Object* control = w.find(game)) SetGameType(*control);
  SyncColorControls();
  // A room joined before this menu loaded (the match just played) is left now.
  eng::OnlineServices* services = w.services();
  // Done before the online steps below, so that GoMultiplayer does not start to connect while the
  // old room is still held.
  if (services && services->rooms().room()) {
    services->rooms().leaveLobby();
    services->rooms().leaveRoom();
  }
  // An opened invite goes straight into online play; the room is joined once the name is confirmed.
  if (!MatchContext::Current().multiPlayer.joinByInvite.empty()) GoMultiplayer();
  // A board whose opponent left after the result sends the player back to the rooms screen.
  if (std::string& told = MatchContext::Current().multiPlayer.backToRooms; !told.empty()) {
    // Copied first, because told refers to the stored text itself and clearing it would empty the
    // alert. Clearing makes the message appear once.
    const std::string message = told;
    told.clear();
    GoMultiplayer();
    ShowAlert(message);
  }
}

void MenuScreenHandle::ResetMatch() {
  DiceAndTurn::colors().clear();
  DiceAndTurnSnake::colors().clear();
  MachineAI::UnderMachine().clear();
  MachineAI::HardMachine().clear();
  MachineAI::MachineTurn() = false;
  SetComputerFlags(false);
  SceneManagementGame::PlayerImage().clear();
  SceneManagementGame::PlayerNames().clear();
  // Each colour gets an entry even without a name or picture. SaveNames writes records only for
  // colours present in PlayerNames, so these entries keep all the seats in the file.
  for (const std::string& color : MatchColors::All()) {
    SceneManagementGame::PlayerImage()[color] = std::nullopt;
    SceneManagementGame::PlayerNames()[color] = "";
  }
}

// Keeps each list free of duplicates, since list sizes are compared with the seat count and the
// number of computers. New colours go to the end, and the list order is the turn order: taking Red
// out of Red, Blue, Green and adding it again gives Blue, Green, Red.
void MenuScreenHandle::AddColor(const std::string& color) {
  if (!Holds(DiceAndTurn::colors(), color)) DiceAndTurn::colors().push_back(color);
  if (!Holds(DiceAndTurnSnake::colors(), color)) DiceAndTurnSnake::colors().push_back(color);
}

// The name field is the seat's third child. If the seat or field is missing, the name already
// stored stays.
void MenuScreenHandle::AddNames(const std::string& color) {
  eng::Object* seat = Seat(color);
  eng::Object* field = seat ? seat->child(2) : nullptr;
  if (field && field->input) SceneManagementGame::PlayerNames()[color] = field->input->text;
}

// Treats each default avatar as if it had been clicked, which sets both its marker and the seat's
// picture.
void MenuScreenHandle::setDeafultImage() {
  for (const eng::ObjRef& avatar : defaultAvatars)
    if (eng::Object* a = avatar.get()) AddPlayerImage(*a);
}

void MenuScreenHandle::SetComputerFlags(bool involved) {
  DiceAndTurn::MachineInvolved() = involved;
  DiceAndTurnSnake::MachineInvolved() = involved;
}

// Moves a seat one step through PLAYER, COMPUTER, NONE and back to PLAYER. The seat is found two
// levels above the label and its name is the colour. NONE takes the colour out of both games, so
// the step back to PLAYER must add it again. A label with other text is left alone.
void MenuScreenHandle::SelectPlayerType(eng::Object& type) {
  eng::Object* seat = type.parent() ? type.parent()->parent() : nullptr;
  if (!seat || !type.text) return;
  const std::string color = seat->name();
  std::string& label = type.text->text;
  if (label == kPlayer) {
    label = kComputer;
    if (!Holds(MachineAI::UnderMachine(), color)) {
      AddColor(color);
      MachineAI::UnderMachine().push_back(color);
      SetComputerFlags(true);
    }
  } else if (label == kComputer) {
    // The computer flags stay set here even if this was the last computer seat; StartPlayingNow
    // clears them when no computer is left.
    label = kNone;
    RemoveFromBothLists(color);
    Remove(MachineAI::UnderMachine(), color);
  } else if (label == kNone) {
    label = kPlayer;
    AddColor(color);
    Remove(MachineAI::UnderMachine(), color);
  }
}

void MenuScreenHandle::AddPlayerImage(eng::Object& player) {
  eng::Object* container = player.parent();
  if (!container) return;
  // Markers of all avatars in the container go off before the chosen one goes on, so one at most
  // shows per seat. GetDetailsString later finds the chosen avatar by that marker.
  for (eng::Object* avatar : container->children())
    if (eng::Object* marker = avatar->child(0)) marker->setActive(false);
  if (eng::Object* marker = player.child(0)) marker->setActive(true);
  eng::Object* strip = container->parent();
  eng::Object* seat = strip ? strip->parent() : nullptr;
  if (seat && player.image) SceneManagementGame::PlayerImage()[seat->name()] = player.image->sprite;
}

void MenuScreenHandle::SetGameType(eng::Object& type) {
  SceneManagementGame::GameType() = type.name();
  eng::Object* previous = _GlobalGameType.get();
  // Choosing the same game again skips the switch-off, and the highlight is simply set once more
  // below.
  if (previous && previous->name() != type.name())
    if (eng::Object* highlight = previous->child(1)) highlight->setActive(false);
  _GlobalGameType = type;
  if (eng::Object* highlight = type.child(1)) highlight->setActive(true);
}

// Starts a local match from the seat panels. It needs two colours or more and at least one that a
// person plays: with two colours and two computer seats the sizes are equal and the start is
// refused. Both refusals leave the match state unchanged.
void MenuScreenHandle::StartPlayingNow() {
  if (DiceAndTurn::colors().size() < 2) {
    ShowAlert("Please select atleast two rivals");
    return;
  }
  if (MachineAI::UnderMachine().size() == DiceAndTurn::colors().size()) {
    ShowAlert("Select a player also");
    return;
  }
  if (MachineAI::UnderMachine().empty()) SetComputerFlags(false);
  // Read again here because the names may have been typed after Awake; SaveNames then stores the
  // current text.
  for (const std::string& color : cols) AddNames(color);
  SaveNames();
  PlayEffect(SceneManagementGame::GameType() == MatchColors::Ludo ? "end" : "Loose");
  LoadBoard();
}

// Computer seats must be final before this call, because HardMachine is a copy of UnderMachine
// taken now. Either all computer seats are listed as hard or none is.
void MenuScreenHandle::LoadBoard() {
  bool ludo = SceneManagementGame::GameType() == MatchColors::Ludo;
  // Every computer seat plays at the chosen strength.
  MachineAI::HardMachine() =
      ComputerStrength == kHard ? MachineAI::UnderMachine() : std::vector<std::string>{};
  world().transition().request(ludo ? MatchColors::LudoScene : MatchColors::SnakeScene, kFadeRate);
}

// The control's name is the seat count, so an object named "3" sets MaxSelect to 3. A name that is
// not a number changes nothing.
void MenuScreenHandle::SetSelection(eng::Object& obj) {
  std::optional<int> count = SavedDetails::ParseNumber(obj.name());
  if (!count) {
    world().log().write("SetSelection: \"" + obj.name() + "\" is not a seat count");
    return;
  }
  MaxSelect = *count;
  if (MultiPlayer::multiPlayer()) MultiPlayer::multiPlayer()->PlayerCount = *count;
  // The old control gets its normal sprite before the new one is marked; clicking the same control
  // twice therefore still leaves it marked.
  if (eng::Object* previous = global_holder.get(); previous && previous->image)
    previous->image->sprite = playerNormal;
  global_holder = obj;
  if (obj.image) obj.image->sprite = playerSelcted;
}

// Toggles a colour, with the control's tag as its state. Deselecting is handled before the limit
// is checked, so it still works when all seats are taken. With MaxSelect 2 and two colours listed,
// a third colour is ignored until one is released.
void MenuScreenHandle::SelectColor(eng::Object& name) {
  if (MaxSelect == 0) return;
  const std::string& color = name.name();
  auto index = getVal.find(color);
  if (index == getVal.end()) return;
  size_t i = static_cast<size_t>(index->second);
  if (name.compareTag("Selected")) {
    name.setTag("Untagged");
    RemoveFromBothLists(color);
    if (name.image) name.image->sprite = colorsNomal[i];
    return;
  }
  if (DiceAndTurn::colors().size() >= static_cast<size_t>(MaxSelect)) return;
  AddColor(color);
  name.setTag("Selected");
  if (name.image) name.image->sprite = colorsSelected[i];
}

// Starts a local match from the seat count and chosen colours, and gives the seats left over to
// the computer. With MaxSelect 4 and two colours chosen, the loop runs for k = 2 and 1 and adds
// two free colours as computer players.
void MenuScreenHandle::StartPlaying() {
  MultiPlayer::IsMultiplayer() = false;
  if (MaxSelect == 0 || DiceAndTurn::colors().empty() || MaxSelect < 2) {
    ShowAlert("Please select players and colors!");
    return;
  }
  if (MultiPlayer::multiPlayer()) MultiPlayer::multiPlayer()->PlayerCount = MaxSelect;
  int listed = static_cast<int>(DiceAndTurn::colors().size());
  MachineAI::UnderMachine().clear();
  if (MaxSelect == listed) {
    MachineAI::MachineTurn() = false;
    SetComputerFlags(false);
  } else {
    SetComputerFlags(true);
    bool ludo = SceneManagementGame::GameType() == MatchColors::Ludo;
    std::vector<std::string>& list = ludo ? DiceAndTurn::colors() : DiceAndTurnSnake::colors();
    for (int k = MaxSelect - listed; k > 0; --k) {
      // The search looks at the list as it grows, so each pass finds a colour not yet taken. When
      // none is free, the match starts with fewer seats.
      auto free = std::find_if(colorsAvailble.begin(), colorsAvailble.end(),
                               [&list](const std::string& c) { return !Holds(list, c); });
      if (free == colorsAvailble.end()) continue;
      list.push_back(*free);
      MachineAI::UnderMachine().push_back(*free);
    }
  }
  LoadBoard();
}

// Toggles between the menu and the game screen. The button's text names where the next press
// leads, not the screen on show.
void MenuScreenHandle::changeScreens(eng::Object& dynamic) {
  changeScreen = !changeScreen;
  if (dynamic.text) dynamic.text->text = changeScreen ? "MENU" : "CHANGE GAME";
  SetChangeFlag(Menu, changeScreen);
  SetChangeFlag(GameSelect, changeScreen);
  // changeScreensInMulti may have hidden the local start, so it is brought back here.
  if (eng::Object* quick = QuickMatch.get()) quick->setActive(true);
}

void MenuScreenHandle::changeScreensInMulti(eng::Object& dynamic) {
  changeRoomScreen = !changeRoomScreen;
  if (dynamic.text) dynamic.text->text = changeRoomScreen ? "MENU" : "CHANGE GAME";
  SetChangeFlag(Rooms, changeRoomScreen);
  SetChangeFlag(GameSelect, changeRoomScreen);
  // Opened from online play the game screen chooses the game only: its local start stays away, and
  // the switch is the one way back, to the rooms screen.
  if (eng::Object* quick = QuickMatch.get(); quick && changeRoomScreen) quick->setActive(false);
  if (eng::Object* back = OnlineBack.get()) back->setActive(!changeRoomScreen);
}

// Shows one alert at a time. A message that comes while another is up, within its 2 seconds, is
// logged and dropped rather than queued.
void MenuScreenHandle::ShowAlert(const std::string& msg) {
  eng::World& w = world();
  if (_GLobalAlert) {
    w.log().write("ShowAlert: an alert is shown, dropped \"" + msg + "\"");
    return;
  }
  eng::Object* templ = Alert.get();
  if (!templ) {
    w.log().write("ShowAlert: no alert template, dropped \"" + msg + "\"");
    return;
  }
  eng::Object& alert = w.instantiate(*templ, AlertArea.get());
  alert.transform.position = {0, 0, 0};
  alert.transform.scale = {1, 1, 1};
  alert.setActive(true);
  if (eng::Object* text = alert.child(0); text && text->text) text->text->text = msg;
  _GLobalAlert = alert;
  invoke(kAlertSeconds, [this] { DestryALert(); });
}

void MenuScreenHandle::DestryALert() {
  world().destroy(_GLobalAlert.get());
  // ShowAlert refuses new messages while this reference is set, so it is emptied together with the
  // alert.
  _GLobalAlert = {};
}

void MenuScreenHandle::RestartGame() {
  eng::World& w = world();
  w.destroy(w.findWithTag("Multi"));
  w.transition().request(MatchColors::MenuScene, kFadeRate);
}

// The new strength applies at once, even when it cannot be written to the file; then it just does
// not survive to the next menu load.
void MenuScreenHandle::ChangeStrength() {
  ComputerStrength = ComputerStrength == kHard ? kDefault : kHard;
  ShowStrength();
  if (StrengthPath.empty() || !eng::DataFolder::writeLine(StrengthPath, ComputerStrength))
    world().log().write("ChangeStrength: the strength could not be kept");
}

void MenuScreenHandle::ShowStrength() {
  if (eng::Object* label = StrengthLabel.get(); label && label->text)
    label->text->text = "COMPUTER: " + ComputerStrength + (ComputerStrength == kHard ? " (LUDO ONLY)" : "");
}

void MenuScreenHandle::GoMultiplayer() {
  MachineAI::UnderMachine().clear();
  MachineAI::MachineTurn() = false;
  DiceAndTurn::MachineInvolved() = false;
  // StartMultiplayer takes an empty colour list to mean that the connection has not yet given a
  // colour, so leftovers from the local menu must go before connecting.
  DiceAndTurn::colors().clear();
  DiceAndTurnSnake::colors().clear();
  SceneManagementGame::PlayerNames().clear();
  SceneManagementGame::PlayerImage().clear();
  MultiPlayer* multi = MultiPlayer::multiPlayer().get();
  // The controller learns the game before ConnectMultiplayer is called below.
  if (multi) multi->SetGameType(SceneManagementGame::GameType());
  if (eng::Object* panel = MultiPlayerPanel.get()) panel->setActive(true);
  if (multi)
    multi->ConnectMultiplayer();
  else
    world().log().write("GoMultiplayer: no multiplayer controller");
}

// The sprite's name is the avatar's number, counted from 1: a sprite named "3" gets
// AvatarsSelected[2], and AvatarIndex becomes 3. Names that are not numbers or lie outside the
// list are logged and change nothing.
void MenuScreenHandle::SetAvatar(eng::Object& img) {
  if (!img.image) return;
  std::optional<int> n = SavedDetails::ParseNumber(img.image->sprite.name);
  if (!n || *n < 1 || static_cast<size_t>(*n) > AvatarsSelected.size()) {
    world().log().write("SetAvatar: \"" + img.image->sprite.name + "\" is not an avatar number");
    return;
  }
  // Gives the previously chosen avatar its plain sprite back. The index check covers the first
  // choice, when there is no valid earlier number.
  if (eng::Object* previous = _GlobalHolder.get();
      previous && previous->image && _GlobalIndex >= 1 && static_cast<size_t>(_GlobalIndex) <= Avatars.size())
    previous->image->sprite = Avatars[static_cast<size_t>(_GlobalIndex - 1)];
  _GlobalHolder = img;
  _GlobalIndex = *n;
  img.image->sprite = AvatarsSelected[static_cast<size_t>(*n - 1)];
  if (MultiPlayer* multi = MultiPlayer::multiPlayer().get()) multi->AvatarIndex = *n;
}

void MenuScreenHandle::StartMultiplayer(const std::string& txt) {
  eng::World& w = world();
  MultiPlayer* multi = MultiPlayer::multiPlayer().get();
  if (!_GlobalHolder || txt.empty()) {
    ShowAlert("Please enter username and select avatar");
    return;
  }
  // The first colour comes with the connection; before it nothing is kept or sent.
  if (!multi || DiceAndTurn::colors().empty()) {
    w.log().write("StartMultiplayer: not connected yet, nothing confirmed");
    return;
  }
  // Name and colour are stored in the controller before SetColor and SetAvatar are called; the
  // avatar number was stored earlier by SetAvatar of this menu.
  multi->PlayerName = txt;
  multi->SelectedColor = DiceAndTurn::colors().front();
  multi->SetColor();
  multi->SetAvatar();
  // One line holds the name, the separator and the avatar number, which GetFileDetails later
  // parses.
  WriteUserData(multi->PlayerName + SavedDetails::FieldSeparator + std::to_string(multi->AvatarIndex));
  if (eng::Object* panel = w.find("AvatarSelectionPanel")) panel->setActive(false);
}

void MenuScreenHandle::GotoMainMenu() {
  // The game screen opened from online play goes with it, so the menu comes back whole.
  if (eng::Object* label = RoomsSwitchLabel.get(); label && changeRoomScreen) changeScreensInMulti(*label);
  if (eng::Object* panel = MultiPlayerPanel.get()) panel->setActive(false);
}

void MenuScreenHandle::Deactivate(eng::Object& obj) {
  obj.setActive(false);
  // Closing the panel named "Loading" also sets delete_ on the multiplayer controller; other
  // panels are only hidden.
  if (obj.name() != "Loading") return;
  if (MultiPlayer* multi = MultiPlayer::multiPlayer().get()) multi->delete_ = true;
}

// Writes the seats as one line of records. No colour is passed into a record, so a seat is known
// by its place: the order of MatchColors::All() here and of cols in GetNames must agree.
void MenuScreenHandle::SaveNames() {
  allNames.clear();
  for (const std::string& color : MatchColors::All())
    if (SceneManagementGame::PlayerNames().count(color))
      allNames += GetDetailsString(color) + SavedDetails::RecordEnd;
  if (SavePlayerDetailsPath.empty() || !eng::DataFolder::writeLine(SavePlayerDetailsPath, allNames))
    world().log().write("SaveNames: the seat details could not be written");
}

std::string MenuScreenHandle::GetDetailsString(const std::string& color) {
  auto name = SceneManagementGame::PlayerNames().find(color);
  int position = 0;
  if (eng::Object* container = AvatarContainer(color))
    for (eng::Object* avatar : container->children()) {
      // Counts the avatars before the marked one, so the third avatar gives 2. With no marker
      // shown the count ends at the number of avatars, one past the last index.
      if (eng::Object* marker = avatar->child(0); marker && marker->activeSelf()) break;
      ++position;
    }
  eng::Object* label = TypeLabel(color);
  return SavedDetails::SeatRecordText(name != SceneManagementGame::PlayerNames().end() ? name->second : "",
                                      position, label && label->text ? label->text->text : "");
}

void MenuScreenHandle::GetNames() {
  if (!eng::DataFolder::exists(SavePlayerDetailsPath)) return;
  std::optional<std::string> line = eng::DataFolder::readFirstLine(SavePlayerDetailsPath);
  if (!line || line->empty()) {
    world().log().write(std::string("Seat details file: ") +
                        (line ? "the first line is empty" : "unreadable") + ", no seat restored");
    return;
  }
  std::vector<std::string> problems;
  // Yields one record per colour in cols. Parts that are not set are skipped or replaced by a
  // default in ApplySavedSeat, so one bad field need not cost the whole seat.
  std::array<SavedDetails::SeatRecord, 4> seats = SavedDetails::ParseSeats(*line, cols, problems);
  for (const std::string& problem : problems) world().log().write("Seat details file: " + problem);
  for (size_t i = 0; i < cols.size(); ++i) ApplySavedSeat(cols[i], seats[i]);
}

// Name, avatar and type are restored independently. An unset avatar falls back to the seat's
// default, while NoAvatar leaves the seat without a newly chosen one.
void MenuScreenHandle::ApplySavedSeat(const std::string& color, const SavedDetails::SeatRecord& seat) {
  if (seat.name) SetPlayerNamesPrev(color, *seat.name);
  eng::Object* container = AvatarContainer(color);
  eng::Object* avatar = nullptr;
  if (!seat.avatar)
    avatar = DefaultAvatar(color);
  else if (*seat.avatar != SavedDetails::NoAvatar && container)
    avatar = container->child(static_cast<size_t>(*seat.avatar));
  if (avatar) AddPlayerImage(*avatar);
  eng::Object* label = TypeLabel(color);
  if (seat.type && label && label->text) {
    // Stepping from the earlier label lets SelectPlayerType update the lists as a click would. A
    // saved COMPUTER sets the label to PLAYER, and the step turns it into COMPUTER and lists the
    // colour under the computer.
    label->text->text = OppositeNames[*seat.type];
    SelectPlayerType(*label);
  }
}

// Fills the input field only and does not touch PlayerNames; StartPlayingNow copies the text there
// through AddNames.
void MenuScreenHandle::SetPlayerNamesPrev(const std::string& name, const std::string& Player) {
  eng::Object* seat = Seat(name);
  eng::Object* field = seat ? seat->child(2) : nullptr;
  if (!field || !field->input) return;
  // The field's own limits apply, so a name edited into the file by hand cannot overrun the field.
  field->input->text.clear();
  field->input->insert(Player);
  if (field->input->text != Player)
    world().log().write("Seat details file: the name of " + name + " was cut to \"" + field->input->text +
                        "\"");
}

void MenuScreenHandle::WriteUserData(const std::string& data) {
  if (FilePathUser.empty() || !eng::DataFolder::writeLine(FilePathUser, data))
    world().log().write("WriteUserData: the user details could not be written");
}

// Restores the online name and avatar from the saved line. Red is set before the file is looked
// at, so the controller has a colour even when nothing was saved. A readable name is kept even if
// the avatar is not, and the other way round.
void MenuScreenHandle::GetFileDetails() {
  MultiPlayer* multi = MultiPlayer::multiPlayer().get();
  eng::World& w = world();
  if (!multi) {
    w.log().write("GetFileDetails: no multiplayer controller");
    return;
  }
  multi->SelectedColor = "Red";
  multi->SetColor();
  if (!eng::DataFolder::exists(FilePathUser)) return;
  std::optional<std::string> line = eng::DataFolder::readFirstLine(FilePathUser);
  if (!line || line->empty()) return;
  std::vector<std::string> problems;
  SavedDetails::UserRecord user = SavedDetails::ParseUser(*line, static_cast<int>(Avatars.size()), problems);
  for (const std::string& problem : problems) w.log().write("User details file: " + problem);
  if (user.name) multi->PlayerName = *user.name;
  if (user.avatar) {
    multi->AvatarIndex = *user.avatar;
    multi->SetAvatar();
  }
  // A damaged line keeps the name-and-avatar panel up, so the player enters both again.
  if (!user.name || !user.avatar) return;
  if (eng::Object* panel = w.find("AvatarSelectionPanel")) panel->setActive(false);
}

// Brings tags and sprites in line with the Ludo colour list. SelectColor trusts the tag, so a
// listed colour without "Selected" would need an extra click before it could be removed. Empty
// references and names not in getVal are skipped.
void MenuScreenHandle::SyncColorControls() {
  for (const eng::ObjRef& ref : ColorControls) {
    eng::Object* control = ref.get();
    auto index = control ? getVal.find(control->name()) : getVal.end();
    if (index == getVal.end()) continue;
    size_t i = static_cast<size_t>(index->second);
    bool chosen = Holds(DiceAndTurn::colors(), control->name());
    control->setTag(chosen ? "Selected" : "Untagged");
    if (control->image) control->image->sprite = chosen ? colorsSelected[i] : colorsNomal[i];
  }
}

// Seat objects carry the colour as their name. The helpers below rely on the order of a seat's
// children: the header first, the name field third and the avatar strip fourth.
eng::Object* MenuScreenHandle::Seat(const std::string& color) const {
  return world().find(color);
}

eng::Object* MenuScreenHandle::TypeLabel(const std::string& color) const {
  eng::Object* seat = Seat(color);
  eng::Object* header = seat ? seat->child(0) : nullptr;
  return header ? header->child(1) : nullptr;
}

// Goes down the same levels that AddPlayerImage climbs from an avatar to its seat, so a change of
// this layout affects both.
eng::Object* MenuScreenHandle::AvatarContainer(const std::string& color) const {
  eng::Object* seat = Seat(color);
  eng::Object* strip = seat ? seat->child(3) : nullptr;
  return strip ? strip->child(1) : nullptr;
}

// The default avatars are not keyed by colour; the one that belongs to a seat is recognised by its
// parent container.
eng::Object* MenuScreenHandle::DefaultAvatar(const std::string& color) const {
  eng::Object* container = AvatarContainer(color);
  for (const eng::ObjRef& avatar : defaultAvatars)
    if (eng::Object* a = avatar.get(); a && a->parent() == container) return a;
  return nullptr;
}
