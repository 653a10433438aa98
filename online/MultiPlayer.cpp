/*
 * Runs the online side of a match through the room service: connecting, finding and joining rooms,
 * the lobby, the match start and the turn records of a board. The service's callbacks drive it.
 * Joining a room starts GetLobbyDetails, which runs LobbyPass once a second, on the menu to show
 * the players and on a board to find departures. StartMatch copies the room's players into
 * AllPlayers, which later passes compare with the room, and asks for the board scene. playerData
 * is the local copy of this player's properties; changes reach the room when it is published.
 * State shared with the boards lives in the current MatchContext.
 */
#include "online/MultiPlayer.h"

#include <algorithm>
#include <cctype>

#include "ludo/DiceAndTurn.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "match/SceneManagementGame.h"
#include "match/TurnCore.h"
#include "menu/MenuScreenHandle.h"
#include "online/ComputerSeats.h"
#include "online/EarlyRecords.h"
#include "online/LobbyNote.h"
#include "online/LobbyWatch.h"
#include "online/Rejoin.h"
#include "online/Replica.h"
#include "online/ReplicaSnake.h"
#include "online/RoomSize.h"
#include "online/SharedFinish.h"
#include "online/TakeBack.h"
#include "online/TurnClock.h"
#include "online/TurnRecord.h"
#include "platform/Object.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"

// The four static accessors return references into the current MatchContext, so assigning to one
// changes the match's shared state and not a copy.
eng::CompRef<MultiPlayer>& MultiPlayer::multiPlayer() {
  return MatchContext::Current().multiPlayer.multiPlayer;
}
bool& MultiPlayer::IsMultiplayer() {
  return MatchContext::Current().multiPlayer.IsMultiplayer;
}
std::string& MultiPlayer::MineIs() {
  return MatchContext::Current().multiPlayer.MineIs;
}
std::string& MultiPlayer::GhutiValueSent() {
  return MatchContext::Current().multiPlayer.GhutiValueSent;
}

namespace {
// Serves twice: as the interval of the ConnectAgain repetition, and as the least age of the last
// attempt at which OnDisconnected asks again at once.
constexpr double kRetrySeconds = 1;
constexpr double kLobbySeconds = 1;
constexpr float kFadeRate = 2;
// The size of a room when RoomSeats is not a valid one, and the limit above which LargerRoom
// applies the rules for matches that go on after a departure.
constexpr int kRoomPlayers = 2;
constexpr double kNoticeSeconds = 4;  // how long "Blue left the match" stays up
constexpr int kSearchRetries = 10;    // automatic search joins at random this often more before making a room
constexpr size_t kHeldRecords = 64;   // the most records of a rematch that wait for its board

bool Holds(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// A reference without an object is passed over, so callers may name panels that the current scene
// does not have.
void Show(const eng::ObjRef& ref, bool shown) {
  if (eng::Object* o = ref.get()) o->setActive(shown);
}

void ShowText(const eng::ObjRef& ref, const std::string& text) {
  eng::Object* o = ref.get();
  if (!o) return;
  o->setActive(true);
  if (o->text) o->text->text = text;
}

// There is no third case: a game type other than Ludo selects the snakes lists in the two helpers
// below.
bool IsLudo() {
  return SceneManagementGame::GameType() == MatchColors::Ludo;
}

// The turn order of the current game (the Ludo one for "Ludo", the snakes one otherwise).
std::vector<std::string>& CurrentColors() {
  return IsLudo() ? DiceAndTurn::colors() : DiceAndTurnSnake::colors();
}

// The colours of the current game that no longer take turns.
std::vector<std::string>& CurrentBlocked() {
  return IsLudo() ? DiceAndTurn::blockedColors() : DiceAndTurnSnake::blockedColors();
}

// The avatar number a player published, or 0.
int AvatarOf(const eng::RoomPlayer& p) {
  auto it = p.properties.find("Avatar");
  if (it == p.properties.end()) return 0;
  // A property published with another type than int counts as no avatar. The 0 lies outside the
  // range from 1 that the callers accept.
  const int* n = std::get_if<int>(&it->second);
  return n ? *n : 0;
}

// Players are matched by actor number, so a changed colour or a shared nickname makes no
// difference.
bool InRoom(const eng::RoomState& room, int actor) {
  return std::any_of(room.players.begin(), room.players.end(),
                     [actor](const eng::RoomPlayer& p) { return p.actor == actor; });
}

// True when the player of the match's players who held colour is no longer in room.
bool LeftTheRoom(const std::vector<eng::RoomPlayer>& players, const eng::RoomState& room,
                 const std::string& colour) {
  // The colour is looked up among the match's players and the actor in the room. A colour none of
  // them held, such as a computer seat's, gives false.
  return std::any_of(players.begin(), players.end(), [&](const eng::RoomPlayer& p) {
    return eng::PropertyText(p.properties, "col") == colour && !InRoom(room, p.actor);
  });
}
}  // namespace

void MultiPlayer::Start() {
  // Keyed by a player's position in the room's list, not by actor number; SetupAutoSearchColors
  // hands the colours out from it.
  playerColorsList = {{0, "Red"}, {1, "Blue"}, {2, "Yellow"}, {3, "Green"}};
  multiPlayer() = this;
  eng::World& w = world();
  auto multis = w.findAllWithTag("Multi");
  if (multis.size() > 1) w.destroy(multis.front());
  w.keepAcrossLoads(object());
  // One position for each row of the lobby. The length of this list also limits how many rows
  // ShowRows and ShowComputerRows make.
  SpawnLobbyPos = {eng::Vec3{19.8f, 215.6f, 0}, eng::Vec3{19.8f, 99.8f, 0}, eng::Vec3{19.8f, -18.5f, 0},
                   eng::Vec3{19.8f, -134.2f, 0}};
  // The pictures are kept here so that SetupPeople can fill a board's panels without asking the
  // menu for them.
  if (MenuScreenHandle* menu = MenuScreenHandle::MenuScreen().get()) Avatars = menu->Avatars;
  if (eng::RoomService* rooms = Rooms()) {
    rooms->setListener(this);
    rooms->setStreamSettings(streamSettings);
  }
  // Comes last, when this controller is already the service's listener and the stream settings are
  // handed over, so a rejoin's callbacks find it ready.
  Rejoin::On(object()).TryAtStart();
}

// Beside the invite and the computer seats, this keeps the player's published game equal to the
// room's. ShowRows and BuildTurnOrder leave out a player whose GameType differs from the room's
// Type, so when the creator switches the game the others must follow here.
void MultiPlayer::Update() {
  JoinByInvite();
  // The computer seats change hands in the frame their host's departure is seen.
  if (MatchHasStarted) ComputerSeats::TakeOver(world());
  if (MatchHasStarted && LargerRoom()) SharedFinish::Notice(world());
  eng::RoomService* rooms = Rooms();
  const eng::RoomState* room = rooms ? rooms->room() : nullptr;
  // A room of the automatic search needs no following: OnJoinedRoom leaves it when its game is not
  // the one chosen.
  if (!room || AutoSearch) return;
  // Looked at again only when the room or the player changed: the two texts are compared where
  // they are kept.
  const uint64_t changes = rooms->changeCount();
  // A count of 0 means the service does not count its changes; the shortcut is then not taken and
  // the texts are compared in each frame that gets this far.
  if (changes != 0 && changes == gameTypeSeenAt_ && room == gameTypeRoom_) return;
  // Static, so that the two keys are not built anew in each frame.
  static const std::string kType = "Type", kGameType = "GameType";
  const std::string* roomType = eng::FindPropertyText(room->properties, kType);
  if (!roomType || roomType->empty()) return;
  const std::string* mine = eng::FindPropertyText(rooms->localProperties(), kGameType);
  if (mine && *mine == *roomType) {
    // Noted when the two texts agree. After the publishing below nothing is noted, so the next
    // frame compares once more and confirms the result.
    gameTypeSeenAt_ = changes;
    gameTypeRoom_ = room;
    return;
  }
  // A copy, because roomType points into the room's own properties and the calls below work on the
  // room service.
  const std::string type = *roomType;
  SetCurrentGameType(type);
  playerData["GameType"] = type;
  PublishPlayer();
  ShowText(SelectedText, "Game Selected: " + type);
}

// Update calls this in each frame, so an invite waits in the context until its conditions hold.
// Each early return leaves it there for the next frame.
void MultiPlayer::JoinByInvite() {
  std::string& invited = MatchContext::Current().multiPlayer.joinByInvite;
  if (invited.empty() || !Connected || Room() || PlayerName.empty()) return;
  eng::World& w = world();
  // The name and avatar come first: from the saved details, or from the name panel.
  if (eng::Object* names = w.find("AvatarSelectionPanel"); !names || names->activeInHierarchy()) return;
  eng::Object* field = w.find("RoomJoinPanelField");
  if (!field || !field->input) return;
  // Copied and cleared before the join is asked for: the invite is used once, and a refused join
  // is not repeated frame after frame.
  const std::string room = invited;
  invited.clear();
  w.log().write("Joining the room \"" + room + "\" of an invite");
  // The invite goes through the join panel's own field, because RoomJoin reads the name from
  // there. It thus takes the same path as a typed name, and the field is emptied first so that
  // older text does not mix with it.
  SetActiveRoomJoin();
  field->input->text.clear();
  field->input->insert(room);
  RoomJoin(*field);
}

// Without an invite base the result is a command line, otherwise a link with the name
// percent-encoded. For the name "my room" that is ludo --join 'my room', or the base followed by
// ?room=my%20room.
std::string MultiPlayer::InviteTo(const std::string& name) {
  const std::string& base = MatchContext::Current().multiPlayer.inviteBase;
  if (base.empty()) {
    // Quoted for a shell when the name holds anything but letters, digits and - _ .
    bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '-' || c == '_' || c == '.';
    });
    if (plain) return "ludo --join " + name;
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes in a shell, so it closes the quoting, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'. An empty name gives '' and
    // stays an argument.
    for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "ludo --join " + quoted + "'";
  }
  static const char* kHex = "0123456789ABCDEF";
  std::string encoded;
  // The unsigned type matters: a byte of 128 or more would be negative as a signed char, outside
  // what isalnum accepts and a wrong index into kHex. The byte C3 hex gives 12 and 3, so %C3.
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  // A base that already has a query gets the room as a further parameter.
  return base + (base.find('?') == std::string::npos ? "?" : "&") + "room=" + encoded;
}

