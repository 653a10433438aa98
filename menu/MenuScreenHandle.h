#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "menu/SavedDetails.h"
#include "platform/Component.h"
#include "platform/ObjRef.h"
#include "platform/Visuals.h"

namespace eng {
class Object;
}

// The controller of the "Menu" scene. It resets the match configuration when the menu loads and
// restores the seats of the last local match from the seat details file; it runs the seat setup
// (player type, name and avatar of each colour), the game-type choice, the two ways of starting a
// local match with their checks, the screens, and the one-at-a-time alert popup that the menu and
// the multiplayer controller show their messages in. It also reads and writes the two saved-details
// files (the seats, and the online name and avatar), and is the entry to online play: it hands the
// game type, the online name, colour and avatar to the multiplayer controller and asks it to connect.
class MenuScreenHandle : public eng::ComponentOf<MenuScreenHandle> {
 public:
  void Awake() override;
  void Start() override;

  // Advances the seat of the tapped player-type label: "PLAYER" -> "COMPUTER" -> "NONE" -> "PLAYER".
  void SelectPlayerType(eng::Object& type);
  // Makes the tapped avatar its seat's avatar: marks it alone and puts its picture in PlayerImage.
  void AddPlayerImage(eng::Object& player);
  // Chooses the tapped game-type control's game ("Ludo" or "Snake") and moves the highlight to it.
  void SetGameType(eng::Object& type);
  // Starts the match of the seat setup after its checks, saving the seats first.
  void StartPlayingNow();
  // Chooses the tapped seat-count control's number for the count-and-colour start.
  void SetSelection(eng::Object& obj);
  // Chooses or drops the tapped colour control's colour for the count-and-colour start.
  void SelectColor(eng::Object& name);
  // Starts the count-and-colour match after its checks; the computer takes the missing seats.
  void StartPlaying();
  // Switches between the main screen and the game-type screen; dynamic is the switch's label.
  void changeScreens(eng::Object& dynamic);
  // Switches between the rooms screen and the game-type screen; dynamic is the switch's label.
  void changeScreensInMulti(eng::Object& dynamic);
  // Shows msg in the alert popup for 2 s; dropped while another alert is shown.
  void ShowAlert(const std::string& msg);
  // Removes the alert popup, which frees the slot for the next one.
  void DestryALert();
  // Drops the multiplayer controller and fades back into a fresh menu.
  void RestartGame();
  // Switches the computer seats' strength between "DEFAULT" and "HARD" and keeps the choice.
  void ChangeStrength();

  // Opens online play: clears the local seats out of the match and asks the controller to connect.
  void GoMultiplayer();
  // Chooses the tapped avatar of the name-and-avatar panel as the online avatar.
  void SetAvatar(eng::Object& img);
  // Confirms the online name txt and the chosen avatar, and saves them.
  void StartMultiplayer(const std::string& txt);
  // Closes the online panel; the connection and the lists stay as they are.
  void GotoMainMenu();
  // Hides obj; closing "Loading" also asks to leave a room joined after it.
  void Deactivate(eng::Object& obj);

  // Writes the seat details file from PlayerNames and the seats.
  void SaveNames();
  // The seat record of color: name, avatar position and player type joined by the field separator.
  std::string GetDetailsString(const std::string& color);
  // Applies the seat details file to the seats, skipping whatever part of it cannot be read.
  void GetNames();
  // Puts the text Player into the name field of the seat named name.
  void SetPlayerNamesPrev(const std::string& name, const std::string& Player);
  // Replaces the user details file with the line data.
  void WriteUserData(const std::string& data);
  // Gives the multiplayer controller the first colour and, when saved, the online name and avatar.
  void GetFileDetails();

  std::array<std::string, 4> cols{"Red", "Blue", "Yellow", "Green"};
  std::array<std::string, 4> colorsAvailble{"Red", "Blue", "Yellow", "Green"};
  std::map<std::string, int> getVal;
  std::map<std::string, std::string> OppositeNames;
  int MaxSelect = 1;
  eng::ObjRef global_holder;
  eng::Sprite playerNormal;
  eng::Sprite playerSelcted;
  std::array<eng::Sprite, 4> colorsNomal;
  std::array<eng::Sprite, 4> colorsSelected;
  std::array<eng::ObjRef, 4> ColorControls;  // the colour controls of the count-and-colour start
  eng::ObjRef _GlobalGameType;
  bool changeScreen = false;
  bool changeRoomScreen = false;
  eng::ObjRef Menu;
  eng::ObjRef GameSelect;
  eng::ObjRef Rooms;
  eng::ObjRef QuickMatch;        // the count-and-colour start on the game screen: local play only
  eng::ObjRef RoomsSwitchLabel;  // the label of the switch between the rooms and the game screen
  eng::ObjRef OnlineBack;        // the way out of online play, hidden while the game screen is up
  eng::ObjRef Alert;
  eng::ObjRef AlertArea;
  eng::ObjRef _GLobalAlert;
  std::vector<eng::ObjRef> defaultAvatars;
  std::vector<eng::Sprite> Avatars;
  std::vector<eng::Sprite> AvatarsSelected;
  std::string FilePathUser;
  std::string SavePlayerDetailsPath;
  std::string allNames;
  // The computer seats' strength: "DEFAULT", or "HARD", which plays Ludo only (snakes and ladders
  // has no choice to make). Kept in a file of its own, so the seat details file stays as it was.
  std::string ComputerStrength = "DEFAULT";
  std::string StrengthPath;
  eng::ObjRef StrengthLabel;  // the text of the strength control
  eng::ObjRef MultiPlayerPanel;
  eng::ObjRef _GlobalHolder;
  int _GlobalIndex = 0;

  static eng::CompRef<MenuScreenHandle>& menuScreen();
  static eng::CompRef<MenuScreenHandle>& MenuScreen();

 private:
  void ResetMatch();
  void AddColor(const std::string& color);
  void AddNames(const std::string& color);
  void setDeafultImage();
  void ApplySavedSeat(const std::string& color, const SavedDetails::SeatRecord& seat);
  void SyncColorControls();
  void LoadBoard();
  void ShowStrength();
  void SetComputerFlags(bool involved);
  eng::Object* Seat(const std::string& color) const;
  eng::Object* TypeLabel(const std::string& color) const;
  eng::Object* AvatarContainer(const std::string& color) const;
  eng::Object* DefaultAvatar(const std::string& color) const;
};
