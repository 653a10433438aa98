#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/ObjRef.h"
#include "platform/Vec3.h"
#include "platform/Visuals.h"

namespace eng {
class Object;
class World;
}  // namespace eng

class ChatManager;
class MachineAI;
class SceneManagementGame;
class WinnerList;

// The parts both boards share, built the same way on the Ludo and the snakes board: the drawing
// surface, the scene controller with its crowded-cell templates and popups, the player panels, the
// dice with its texts and roll prompt, the top-bar controls, the home areas, the result panel and
// the computer's console. Positions that differ between the boards are parameters.
class BoardCommon {
 public:
  // The dice and the texts around it, for the board's turn controller.
  struct DiceParts {
    eng::ObjRef dice;
    eng::ObjRef amount;
    eng::ObjRef turnText;
    eng::ObjRef prompt;
    std::array<eng::Sprite, 6> faces;
  };

  // The painter's tint of a colour (by colour index).
  static eng::Color Tint(int colour);
  // The root drawing surface "Canvas", full screen and without an image.
  static eng::Object& Canvas(eng::World& w);
  // The object "SceneManagement" carrying the scene controller.
  static SceneManagementGame& SceneController(eng::World& w);
  // The marker template "AlertMarker" and the badge template "CountBadge", given to the controller.
  static void CellTemplates(eng::World& w, SceneManagementGame& controller);
  // The four player panels colour + "Panel" at positions in colour-index order, each with its chat
  // bubble at bubbles[colour] from the panel, its tail pointing back at the panel. They sit under a
  // root "PlayerPanels" of their own made after the canvas, so that a bubble is drawn over the board,
  // its pieces and whatever the cells add to the canvas during play (markers, badges).
  static void PlayerPanels(eng::World& w, const std::array<eng::Vec3, 4>& positions,
                           const std::array<eng::Vec3, 4>& bubbles, SceneManagementGame& controller);
  // "LeaveButton" (the leave-match warning) and "SoundButton" with its "SoundOffIcon", under parent.
  static void TopBar(eng::World& w, eng::Object& parent, eng::Vec3 leavePos, eng::Vec3 soundPos,
                     SceneManagementGame& controller);
  // "Dice" with its face "DiceFace", the roll text "DiceAmt", the turn text "TurnOffText" and the
  // roll prompt "cahcha", under parent; a tap on the dice calls onRoll.
  static DiceParts Dice(eng::World& w, eng::Object& parent, eng::Vec3 amountPos, eng::Vec3 turnTextPos,
                        eng::Vec3 promptPos, const std::string& firstColour,
                        std::function<void(eng::Object&)> onRoll);
  // The home areas colour + "Area" under parent, at positions in colour-index order, side units wide.
  static void HomeAreas(eng::World& w, eng::Object& parent, const std::array<eng::Vec3, 4>& positions,
                        float side);
  // The object "WinnerList" with the result controller, its result panel, row and label templates
  // and pictures, and the object "Rematch" with the panel's "Play again" control of online matches.
  static WinnerList& ResultController(eng::World& w, SceneManagementGame& controller);
  // The object "MachineAI" with the computer player, its console and the "ConsoleButton" at
  // buttonPos under parent.
  static MachineAI& ComputerPlayer(eng::World& w, eng::Object& parent, eng::Vec3 buttonPos);
  // The leave-match warning "WarningBox" (with "Yes" and "No"), the chat box "ChatBox" and the
  // notice "DepartureNotice" (child 0 its text) that says who left an online match.
  static void Popups(eng::World& w, SceneManagementGame& controller);
  // The object "ChatManager" with the chat client; the chat box's send control publishes the text of
  // its field through it. Needs the popups.
  static ChatManager& ChatClient(eng::World& w, SceneManagementGame& controller);
  // The template "DisconnectedPanel" put up when the connection is lost during an online match: a
  // full-screen panel whose first child holds a text and, second, a button back to the menu. It is
  // a template, so no find by name reaches it; the controller's DisconnectedPanel refers to it.
  static void DisconnectedPanel(eng::World& w, SceneManagementGame& controller);
  // Hides the player panel and the ghutis of every colour not in playing (nothing when it is empty),
  // so a board shows only the colours of the match.
  static void HideAbsentColours(eng::World& w, const std::vector<std::string>& playing);
};