// Withdraws as listener only while it still is the listener; a later controller that has
// registered itself in Start keeps its place.
void MultiPlayer::OnDestroy() {
  eng::RoomService* rooms = Rooms();
  if (rooms && rooms->listener() == this) rooms->setListener(nullptr);
}

// Null when the game runs offline, which the callers test for before they use the service.
eng::RoomService* MultiPlayer::Rooms() const {
  eng::OnlineServices* services = world().services();
  return services ? &services->rooms() : nullptr;
}

// Null both offline and outside a room. The state belongs to the service, so it is asked for again
// where it is needed and not kept.
const eng::RoomState* MultiPlayer::Room() const {
  eng::RoomService* rooms = Rooms();
  return rooms ? rooms->room() : nullptr;
}

std::string MultiPlayer::RoomType() const {
  const eng::RoomState* room = Room();
  return room ? eng::PropertyText(room->properties, "Type") : std::string();
}

// The game type is set in every scene. The menu's control, an object named after the game type, is
// switched along only while the menu scene is up.
void MultiPlayer::SetCurrentGameType(const std::string& game) {
  SceneManagementGame::GameType() = game;
  MenuScreenHandle* menu = MenuScreenHandle::menuScreen().get();
  if (!menu || world().activeScene() != MatchColors::MenuScene) return;
  if (eng::Object* control = world().find(game)) menu->SetGameType(*control);
}

// Sends the whole of playerData, so changes made earlier without publishing go out along with the
// latest one. Offline the values simply stay in playerData.
void MultiPlayer::PublishPlayer() {
  if (eng::RoomService* rooms = Rooms()) rooms->setLocalProperties(playerData);
}

void MultiPlayer::Alert(const std::string& msg) {
  if (MenuScreenHandle* menu = MenuScreenHandle::menuScreen().get())
    menu->ShowAlert(msg);
  else
    world().log().write("Alert without a menu: " + msg);
}

// Connection.

void MultiPlayer::ConnectMultiplayer() {
  // Marks that online play was opened. OnConnectedToMaster fetches the menu's details only with
  // it, and OnDisconnected starts the repetition on the menu only with it.
  connectRequested_ = true;
  eng::RoomService* rooms = Rooms();
  if (rooms && rooms->isConnected()) {
    // The connection outlived an earlier controller: it counts as come up now.
    Connected = true;
    // Set here as well, so that a later OnConnectedToMaster does not have the menu fetch the
    // details a second time.
    GotDtails = true;
    Show(Connection, false);
    if (MenuScreenHandle* menu = MenuScreenHandle::menuScreen().get()) menu->GetFileDetails();
    return;
  }
  ConnectAgain();
  KeepReconnecting();
}

// One repetition at most is held. OnConnectedToMaster leaves it running: while Connected is true
// ConnectAgain returns at once, and after a later loss the same repetition asks again by itself.
void MultiPlayer::KeepReconnecting() {
  if (reconnect_.none())
    reconnect_ = invokeRepeating(kRetrySeconds, kRetrySeconds, [this] { ConnectAgain(); });
}

void MultiPlayer::ConnectAgain() {
  if (Connected) return;
  eng::World& w = world();
  if (w.activeScene() == MatchColors::MenuScene)
    Show(Connection, true);
  else
    ShowDisconnectedPanel();
  eng::OnlineServices* services = w.services();
  if (!services) {
    w.log().write("ConnectAgain: the game runs offline, no connection to ask for");
    return;
  }
  // Dated before connect is called, so that a refusal reported at once already finds this attempt
  // and does not set off another.
  lastAttempt_ = w.time();
  ++attempts_;
  ShowConnectionDetail();
  services->rooms().connect(services->settings());
}

// The first matching text decides, so the order of the tests counts. "efused" fits both "Refused"
// and "refused": "Connection refused" becomes "Refused: no server answers at that address". A
// cause that fits none is shown as it came.
std::string MultiPlayer::ConnectionTrouble(const std::string& cause) {
  auto says = [&cause](const char* words) { return cause.find(words) != std::string::npos; };
  if (says("TLS")) return "This game has no TLS: it reaches a server by a ws:// address, not wss://";
  if (says("efused")) return "Refused: no server answers at that address";
  if (says("did not answer") || says("timed out")) return "Timed out: the server did not answer";
  if (says("cannot find")) return "No such host";
  if (says("no server address")) return "That is no server address";
  return cause;
}

void MultiPlayer::ShowConnectionDetail() {
  eng::Object* detail = ConnectionDetail.get();
  if (!detail) return;
  eng::OnlineServices* services = world().services();
  const std::string address = services ? services->serverAddress() : std::string();
  // The lines belong to the first three children of the detail object, in this order. A missing
  // address or cause leaves its line blank, which also wipes older text. With attempts_ at 3 the
  // last line reads "Attempt 3, again every second".
  const std::string lines[3] = {address.empty() ? std::string() : "Server: " + address, trouble_,
                                "Attempt " + std::to_string(attempts_) + ", again every second"};
  for (size_t i = 0; i < 3; ++i)
    if (eng::Object* line = detail->child(i); line && line->text) line->text->text = lines[i];
  detail->setActive(true);
}

