#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/ObjRef.h"
#include "platform/RoomListener.h"
#include "platform/Routine.h"
#include "platform/ServiceTypes.h"
#include "platform/Vec3.h"
#include "platform/Visuals.h"

namespace eng {
class Object;
class RoomService;
}  // namespace eng

// The multiplayer controller. It lives on the menu's object tagged "Multi" and survives scene loads
// until the next return to the menu. It connects to the room service and keeps trying while the
// connection is down, puts the local player into a two-player room (named, or found by automatic
// search), owns the local player's published properties and the room's game type, runs the lobby
// (rows, colours, following the room's type, the turn order, departures during the match), starts
// the match on both devices and carries the turn record of the device on turn over the state stream.
class MultiPlayer : public eng::ComponentOf<MultiPlayer>, public eng::RoomListener {
 public:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Connection and rooms.
  // Loads the saved details at once when connected; otherwise tries to connect now and every 1 s.
  void ConnectMultiplayer();
  // One connection attempt (nothing while connected); puts up the connecting or disconnected panel.
  void ConnectAgain();
  // Sets the local player's "GameType" (not published by itself).
  void SetGameType(const std::string& game);
  // Puts SelectedColor into the local player's properties ("col") and into both turn orders.
  void SetColor();
  // Puts AvatarIndex into the local player's properties ("Avatar").
  void SetAvatar();
  // Shows the room-creation panel.
  void SetActiveRoomCreate();
  // Shows the room-join panel.
  void SetActiveRoomJoin();
  // Creates a named room from the text of the field roomId.
  void RoomCreate(eng::Object& roomId);
  // Joins the room named by the text of the field roomId.
  void RoomJoin(eng::Object& roomId);
  // Starts an automatic search for a room of the current game type.
  void autoSearchRoom();
  // Random play for a room of seats players (2 or 4) of the current game type.
  void autoSearchRoomFor(int seats);
  // The room-creation popup's size choice: the next named room is made for seats players (2 to 4).
  void SetRoomSeats(int seats);
  // The named room creator's lobby controls: an empty seat becomes a computer seat, or the last
  // computer seat is given back.
  void AddComputer();
  void RemoveComputer();
  // The creator's "Ludo" toggle: makes the room's game Ludo while the toggle is on.
  void SetGameTypeLudo(eng::Object& set);
  // The creator's "Snake" toggle: makes the room's game snakes and ladders while the toggle is on.
  void SetGameTypeSnake(eng::Object& set);
  // Hides the lobby, leaves the lobby and the room and destroys every lobby row.
  void LeaveRoom();
  // Leaves the lobby and the room (the board's return to the menu).
  void LeaveRoomMenu();

  // Lobby, colours and avatars.
  // The colour pick on the menu before joining.
  void SelectMyColor(eng::Object& color);
  // Shows the colour-choice panel.
  void ShowUpColorPanel();
  // Takes the tapped option's name as the local player's colour and publishes it.
  void ChangeMyColor(eng::Object& colorVal);
  // Colour by position in an automatically found room; the first player becomes master client.
  void SetupAutoSearchColors();
  // The lobby routine: one pass a second while the local player is in a room, through the match.
  eng::Routine GetLobbyDetails();
  // Fills the board's player panels from the room's players (start of an online match).
  void SetupPeople();
  // Fills the panel of colour type with name and image; shows its chat control when AllowChat.
  void SetUpAvatar(const std::string& type, const std::string& name, const eng::Sprite& image,
                   bool AllowChat);

  // Match start.
  // The lobby's start control.
  void LetsStart();
  // The start attempt: checks the players and their colours, closes the room and loads the board.
  void StartMatch();

