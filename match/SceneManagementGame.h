#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/Component.h"
#include "platform/ObjRef.h"
#include "platform/Visuals.h"

namespace eng {
class Object;
}

// The scene controller of "Splash" and the two boards: owner of the match-wide game type, names and
// avatars; holder of the colour on turn, the crowded-cell templates and the drawing surface the
// cells use; the actions behind the board's panels (leave-match warning, return to the menu, chat
// box, closing a panel); and, on the splash screen, the move on to the menu after 2 s.
class SceneManagementGame : public eng::ComponentOf<SceneManagementGame> {
 public:
  void Start() override;

  // Returns to the menu: resumes time, leaves an online room, drops the multiplayer controller and
  // fades to "Menu" at rate 2 (ignored while a fade runs).
  void GoToMenuScene();
  // Pauses game time and shows the leave-match warning.
  void PopUpWarning();
  // Resumes game time and returns to the menu.
  void Yes();
  // Resumes game time and hides the warning.
  void No();
  // Hides obj.
  void ClosePanel(eng::Object& obj);
  // Shows the chat box.
  void OpnChatBox();

  eng::ObjRef ChatBox;
  eng::ObjRef WarningBox;
  std::string IsTurnOf;
  eng::ObjRef countPrefab;
  eng::ObjRef AlertPrefab;
  eng::ObjRef Canvas;
  // The template of the panel put up when the connection is lost during an online match (its first
  // child's second child is the button back to the menu). Templates are never found by name, so the
  // multiplayer controller reaches it here.
  eng::ObjRef DisconnectedPanel;

  static std::string& GameType();
  static std::map<std::string, std::string>& PlayerNames();
  static std::map<std::string, std::optional<eng::Sprite>>& PlayerImage();
  static eng::CompRef<SceneManagementGame>& SceneManagement();
};