// ConnectAgain comes here at each attempt away from the menu. While the panel it made is still up
// nothing happens, so panels do not pile up; one that is gone or hidden is replaced at the next
// attempt.
void MultiPlayer::ShowDisconnectedPanel() {
  if (eng::Object* up = disconnectedShown_.get(); up && up->activeSelf()) return;
  eng::World& w = world();
  // The controller came with the menu; each board brings its own template.
  if (SceneManagementGame* scene = SceneManagementGame::SceneManagement().get();
      scene && scene->DisconnectedPanel)
    DisconnectedPanel = scene->DisconnectedPanel;
  eng::Object* templ = DisconnectedPanel.get();
  if (!templ) {
    w.log().write("ConnectAgain: this scene has no disconnected panel");
    return;
  }
  eng::Object& panel = w.instantiate(*templ);
  panel.setActive(true);
  disconnectedShown_ = panel;
  // The template must hold its button as the second child of its first child; otherwise the panel
  // stays up without a way back to the menu, and the log says so.
  eng::Object* first = panel.child(0);
  eng::Object* button = first ? first->child(1) : nullptr;
  if (!button || !button->button) {
    w.log().write("ConnectAgain: the disconnected panel has no button to return to the menu");
    return;
  }
  button->button->onClick = [](eng::Object&) {
    // The scene's manager is looked up at the click and not captured, so the handler does not
    // depend on an object that has gone meanwhile.
    if (SceneManagementGame* scene = SceneManagementGame::SceneManagement().get()) scene->GoToMenuScene();
  };
  button->button->interactable = true;
}

void MultiPlayer::OnConnectedToMaster() {
  Connected = true;
  Show(Connection, false);
  trouble_.clear();
  attempts_ = 0;
  // A controller whose online play was never opened leaves the menu's seats alone.
  if (!GotDtails && connectRequested_) {
    GotDtails = true;
    if (MenuScreenHandle* menu = MenuScreenHandle::menuScreen().get()) menu->GetFileDetails();
  }
  // Once a room of the automatic search has been accepted, a connection that comes back must not
  // begin another search.
  if (MatchMakingDone) return;
  // After a reset to 0, the counts 0 to 10 each join at random, which makes eleven tries. The last
  // raises the count to 11, and the next connection makes a visible room instead.
  if (autoCount > kSearchRetries) {
    autoCount = 0;
    CreateRoom("", true);
    return;
  }
  ++autoCount;
  if (eng::RoomService* rooms = Rooms()) rooms->joinRandomRoom();
  Show(Loader, true);
  MeAsAdmin = false;
}

void MultiPlayer::OnDisconnected(const std::string& cause) {
  // Cleared first, since ConnectAgain does nothing while Connected is true.
  Connected = false;
  // When the rejoin takes the disconnection on itself, neither the panels nor the retries below
  // are started.
  if (Rejoin* rejoin = Rejoin::Of(world()); rejoin && rejoin->Disconnected(cause)) return;
  world().log().write("Disconnected from the room service: " + cause);
  trouble_ = ConnectionTrouble(cause);
  ShowConnectionDetail();
  if (world().activeScene() != MatchColors::MenuScene) {
    // A refused attempt is itself a disconnection: asking again at once would ask every frame, so
    // within a second of the last attempt the 1 s repetition asks instead.
    KeepReconnecting();
    // With the last attempt at 10.0 s, a refusal at 10.2 s waits for the repetition, while a
    // connection lost at 50 s is asked for again at once.
    if (world().time() - lastAttempt_ >= kRetrySeconds) ConnectAgain();
    return;
  }
  // A controller that found the connection up has no repetition yet; the menu needs one now.
  if (connectRequested_) KeepReconnecting();
}

// Rooms.

void MultiPlayer::SetGameType(const std::string& game) {
  // This changes only the local copy; the room sees it with the next publishing of playerData.
  playerData["GameType"] = game;
}

void MultiPlayer::SetColor() {
  playerData["col"] = SelectedColor;
  // The colour enters both games' turn orders, whichever game is chosen, and is not added twice.
  for (std::vector<std::string>* list : {&DiceAndTurn::colors(), &DiceAndTurnSnake::colors()})
    if (!Holds(*list, SelectedColor)) list->push_back(SelectedColor);
}

void MultiPlayer::SetAvatar() {
  playerData["Avatar"] = AvatarIndex;
}

void MultiPlayer::SetActiveRoomCreate() {
  Show(RoomCreatePanel, true);
}

void MultiPlayer::SetActiveRoomJoin() {
  Show(RoomJoinPanel, true);
}

// Runs before a room is made or joined, so that the nickname and the properties are in place when
// the player enters it.
void MultiPlayer::PrepareLocalPlayer() {
  // OnJoinedRoom leaves the room at once when this is set; a new request must not inherit it from
  // an earlier one.
  delete_ = false;
  // The game type may have been changed on the menu since online play was opened.
  playerData["GameType"] = SceneManagementGame::GameType();
  // Random play meets only rooms of the size looked for.
  playerData[RoomSize::kKey] = RoomSeats;
  eng::RoomService* rooms = Rooms();
  if (!rooms) return;
  rooms->setNickname(PlayerName);
  rooms->setLocalProperties(playerData);
}

void MultiPlayer::CreateRoom(const std::string& name, bool visible) {
  eng::RoomService* rooms = Rooms();
  if (!rooms) {
    world().log().write("No room can be made: the game runs offline");
    return;
  }
  eng::RoomOptions options;
  options.maxPlayers = RoomSize::Valid(RoomSeats) ? RoomSeats : kRoomPlayers;
  // A named room is hidden from random joins from its very start.
  options.isVisible = visible;
  // The type by which those who join learn the room's game: OnJoinedRoom and Update compare it
  // with their own.
  options.customProperties["Type"] = SceneManagementGame::GameType();
  options.customProperties[RoomSize::kKey] = options.maxPlayers;
  rooms->createRoom(name, options);
}

// Shared by making and joining a named room. An empty result means that the player was told to
// enter a name and nothing else was changed, so the callers stop there.
std::string MultiPlayer::NamedRoomRequest(eng::Object& roomId) {
  std::string name = roomId.input ? roomId.input->text : std::string();
  if (name.empty()) {
    Alert("Please enter a room name");
    return name;
  }
  // Cleared before the room is entered, because OnJoinedRoom follows different paths for a found
  // room and a named one.
  AutoSearch = false;
  PrepareLocalPlayer();
  return name;
}

void MultiPlayer::RoomCreate(eng::Object& roomId) {
  std::string name = NamedRoomRequest(roomId);
  if (name.empty()) return;
  // The size the popup's radios show.
  for (int seats = RoomSize::kFewest; seats <= RoomSize::kMost; ++seats)
    if (eng::Object* radio = world().find("RoomSize" + std::to_string(seats));
        radio && radio->toggle && radio->toggle->isOn)
      RoomSeats = seats;
  CreateRoom(name, false);
  // In a named room OnJoinedRoom tells the creator from a guest by this flag: the creator gets the
  // invite text and the radios for the game, a guest just the name of the game.
  MeAsAdmin = true;
  Show(Loader, true);
}

void MultiPlayer::RoomJoin(eng::Object& roomId) {
  std::string name = NamedRoomRequest(roomId);
  if (name.empty()) return;
  if (eng::RoomService* rooms = Rooms())
    rooms->joinRoom(name);
  else
    world().log().write("RoomJoin: the game runs offline");
  MeAsAdmin = false;
  Show(Loader, true);
}