  // Room service events.
  void OnConnectedToMaster() override;
  void OnDisconnected(const std::string& cause) override;
  void OnCreatedRoom() override;
  void OnCreateRoomFailed(eng::RoomError error, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(eng::RoomError error, const std::string& message) override;
  void OnJoinRandomFailed(eng::RoomError error, const std::string& message) override;
  void OnStreamWrite(std::vector<eng::StreamValue>& out) override;
  void OnStreamRead(const std::vector<eng::StreamValue>& in) override;

  // Starts again on its board the match this device has rejoined after a restart (the room is back).
  void RejoinMatch();
  void OnRejoinedRoom(const std::vector<eng::StreamTick>& ticks) override;
  void OnPlayerAway(int actor, double grace) override;
  void OnPlayerBack(int actor) override;
  void OnStreamRefused() override;
  // True when the last turn record made here has not been written to the stream yet.
  bool RecordUnwritten() const { return DataToBeSent != written_; }
  // Takes out of the match on the board the colours the turn clock has found gone (three turns in
  // a row played by the clock), as for players who left the room.
  void ClockTookOut();

  // Takes the turn record a local roll or choice has just made; it goes out with the next network
  // tick while this device is the master client.
  void TurnRecordMade(const std::string& record) { DataToBeSent = record; }
  // Plays the turn records that came while this board still showed the last match's result (the
  // other device had already started the rematch), now that the new board is up.
  void PlayHeldRecords();
  // The colours whose players left the match being played, in leaving order.
  const std::vector<std::string>& Departed() const { return departed_; }
  // In a room of more than two, before a waiting record of the next player is played on the board:
  // when the colour on turn belongs to a player who has left, his turn passes now (true then).
  bool PassTurnOfDeparted();
  // Takes the players who left the room out of the match now (a rebuild reached a kept departure).
  void TakeOutLeavers();

  // The turn record (roll and choice forms) last made here.
  std::string DataToBeSent = "f,n,f,n";
  std::string written_ = DataToBeSent;  // the turn record last written to the stream

  // Connection and rooms.
  eng::Properties playerData;  // the local player's properties as last set here
  std::string PlayerName;
  std::string SelectedColor;
  int AvatarIndex = 0;
  int PlayerCount = 2;
  int RoomSeats = 2;  // how many players the room this device makes or looks for is for
  std::map<int, std::string> playerColorsList;
  bool Connected = false;
  bool GotDtails = false;
  bool AutoSearch = false;
  bool MatchMakingDone = true;
  int autoCount = 0;
  bool MeAsAdmin = false;
  bool delete_ = false;  // set by the cancel of "Loading": leave the room as soon as it is joined
  bool MatchHasStarted = false;
  int Rematches = 0;                   // the rematches started in this room
  eng::StreamSettings streamSettings;  // the stream's send rate and on-change mode (scene value)

  // Scene references.
  eng::ObjRef Loader;
  eng::ObjRef Connection;
  eng::ObjRef ConnectionDetail;   // the connecting panel's text: the address, why it failed, the retry
  eng::ObjRef DisconnectedPanel;  // template
  eng::ObjRef RoomCreatePanel;
  eng::ObjRef RoomJoinPanel;
  eng::ObjRef Lobby;
  eng::ObjRef SelectionLobby;
  eng::ObjRef SelectedText;
  eng::ObjRef RoomName;
  eng::ObjRef Leave;
  eng::ObjRef InviteText;  // the invite a named room's creator passes on

  // Lobby.
  std::vector<eng::RoomPlayer> _players;
  std::vector<eng::RoomPlayer> AllPlayers;
  // Counts the times AllPlayers was taken from the room, for those who read it when it changes.
  uint64_t AllPlayersChanges = 0;
  std::vector<eng::ObjRef> PlayersActive;
  // The room service's change count when the room's game type was last found the player's own (0:
  // not yet), with the room it was found in: looked at again only once something changed.
  uint64_t gameTypeSeenAt_ = 0;
  const eng::RoomState* gameTypeRoom_ = nullptr;
  // The room service the turn record last written (written_) went to and its change count then (0:
  // what went last was something else).
  uint64_t recordWrittenAt_ = 0;
  const eng::RoomService* recordWrittenTo_ = nullptr;
  eng::ObjRef PlayerDetails;  // template of a lobby row
  eng::ObjRef LobbyCanvas;
  eng::ObjRef LobbyHint;  // a named room's note: whom the players wait for, or the clash of colours
  std::array<eng::Vec3, 4> SpawnLobbyPos{};
  eng::ObjRef ColorPanel;
  eng::ObjRef _GlobalColorHolder;
  eng::Sprite UIMusk;
  eng::Sprite ComputerPicture;  // the avatar of a computer seat's lobby row and board panel

  // The menu's avatar pictures (entry n - 1 for avatar n), kept for the boards, where the menu is gone.
  std::vector<eng::Sprite> Avatars;

  static eng::CompRef<MultiPlayer>& multiPlayer();
  static bool& IsMultiplayer();
  static std::string& MineIs();
  static std::string& GhutiValueSent();
  // The colour the room's player actor held when the match started, or empty.
  static std::string ColourAtStart(int actor);
  // The invite to the named room name: the page's address with "?room=NAME" (the name
  // percent-encoded) when the game runs on a page, else the desktop's command line.
  static std::string InviteTo(const std::string& name);
  // What a failed connection's cause means to a player: refused, no TLS here, timed out, ...
  static std::string ConnectionTrouble(const std::string& cause);

 private:
  // The room service, or null when the game runs offline.
  eng::RoomService* Rooms() const;
  // The room this device is in, or null.
  const eng::RoomState* Room() const;
  // The room's "Type", or empty outside a room.
  std::string RoomType() const;
  // Sets the match's game type and, on the menu, marks its game-type control.
  void SetCurrentGameType(const std::string& game);
  // Publishes playerData as the local player's properties.
  void PublishPlayer();
  // Nickname and published properties before a room request; a pending cancel is forgotten.
  void PrepareLocalPlayer();
  // The room name typed in roomId's field, this device readied for a named room; empty, after an
  // alert asking for one, when nothing was typed.
  std::string NamedRoomRequest(eng::Object& roomId);
  // Creates a two-player room called name (empty: the service picks one) of the current game type.
  void CreateRoom(const std::string& name, bool visible);
  // Joins the room of an opened invite once connected and the online name is confirmed.
  void JoinByInvite();
  // Fills the connecting panel's detail: the address tried, the last failure, the attempts.
  void ShowConnectionDetail();
  // Keeps ConnectAgain repeating every 1 s from now on.
  void KeepReconnecting();
  // Shows the disconnected panel of the board scene, unless one is up already.
  void ShowDisconnectedPanel();
  // The menu's alert popup, or a log line when the menu is gone.
  void Alert(const std::string& msg);
  // The turn order of the current game from players: each colour of a player of the room's type.
  void BuildTurnOrder(const std::vector<eng::RoomPlayer>& players);
  // One pass of the lobby routine after its opening checks.
  void LobbyPass();
  // Rebuilds the lobby rows from _players.
  void ShowRows(const std::string& type);
  // Adds a row from templ under canvas for each computer seat of the room, after the players' rows.
  void ShowComputerRows(eng::Object& templ, eng::Object& canvas);
  // A named room's note under the rows: the colour both players hold, or whom the joiner waits for.
  void ShowLobbyHint(const std::string& type);
  // Takes the players who left the room out of the match on the board; ends a Ludo match whose
  // last opponent has gone.
  void HandleDepartures(const std::string& type) { HandleDepartures(type, false); }
  // Tells the player on the board that colour's player left the match.
  void AnnounceDeparture(const std::string& colour);
  // True in a room for more than two players.
  bool LargerRoom() const;
  // The departures; recordWaits: a record of the next player waits to be played, so in a larger room a
  // board that waits for the leaver's roll passes his turn now.
  void HandleDepartures(const std::string& type, bool recordWaits);
  // Passes a text the master client sent during a match to the board's replica.
  void ReadTurnRecord(const std::string& record);
  // True when the room's master client, who alone streams turn records, is the player whose colour
  // (as the match started) is on turn on this board; otherwise the record is dropped with a log line.
  // A record the turn clock played, or one that comes after such a record still waiting here
  // (clockPlayed), may come from any player of the match.
  bool RecordFromPlayerOnTurn(bool clockPlayed = false);

  bool connectRequested_ = false;      // ConnectMultiplayer has been asked for in this controller's life
  eng::TimerHandle reconnect_;         // the 1 s repetition of ConnectAgain
  double lastAttempt_ = -1e9;          // game time of the last connection request
  eng::RoutineHandle lobby_;           // the one lobby routine
  eng::ObjRef disconnectedShown_;      // the disconnected panel now up on the board
  int attempts_ = 0;                   // connection requests since the connection was last up
  std::string trouble_;                // why the last attempt failed, in a player's words
  std::vector<std::string> departed_;  // colours whose players left the match, in leaving order
  eng::TimerHandle noticeTimer_;       // hides the departure notice
  std::vector<std::string> heldRecords_;  // turn records of a rematch come before its board
};
