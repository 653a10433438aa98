/*
 * Controls the splash screen and the board's panels, and gives access to the match-wide game type,
 * names and avatars. Those values live in the current MatchContext, so each accessor looks the
 * context up anew. Start publishes the controller and, on the splash, schedules the way to the
 * menu; the warning panel stops time until Yes or No starts it again.
 */
#include "match/SceneManagementGame.h"

#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "online/MultiPlayer.h"
#include "online/Rejoin.h"
#include "platform/World.h"

// The reference belongs to the context that is current at the call, so it should not be kept
// across a change of context.
std::string& SceneManagementGame::GameType() {
  return MatchContext::Current().sceneManagement.GameType;
}
std::map<std::string, std::string>& SceneManagementGame::PlayerNames() {
  return MatchContext::Current().sceneManagement.PlayerNames;
}
std::map<std::string, std::optional<eng::Sprite>>& SceneManagementGame::PlayerImage() {
  return MatchContext::Current().sceneManagement.PlayerImage;
}
eng::CompRef<SceneManagementGame>& SceneManagementGame::SceneManagement() {
  return MatchContext::Current().sceneManagement.SceneManagement;
}

void SceneManagementGame::Start() {
  // Set before the scene check, so that boards register too: TurnCore passes the colour on turn
  // through this reference.
  SceneManagement() = this;
  if (world().activeScene() != MatchColors::SplashScene) return;
  // A game that restarted in the middle of an online match skips the splash's wait and passes the menu
  // in a short fade on its way back to the board: the match goes on.
  if (Rejoin::Pending(world()))
    invoke(0.0, [this] { world().transition().request(MatchColors::MenuScene, Rejoin::kMenuFadeRate); });
  else
    invoke(2.0, [this] { GoToMenuScene(); });
}

void SceneManagementGame::GoToMenuScene() {
  eng::World& w = world();
  if (w.timeScale() != 1) w.setTimeScale(1);
  eng::Object* multi = w.findWithTag("Multi");
  // The room is left while the controller still exists; the object tagged "Multi" is destroyed
  // afterwards.
  if (MultiPlayer::IsMultiplayer() && MultiPlayer::multiPlayer()) MultiPlayer::multiPlayer()->LeaveRoomMenu();
  if (multi) w.destroy(multi);
  w.transition().request(MatchColors::MenuScene, 2);
}

void SceneManagementGame::PopUpWarning() {
  world().setTimeScale(0);
  if (eng::Object* box = WarningBox.get()) box->setActive(true);
}

void SceneManagementGame::Yes() {
  world().setTimeScale(1);
  GoToMenuScene();
}

void SceneManagementGame::No() {
  world().setTimeScale(1);
  if (eng::Object* box = WarningBox.get()) box->setActive(false);
}

void SceneManagementGame::ClosePanel(eng::Object& obj) { obj.setActive(false); }

void SceneManagementGame::OpnChatBox() {
  if (eng::Object* box = ChatBox.get()) box->setActive(true);
}