void MultiPlayer::autoSearchRoom() {
  AutoSearch = true;
  PrepareLocalPlayer();
  if (eng::RoomService* rooms = Rooms())
    rooms->joinRandomRoom();
  else
    world().log().write("autoSearchRoom: the game runs offline");
  Show(Loader, true);
  MeAsAdmin = false;
}

void MultiPlayer::autoSearchRoomFor(int seats) {
  RoomSeats = seats;
  autoSearchRoom();
}

void MultiPlayer::SetRoomSeats(int seats) {
  if (RoomSize::Valid(seats)) RoomSeats = seats;
}

void MultiPlayer::AddComputer() {
  eng::RoomService* rooms = Rooms();
  // Computer seats are changed by the creator of a named room and until the match starts;
  // afterwards the seats are part of the turn order. RemoveComputer keeps the same rule.
  if (!rooms || !rooms->room() || !MeAsAdmin || AutoSearch || MatchHasStarted) return;
  ComputerSeats::Add(*rooms);
}

void MultiPlayer::RemoveComputer() {
  eng::RoomService* rooms = Rooms();
  if (!rooms || !rooms->room() || !MeAsAdmin || AutoSearch || MatchHasStarted) return;
  ComputerSeats::RemoveLast(*rooms);
}

// No room could be joined at random, so this player makes one. It is visible and unnamed, which
// lets the searches of others find it.
void MultiPlayer::OnJoinRandomFailed(eng::RoomError, const std::string&) {
  CreateRoom("", true);
}

void MultiPlayer::OnCreatedRoom() {
  world().log().write(AutoSearch ? "Room made for the automatic search"
                                 : "Named room made, hidden from random joins");
}

void MultiPlayer::OnCreateRoomFailed(eng::RoomError error, const std::string& message) {
  world().log().write(std::string("Room creation refused (") + eng::RoomErrorName(error) + "): " + message);
  Show(Loader, false);
  Alert("Sorry! can't create room with this name");
}

void MultiPlayer::OnJoinRoomFailed(eng::RoomError error, const std::string& message) {
  world().log().write(std::string("Join refused (") + eng::RoomErrorName(error) + "): " + message);
  Show(Loader, false);
  Alert("This room isn't allowed to join");
}

// A room of the automatic search must have the game looked for, and the player's colour follows
// from his place in it. In a named room it is the player who takes on the room's game. Both paths
// then show the lobby and start its routine.
void MultiPlayer::OnJoinedRoom() {
  eng::RoomService* rooms = Rooms();
  const eng::RoomState* room = rooms ? rooms->room() : nullptr;
  if (!room) return;
  const std::string type = eng::PropertyText(room->properties, "Type");
  Show(Leave, true);
  if (AutoSearch) {
    Show(SelectionLobby, false);
    if (type != SceneManagementGame::GameType()) {
      LeaveRoom();
      // Lets OnConnectedToMaster go on with another random join instead of taking the search as
      // settled.
      MatchMakingDone = false;
      return;
    }
    MatchMakingDone = true;
    Show(RoomName, false);
  } else {
    ShowText(RoomName, "Room name: " + room->name);
    // Without taking on the room's game this player would be missing from the rows and from the
    // turn order, which hold only players of the room's type.
    playerData["GameType"] = type;
    // The creator of a named room has an invite to pass on.
    if (MeAsAdmin) ShowText(InviteText, "Invite a friend: " + InviteTo(room->name));
    PublishPlayer();
    SetCurrentGameType(type);
  }
  if (AutoSearch) SetupAutoSearchColors();
  Show(Loader, false);
  Show(RoomCreatePanel, false);
  Show(RoomJoinPanel, false);
  IsMultiplayer() = true;
  // There are four colours and four row positions, so with more players neither the lobby nor its
  // routine is started.
  if (room->players.size() > 4) return;
  // The lobby passes fill the order again from the room's players. A colour that SetColor put in
  // before must not remain in it.
  CurrentColors().clear();
  Show(Lobby, true);
  if (AutoSearch) {
    Show(SelectionLobby, false);
    // The label may still name the game of a room joined by name before.
    ShowText(SelectedText, "Game Selected: " + type);
  } else if (MeAsAdmin) {
    Show(SelectionLobby, true);
    Show(SelectedText, false);
    eng::Object* selection = SelectionLobby.get();
    for (const char* name : {"LudoRadio", "SnakeRadio"}) {
      eng::Object* radio = selection ? selection->findChild(name) : nullptr;
      // Switches on the radio whose game is current. For snakes IsLudo is false: LudoRadio
      // compares true with false and goes off, SnakeRadio compares false with false and goes on.
      if (radio && radio->toggle) radio->toggle->isOn = (name == std::string("LudoRadio")) == IsLudo();
    }
  } else {
    Show(SelectionLobby, false);
    ShowText(SelectedText, "Game Selected: " + type);
  }
  rooms->joinLobby();
  // A request to leave that is noted in delete_ is carried out here, before the lobby routine
  // starts.
  if (delete_) {
    delete_ = false;
    LeaveRoom();
    return;
  }
  // An earlier routine is stopped first, or two of them would make and destroy the same rows.
  stopRoutine(lobby_);
  lobby_ = startRoutine(GetLobbyDetails());
}

void MultiPlayer::SetGameTypeLudo(eng::Object& set) {
  // A radio that is off sets nothing, so when two radios change together the one switched on
  // decides.
  if (!set.toggle || !set.toggle->isOn) return;
  SetCurrentGameType(MatchColors::Ludo);
  eng::RoomService* rooms = Rooms();
  if (!rooms || !rooms->room()) return;
  playerData["GameType"] = MatchColors::Ludo;
  // The room's Type brings the other players along through their Update. This player's own
  // GameType is published with it, so that his row stays in the lobby.
  rooms->setRoomProperties({{"Type", MatchColors::Ludo}});
  PublishPlayer();
}

void MultiPlayer::SetGameTypeSnake(eng::Object& set) {
  if (!set.toggle || !set.toggle->isOn) return;
  SetCurrentGameType(MatchColors::Snake);
  eng::RoomService* rooms = Rooms();
  if (!rooms || !rooms->room()) return;
  playerData["GameType"] = MatchColors::Snake;
  rooms->setRoomProperties({{"Type", MatchColors::Snake}});
  PublishPlayer();
}

void MultiPlayer::LeaveRoom() {
  Show(Lobby, false);
  Show(InviteText, false);
  // Out of the room the lobby has nothing to follow; the next join starts it again.
  stopRoutine(lobby_);
  if (eng::RoomService* rooms = Rooms()) {
    rooms->leaveLobby();
    rooms->leaveRoom();
  }
  // The routine is stopped, so no further lobby pass would clear these rows; they go here.
  for (const eng::ObjRef& row : PlayersActive) world().destroy(row.get());
  PlayersActive.clear();
}

// Unlike LeaveRoom this leaves the lobby's panels, rows and routine as they are; the next lobby
// pass finds no room and clears the rows. The rejoin is told before the room is given up.
void MultiPlayer::LeaveRoomMenu() {
  if (Rejoin* rejoin = Rejoin::Of(world())) rejoin->Forget();
  eng::RoomService* rooms = Rooms();
  if (!rooms || !rooms->room()) {
    world().log().write("LeaveRoomMenu: not in a room");
    return;
  }
  rooms->leaveLobby();
  rooms->leaveRoom();
}

// Lobby, colours and avatars.

void MultiPlayer::SelectMyColor(eng::Object& color) {
  // Emptied before SetColor adds the new choice, so that a colour picked earlier does not stay in
  // the turn orders beside it.
  DiceAndTurn::colors().clear();
  DiceAndTurnSnake::colors().clear();
  if (eng::Object* previous = _GlobalColorHolder.get())
    if (eng::Object* highlight = previous->child(0)) highlight->setActive(false);
  _GlobalColorHolder = color;
  if (eng::Object* highlight = color.child(0)) highlight->setActive(true);
  // The colour is the part of the object's name before its first capital C: RedColor gives Red. A
  // name without one is taken whole.
  SelectedColor = color.name().substr(0, color.name().find('C'));
  SetColor();
}

void MultiPlayer::ShowUpColorPanel() {
  eng::Object* option = ColorPanel.get();
  if (eng::Object* panel = option ? option->parent() : nullptr) panel->setActive(true);
}

// Here the object's name is the colour itself. A colour someone else holds is let through at this
// point; StartMatch refuses to begin while two share one.
void MultiPlayer::ChangeMyColor(eng::Object& colorVal) {
  eng::Object* option = ColorPanel.get();
  if (eng::Object* panel = option ? option->parent() : nullptr) panel->setActive(false);
  playerData["col"] = colorVal.name();
  PublishPlayer();
}

// The colour follows from the place in the room's list: the third player has k = 2 and gets
// Yellow. LobbyPass repeats this on the menu, so when someone ahead leaves, those behind him move
// up and change colour.
void MultiPlayer::SetupAutoSearchColors() {
  eng::RoomService* rooms = Rooms();
  const eng::RoomState* room = rooms ? rooms->room() : nullptr;
  if (!room) return;
  auto local = std::find_if(room->players.begin(), room->players.end(),
                            [](const eng::RoomPlayer& p) { return p.isLocal; });
  if (local == room->players.end()) return;
  int k = static_cast<int>(local - room->players.begin());
  // The first in the list becomes the one who starts the match. Should he leave, the next in line
  // takes over at his own lobby pass, so a filling room is not left without a starter.
  if (k == 0) {
    rooms->setMasterClient(local->actor);
    MeAsAdmin = true;
  }
  auto color = playerColorsList.find(k);
  if (color == playerColorsList.end()) return;
  playerData["col"] = color->second;
  PublishPlayer();
}

eng::Routine MultiPlayer::GetLobbyDetails() {
  if (eng::Object* canvas = LobbyCanvas.get()) {
    if (eng::Object* admin = canvas->child(0)) admin->setActive(MeAsAdmin && !AutoSearch);
    if (eng::Object* search = canvas->child(2)) search->setActive(AutoSearch);
  }
  for (bool first = true;; first = false) {
    const eng::RoomState* room = Room();
    // The first round does not start a match: a lobby pass and a second's wait come before it,
    // time for the colours to be published. A full room then starts on the device marked as admin.
    // A refused start is tried again a second later; a successful one clears AutoSearch and so
    // ends this.
    if (!first && room && MeAsAdmin && AutoSearch && world().activeScene() == MatchColors::MenuScene &&
        static_cast<int>(room->players.size()) == RoomSize::Of(*room))
      StartMatch();
    LobbyPass();
    co_await eng::WaitSeconds{kLobbySeconds};
  }
}

void MultiPlayer::LobbyPass() {
  eng::World& w = world();
  eng::RoomService* rooms = Rooms();
  // Read before the pass does its work and kept in that state by Ran. What the pass changes
  // itself, such as a colour it blocks, then counts as a change and lets the next pass run.
  const LobbyWatch::Pass pass{rooms ? rooms->changeCount() : 0, AllPlayersChanges, Room(), &w.activeScene(),
                              AutoSearch, MeAsAdmin, CurrentBlocked().size()};
  // On a board nothing the pass reads changes through most of the match: it is then left out.
  if (pass.room && LobbyWatch::Unchanged(w, pass, CurrentColors(), PlayersActive)) return;
  // The rows are made anew in each pass that runs. They go before the room is tested, so a dropped
  // connection leaves no old rows behind.
  for (const eng::ObjRef& row : PlayersActive) w.destroy(row.get());
  PlayersActive.clear();
  const eng::RoomState* room = Room();
  // Without a room (the connection dropped) there is nobody to show and no turn order to follow.
  if (!room) return;
  // Through a match the players seldom change: they are taken anew only when they did.
  if (!LobbyWatch::SamePlayers(_players, room->players)) _players = room->players;
  const std::string type = eng::PropertyText(room->properties, "Type");
  if (AutoSearch && w.activeScene() == MatchColors::MenuScene) SetupAutoSearchColors();
  // A creator who let the computer have seats gives them back as players come in.
  if (MeAsAdmin && !AutoSearch && w.activeScene() == MatchColors::MenuScene && Rooms())
    ComputerSeats::MakeRoom(*Rooms());
  // A larger room keeps its board's turn order as the match started: those who leave are skipped.
  const bool keptOrder = LargerRoom() && w.activeScene() == MatchColors::SnakeScene;
  // A rebuilt match keeps the turn order it started with, those who left later included.
  const bool rebuiltOrder = LargerRoom() && MatchHasStarted && Rejoin::Rebuilding();
  // On a Ludo board the order stays as the match began. On the snakes board of a two-player room
  // it is built anew: the one who left drops out, one colour remains, and HandleDepartures ends
  // the match on that.
  if (w.activeScene() != MatchColors::LudoScene && !keptOrder && !rebuiltOrder) BuildTurnOrder(_players);
  ShowRows(type);
  if (w.activeScene() == MatchColors::MenuScene)
    ShowLobbyHint(type);
  else
    HandleDepartures(type);
  // The room is asked for again after the work above. While someone of the match has left, later
  // passes are not left out: the leaver's turn may have to wait for the board, and
  // HandleDepartures must come back to it.
  if (const eng::RoomState* now = Room())
    LobbyWatch::Ran(w, pass, !LobbyWatch::AnyLeft(w, *now, AllPlayers, type), CurrentColors(),
                    PlayersActive.size());
}

// The order is that of the players given, without those who play another game, have no colour or
// were taken out by the turn clock. Red and Blue with a computer seat on Green give Red, Blue,
// Green.
void MultiPlayer::BuildTurnOrder(const std::vector<eng::RoomPlayer>& players) {
  const std::string type = RoomType();
  std::vector<std::string>& colors = CurrentColors();
  colors.clear();
  for (const eng::RoomPlayer& p : players) {
    std::string col = eng::PropertyText(p.properties, "col");
    if (eng::PropertyText(p.properties, "GameType") == type && !col.empty() &&
        !TurnClock::TookOut(world(), col))
      colors.push_back(col);
  }
  // The computer seats take their turns after the players.
  if (const eng::RoomState* room = Room())
    for (const std::string& col : ComputerSeats::Of(*room)) colors.push_back(col);
}

void MultiPlayer::ShowRows(const std::string& type) {
  eng::World& w = world();
  eng::Object* templ = PlayerDetails.get();
  eng::Object* canvas = LobbyCanvas.get();
  MenuScreenHandle* menu = MenuScreenHandle::MenuScreen().get();
  if (!templ || !canvas) return;
  // The position follows the index in _players, so a player skipped for another game type leaves
  // his place empty.
  for (size_t i = 0; i < _players.size() && i < SpawnLobbyPos.size(); ++i) {
    const eng::RoomPlayer& p = _players[i];
    if (eng::PropertyText(p.properties, "GameType") != type) continue;
    eng::Object& row = w.instantiate(*templ, canvas);
    PlayersActive.push_back(row);
    row.transform.scale = {1, 1, 1};
    row.transform.position = SpawnLobbyPos[i];
    row.setActive(true);
    if (eng::Object* name = row.child(1); name && name->text) name->text->text = p.nickname;
    // Avatar numbers count from 1, so 3 shows Avatars[2]. With 0, or a number past the list, the
    // row keeps the template's picture.
    int avatar = AvatarOf(p);
    if (eng::Object* image = row.child(0);
        image && image->image && avatar >= 1 && static_cast<size_t>(avatar) <= Avatars.size())
      image->image->sprite = Avatars[static_cast<size_t>(avatar - 1)];
    int color = MatchColors::IndexOf(eng::PropertyText(p.properties, "col"));
    if (eng::Object* swatch = row.child(2); swatch && swatch->image && color >= 0 && menu)
      swatch->image->sprite = menu->colorsNomal[static_cast<size_t>(color)];
    if (eng::Object* you = row.child(4)) you->setActive(p.isLocal);
    eng::Object* change = row.child(3);
    if (!change) continue;
    // Only the player's own row can change colour, and not in an automatic search, where the place
    // in the room decides it.
    if (p.isLocal && !AutoSearch && change->button) {
      // The controller is looked up at the click and not captured, so the row does not depend on
      // this object still being there.
      change->button->onClick = [](eng::Object&) {
        if (MultiPlayer* multi = multiPlayer().get()) multi->ShowUpColorPanel();
      };
      change->setActive(true);
    } else {
      change->setActive(false);
    }
  }
  ShowComputerRows(*templ, *canvas);
}

void MultiPlayer::ShowComputerRows(eng::Object& templ, eng::Object& canvas) {
  const eng::RoomState* room = Room();
  if (!room) return;
  MenuScreenHandle* menu = MenuScreenHandle::MenuScreen().get();
  // Computer rows follow on the players' positions: with two players the first computer seat
  // stands at the third.
  size_t i = _players.size();
  for (const std::string& colour : ComputerSeats::Of(*room)) {
    if (i >= SpawnLobbyPos.size()) break;
    eng::Object& row = world().instantiate(templ, &canvas);
    PlayersActive.push_back(row);
    row.transform.scale = {1, 1, 1};
    row.transform.position = SpawnLobbyPos[i++];
    row.setActive(true);
    if (eng::Object* name = row.child(1); name && name->text) name->text->text = ComputerSeats::kName;
    if (eng::Object* image = row.child(0); image && image->image) image->image->sprite = ComputerPicture;
    int color = MatchColors::IndexOf(colour);
    if (eng::Object* swatch = row.child(2); swatch && swatch->image && color >= 0 && menu)
      swatch->image->sprite = menu->colorsNomal[static_cast<size_t>(color)];
    if (eng::Object* change = row.child(3)) change->setActive(false);
    if (eng::Object* you = row.child(4)) you->setActive(false);
  }
}

void MultiPlayer::ShowLobbyHint(const std::string& type) {
  eng::Object* hint = LobbyHint.get();
  if (!hint || !hint->text) return;
  if (const eng::RoomState* room = Room(); room && LargerRoom()) {
    const std::string note = LobbyNote::For(*room, type, MeAsAdmin, AutoSearch);
    hint->text->text = note;
    hint->setActive(!note.empty());
    return;
  }
  const eng::RoomPlayer* me = nullptr;
  const eng::RoomPlayer* other = nullptr;
  // Both players must already have the room's game type. While one of them has not followed a
  // switch of the game, no note about colours or waiting is shown.
  for (const eng::RoomPlayer& p : _players) {
    if (eng::PropertyText(p.properties, "GameType") != type) continue;
    (p.isLocal ? me : other) = &p;
  }
  // The warning about equal colours goes to both players, since StartMatch would refuse them. The
  // note about waiting goes to the guest alone; the creator then sees no hint, as the start is up
  // to him.
  std::string note;
  if (!AutoSearch && me && other) {
    const std::string mine = eng::PropertyText(me->properties, "col");
    if (!mine.empty() && mine == eng::PropertyText(other->properties, "col"))
      note = "You and " + other->nickname + " both play " + mine +
             ": one of you must pick another colour before the match can start";
    else if (!MeAsAdmin)
      note = "Waiting for " + other->nickname + ", who made the room, to start the match";
  }
  hint->text->text = note;
  hint->setActive(!note.empty());
}

// Also false without a room, so the callers then follow the rules of a two-player match.
bool MultiPlayer::LargerRoom() const {
  const eng::RoomState* room = Room();
  return room && RoomSize::Of(*room) > kRoomPlayers;
}

bool MultiPlayer::PassTurnOfDeparted() {
  const TurnCore* turn = TurnCore::OnBoard();
  if (!turn || !LargerRoom() || !MatchColors::IsColor(turn->IsTurnOf)) return false;
  // Has to be a copy: HandleDepartures can change IsTurnOf, and comparing the two is how the
  // caller learns that the turn moved on.
  const std::string before = turn->IsTurnOf;
  HandleDepartures(RoomType(), true);
  return turn->IsTurnOf != before;
}

// Made to be repeated: the lobby pass calls it again and again while someone is gone. departed_
// lets each colour be announced once and the blocked list takes it once, while the passing of the
// turn and the check for the end are tried anew each time. recordWaits selects the test for when a
// larger room's board may pass the turn.
void MultiPlayer::HandleDepartures(const std::string& type, bool recordWaits) {
  const eng::RoomState* room = Room();
  if (!room) return;
  eng::World& w = world();
  const bool larger = LargerRoom();
  for (const eng::RoomPlayer& p : AllPlayers) {
    if (!LobbyWatch::Left(w, *room, p, type)) continue;
    const std::string col = eng::PropertyText(p.properties, "col");
    // Without a valid colour the player had no panel and no turn, so there is nothing to take out.
    if (!MatchColors::IsColor(col)) continue;
    if (!Holds(departed_, col)) {
      departed_.push_back(col);
      AnnounceDeparture(col);
    }
    std::vector<std::string>& blocked = CurrentBlocked();
    if (!Holds(blocked, col)) blocked.push_back(col);
    if (eng::Object* panel = w.find(col + "Panel")) {
      if (eng::Object* avatar = panel->child(0); avatar && avatar->image) avatar->image->sprite = UIMusk;
      if (eng::Object* name = panel->child(1); name && name->text) name->text->text.clear();
    }
    // In a larger room the match goes on, so every board passes the leaver's turn at the same point:
    // once it has played all he sent and waits for him.
    TurnCore* turn = TurnCore::OnBoard();
    // In a two-player room the turn passes at once. In a larger one the board must be ready: with
    // recordWaits that means dice allowed and not shaking, otherwise WaitsForPlayer. If it is not
    // ready yet, a later call passes the turn.
    const bool waits =
        !larger || (turn && (recordWaits ? turn->allowDice && !turn->Shaking() : turn->WaitsForPlayer()));
    if (turn && turn->IsTurnOf == col && waits) turn->ChangeTurn(true, false, true);
    WinnerList* winner = WinnerList::GetWinner().get();
    eng::Object* result = winner ? winner->WinnerPanel.get() : nullptr;
    // The results name everyone who left, whenever the match ends.
    if (winner && larger) winner->leftTheMatch = departed_;
    // A result that is already showing is not set up a second time.
    if (!winner || (result && result->activeSelf())) continue;
    if (CurrentColors().size() <= 1) {
      winner->SetUpWinnerMultiplayer();
    } else if (IsLudo() || larger) {
      // The Ludo turn order keeps the colours of those who left; once nobody but one player is still
      // in the match there is nobody left to play against, and the match ends with its places.
      const std::vector<std::string>& colours = CurrentColors();
      // Counts the colours of the order that are not blocked. With Red, Blue and Yellow in the
      // order and Blue and Yellow blocked, one is left and the match ends.
      auto playing = std::count_if(colours.begin(), colours.end(),
                                   [&blocked](const std::string& c) { return !Holds(blocked, c); });
      if (playing <= 1) winner->SetUpWinnerAfterDepartures(departed_);
    }
  }
}

// Does at once what would otherwise wait for the next lobby pass.
void MultiPlayer::TakeOutLeavers() {
  HandleDepartures(RoomType());
}

void MultiPlayer::AnnounceDeparture(const std::string& colour) {
  eng::World& w = world();
  // After the result only the room is left to leave.
  WinnerList* winner = WinnerList::GetWinner().get();
  const std::string told = colour + (winner && winner->GameOver ? " left the room" : " left the match");
  w.log().write(told);
  eng::Object* notice = w.find("DepartureNotice");
  if (!notice) return;
  notice->setActive(true);
  eng::Object* text = notice->child(0);
  if (text && text->text) text->text->text = told;
  // The timer holds a reference and not a pointer, because the notice can vanish with its scene
  // before its four seconds are over.
  eng::ObjRef shown = *notice;
  // A later departure's notice replaces this one and keeps its own full time.
  cancelInvoke(noticeTimer_);
  noticeTimer_ = invoke(kNoticeSeconds, [shown] {
    if (eng::Object* o = shown.get()) o->setActive(false);
  });
}

void MultiPlayer::SetupPeople() {
  for (const eng::RoomPlayer& p : _players) {
    // Stays an empty sprite when the avatar number is outside the list, and is handed on like
    // that.
    eng::Sprite image;
    int n = AvatarOf(p);
    if (n >= 1 && static_cast<size_t>(n) <= Avatars.size()) image = Avatars[static_cast<size_t>(n - 1)];
    SetUpAvatar(eng::PropertyText(p.properties, "col"), p.nickname, image, p.isLocal);
  }
  WinnerList* winner = WinnerList::GetWinner().get();
  for (const std::string& colour : ComputerSeats::InMatch()) {
    SetUpAvatar(colour, ComputerSeats::kName, ComputerPicture, false);
    if (!winner) continue;
    // The results take a computer's name and picture from the winner list, so they are entered
    // there as well as on the panel.
    winner->PlayerNames[colour] = ComputerSeats::kName;
    winner->tags[colour] = ComputerPicture;
  }
}

// A panel is found by its colour, as BluePanel for Blue. The callers pass AllowChat as true for
// the local player alone, so the chat is opened on his own panel.
void MultiPlayer::SetUpAvatar(const std::string& type, const std::string& name, const eng::Sprite& image,
                              bool AllowChat) {
  if (!MatchColors::IsColor(type)) return;
  eng::Object* panel = world().find(type + "Panel");
  if (!panel) return;
  if (eng::Object* avatar = panel->child(0); avatar && avatar->image) avatar->image->sprite = image;
  if (eng::Object* label = panel->child(1); label && label->text) label->text->text = name;
  if (AllowChat)
    if (eng::Object* chat = panel->child(3)) chat->setActive(true);
}

// Match start and the state stream.

void MultiPlayer::LetsStart() {
  StartMatch();
}

// Reached from the start button, from a full room of the automatic search, from another device's
// start message in OnStreamRead and from RejoinMatch. Each device does its own checks and asks for
// its own board. The checks come before MatchHasStarted is set, so a refused start leaves the
// lobby running.
void MultiPlayer::StartMatch() {
  eng::RoomService* rooms = Rooms();
  const eng::RoomState* room = rooms ? rooms->room() : nullptr;
  eng::World& w = world();
  if (!room) {
    w.log().write("StartMatch: not in a room");
    return;
  }
  // Stays as it is for the whole match, while _players goes on following the room. Departures are
  // found by comparing this copy with the room.
  AllPlayers = room->players;
  Rejoin::AddLeaversAhead(w, AllPlayers);
  // Tells LobbyWatch that AllPlayers was taken anew, so that a pass is not left out on the
  // strength of the former players.
  ++AllPlayersChanges;
  // An automatic search tries again each second, and an alert would come up just as often; there
  // the refusal goes to the log.
  auto refuse = [this, &w](const std::string& msg) {
    if (AutoSearch)
      w.log().write("StartMatch refused: " + msg);
    else
      Alert(msg);
  };
  const std::vector<std::string> computers = ComputerSeats::Of(*room);
  const std::string notFull =
      RoomSize::StartRefusal(RoomSize::Of(*room), static_cast<int>(AllPlayers.size() + computers.size()));
  if (!notFull.empty()) {
    refuse(notFull);
    return;
  }
  for (const std::string& color : MatchColors::All()) {
    auto holders = std::count_if(AllPlayers.begin(), AllPlayers.end(), [&color](const eng::RoomPlayer& p) {
      return eng::PropertyText(p.properties, "col") == color;
    });
    // Computer seats count like players: Blue held by one player and one computer gives 2, and the
    // start is refused.
    holders += std::count(computers.begin(), computers.end(), color);
    if (holders >= 2) {
      refuse("More than one player has same color");
      return;
    }
  }
  // From here on OnStreamWrite sends the start message while the menu is still up, which is what
  // starts the match on the other devices.
  MatchHasStarted = true;
  // Ends the automatic start in GetLobbyDetails and keeps later passes from dealing out colours by
  // place again.
  AutoSearch = false;
  departed_.clear();
  MineIs() = eng::PropertyText(rooms->localProperties(), "col");
  // Kept by actor number for the whole match, so that the sender of a turn record can be matched
  // with his colour whatever his properties say later.
  std::map<int, std::string>& colours = MatchContext::Current().multiPlayer.coloursAtStart;
  colours.clear();
  for (const eng::RoomPlayer& p : AllPlayers) colours[p.actor] = eng::PropertyText(p.properties, "col");
  // The host's computer player plays the computer seats from the first turn on.
  ComputerSeats::MatchStarts(*room);
  ComputerSeats::TakeOver(w);
  // Closed, so that nobody joins a match that is under way.
  rooms->setRoomOpen(false);
  // The board takes its turn order from the colours checked just now, not from the last lobby pass.
  BuildTurnOrder(AllPlayers);
  bool ludo = eng::PropertyText(room->properties, "Type") == MatchColors::Ludo;
  // A rejoining game is on its way back to a match under way: a short fade.
  const float rate = Rejoin::Rebuilding() ? Rejoin::kBoardFadeRate : kFadeRate;
  w.transition().request(ludo ? MatchColors::LudoScene : MatchColors::SnakeScene, rate);
}

void MultiPlayer::RejoinMatch() {
  const eng::RoomState* room = Room();
  if (!room) return;
  // The room's game is the match's; the turn order, the colours and the board follow as at a start.
  SetCurrentGameType(RoomType());
  IsMultiplayer() = true;
  Connected = true;
  // No lobby pass has run yet in the rejoined room, and SetupPeople fills the board's panels from
  // this list.
  _players = room->players;
  StartMatch();
  // The routine is needed on the board too: its passes find the players who leave.
  stopRoutine(lobby_);
  lobby_ = startRoutine(GetLobbyDetails());
}

void MultiPlayer::OnRejoinedRoom(const std::vector<eng::StreamTick>& ticks) {
  Rejoin::On(object()).Rejoined(ticks);
}

void MultiPlayer::OnPlayerAway(int actor, double grace) {
  Rejoin::On(object()).Away(actor, grace);
}

void MultiPlayer::OnPlayerBack(int actor) {
  Rejoin::On(object()).Back(actor);
}

void MultiPlayer::OnStreamRefused() {
  world().log().write("The room relayed none of this device's last values: another device holds the stream");
  const TurnCore* turn = TurnCore::OnBoard();
  // The second argument is true when this device's colour is on turn and the turn clock is not
  // playing at the moment.
  TakeBack::Refused(world(), turn && turn->IsTurnOf == MineIs() && !TurnClock::PlaysNow(world()));
}

// Two kinds of message go out. On the menu a started match sends this player's colour and a true
// flag; on a board the master client sends the turn record as a single text. OnStreamRead tells
// them apart by scene, number and type of the values. Leaving out empty sends nothing.
void MultiPlayer::OnStreamWrite(std::vector<eng::StreamValue>& out) {
  const std::string& scene = world().activeScene();
  eng::RoomService* rooms = Rooms();
  if (MatchHasStarted && scene == MatchColors::MenuScene) {
    recordWrittenAt_ = 0;
    out.emplace_back(MineIs());
    out.emplace_back(MatchHasStarted);
    return;
  }
  if ((scene == MatchColors::LudoScene || scene == MatchColors::SnakeScene) && rooms &&
      rooms->isMasterClient() && !TakeBack::Asked(world())) {
    // Nothing more goes out from a board that is being taken back to the room's order.
    // A record the service was handed last, with nothing of the room changed since, would go nowhere:
    // it is not handed over again.
    const uint64_t changes = rooms->changeCount();
    if (streamSettings.onChangeOnly && changes != 0 && changes == recordWrittenAt_ && rooms == recordWrittenTo_ &&
        DataToBeSent == written_)
      return;
    out.emplace_back(DataToBeSent);
    if (written_ != DataToBeSent) written_ = DataToBeSent;
    recordWrittenAt_ = changes;
    recordWrittenTo_ = rooms;
    return;
  }
  // The service gets nothing from here in this state. With the 0 the next record is handed over
  // even if its text equals the last one.
  recordWrittenAt_ = 0;
}

void MultiPlayer::OnStreamRead(const std::vector<eng::StreamValue>& in) {
  const std::string& scene = world().activeScene();
  // A rejoined match's records wait for its board, whichever scene shows meanwhile.
  if (Rejoin::Rebuilding() && !in.empty() && std::holds_alternative<std::string>(in[0]))
    return ReadTurnRecord(std::get<std::string>(in[0]));
  if (scene == MatchColors::MenuScene) {
    // The start message needs a text followed by a flag. A turn record, which is one text, is
    // therefore ignored on the menu.
    const bool* started =
        in.size() >= 2 && std::holds_alternative<std::string>(in[0]) ? std::get_if<bool>(&in[1]) : nullptr;
    if (started && *started) StartMatch();
    return;
  }
  if (scene != MatchColors::LudoScene && scene != MatchColors::SnakeScene) return;
  if (in.empty() || !std::holds_alternative<std::string>(in[0])) return;
  // Once this board's match is over nothing more of it comes: a record now is the first of the
  // rematch the other device has already started, and waits for the new board.
  if (WinnerList* winner = WinnerList::GetWinner().get(); winner && winner->GameOver) {
    // Kept in the order of arrival, up to kHeldRecords; what comes after that is not kept.
    if (heldRecords_.size() < kHeldRecords) heldRecords_.push_back(std::get<std::string>(in[0]));
    return;
  }
  // The held records are older than this one, so they are played first.
  PlayHeldRecords();
  ReadTurnRecord(std::get<std::string>(in[0]));
}

void MultiPlayer::PlayHeldRecords() {
  std::vector<std::string> held;
  // The list is emptied before the records are played, so that one held meanwhile waits for the
  // next time and does not alter the list being walked.
  held.swap(heldRecords_);
  for (const std::string& record : held) ReadTurnRecord(record);
}

// Gives an empty text for an actor who was not among the players when the match started.
std::string MultiPlayer::ColourAtStart(int actor) {
  const std::map<int, std::string>& colours = MatchContext::Current().multiPlayer.coloursAtStart;
  auto it = colours.find(actor);
  return it == colours.end() ? std::string() : it->second;
}

void MultiPlayer::ClockTookOut() {
  LobbyWatch::Forget(world());
  const eng::RoomState* room = Room();
  if (!room) return;
  // The player may still be in the room, but BuildTurnOrder leaves out a colour the clock took
  // out. The Ludo order keeps the colour, and HandleDepartures blocks it there.
  if (world().activeScene() != MatchColors::LudoScene) BuildTurnOrder(room->players);
  HandleDepartures(RoomType());
}

// The sender is taken to be the room's master client. His record counts when his colour from the
// start is on turn, when the clock played and he has a colour, when he plays the computer seat on
// turn, or, in a larger room, when the player on turn has left.
bool MultiPlayer::RecordFromPlayerOnTurn(bool clockPlayed) {
  eng::RoomService* rooms = Rooms();
  const eng::RoomState* room = rooms ? rooms->room() : nullptr;
  const TurnCore* turn = TurnCore::OnBoard();
  if (!room || !turn) return false;
  const std::string colour = ColourAtStart(room->masterActor);
  if (!colour.empty() && (colour == turn->IsTurnOf || clockPlayed)) return true;
  if (ComputerSeats::PlayedBy(*room, room->masterActor, turn->IsTurnOf)) return true;
  // In a larger room the next player may roll before this board has passed the turn of one who
  // left: the record waits, and the turn passes here before it is played.
  if (LargerRoom() && !colour.empty() && LeftTheRoom(AllPlayers, *room, turn->IsTurnOf)) return true;
  world().log().write("Turn record dropped: it comes from player " + std::to_string(room->masterActor) +
                      " (" + (colour.empty() ? std::string("no colour") : colour) + "), and " +
                      turn->IsTurnOf + " is on turn");
  return false;
}

// Sorts a record by the board's state: during a rebuild it is put behind the kept ones, otherwise
// it is read and played on the replica of the current game. A record with neither a roll nor a
// ghuti is passed over.
void MultiPlayer::ReadTurnRecord(const std::string& record) {
  eng::World& w = world();
  if (Rejoin::Rebuilding()) {
    // The board is still replaying the match's past: this record follows the kept ones.
    const eng::RoomState* room = Room();
    if (Rejoin* rejoin = Rejoin::Of(w); rejoin && room) rejoin->Later(room->masterActor, record);
    return;
  }
  bool ludo = w.activeScene() == MatchColors::LudoScene;
  TurnRecord::Reading reading = TurnRecord::Read(record, ludo);
  const bool afterClock = reading.clockPlayed || TurnClock::Behind(w);
  // In a larger room a player's board may be a turn ahead of this one: his record waits (EarlyRecords).
  const int early = EarlyRecords::Sender(w, afterClock);
  // early is below 0 for a record that is due now, and only then must its sender be the one on
  // turn. An early one skips that check and goes to the replica with early as its sender.
  if ((!reading.roll && !reading.ghuti) || (early < 0 && !RecordFromPlayerOnTurn(afterClock))) return;
  // The clock hears only of records due now; an early one says nothing about the turn it is
  // timing.
  if (early < 0) TurnClock::RecordCame(w, reading.clockPlayed);
  if (!ludo) {
    // A snakes record needs its roll alone; the choice of a ghuti below belongs to Ludo.
    if (ReplicaSnake* replica = ReplicaSnake::replica().get(); replica && reading.roll)
      replica->DiceCheck(*reading.roll, reading.clockPlayed, early);
    return;
  }
  Replica* replica = Replica::replica().get();
  if (!replica) return;
  // The roll is handed over before the ghuti, so the replica has the dice value when the move that
  // uses it arrives.
  if (reading.roll) replica->DiceCheck(*reading.roll, reading.clockPlayed, early);
  if (!reading.ghuti) return;
  // The name was written on another device, so this board may hold no such object. The move is
  // then left out and the log names it.
  if (eng::Object* ghuti = w.find(*reading.ghuti))
    replica->GhutiSelected(*ghuti, reading.moveLength, afterClock, early);
  else
    w.log().write("Turn record names no object of this board: " + *reading.ghuti);
}
