/*
 * Checks how scene changes, pausing and the return to the menu behave against game time. Each test
 * boots its own harness, loads a scene and advances simulated seconds, with the controller's
 * methods called directly where one is needed. A scene change shows up in two steps: the
 * transition becomes busy with a target, and the active scene switches only later in the fade.
 */
#include <gtest/gtest.h>

#include "../support/Harness.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "scenes/MenuScene.h"

namespace {

SceneManagementGame& controller() {
  return *SceneManagementGame::SceneManagement().get();
}

TEST(SceneFlow, SplashMovesOnToMenuAfterTwoSecondsAndNotBefore) {
  Harness h;
  h.load("Splash");
  // The two steps straddle the 2 s delay: 1.98 s is just short of it and 1.98 + 0.04 = 2.02 s is
  // just past it.
  h.seconds(1.98);
  EXPECT_FALSE(h.world().transition().busy());
  h.seconds(0.04);
  ASSERT_TRUE(h.world().transition().busy());
  EXPECT_EQ(h.world().transition().target(), "Menu");
  EXPECT_EQ(h.world().activeScene(), "Splash") << "the fade to black comes first";
  h.seconds(0.5);
  EXPECT_EQ(h.world().activeScene(), "Menu");
}

TEST(SceneFlow, PauseFreezesAHalfFinishedWaitAndNoLetsItFinishTheRest) {
  Harness h;
  h.load("Splash");
  h.seconds(1.0);
  controller().PopUpWarning();
  EXPECT_EQ(h.world().timeScale(), 0.0f);
  h.seconds(30);
  EXPECT_FALSE(h.world().transition().busy()) << "the splash delay is frozen";
  controller().No();
  EXPECT_EQ(h.world().timeScale(), 1.0f);
  // Only unpaused time counts: 1.0 + 0.98 = 1.98 s is still short of 2 s, and the next 0.04 s
  // passes it.
  h.seconds(0.98);
  EXPECT_FALSE(h.world().transition().busy());
  h.seconds(0.04);
  EXPECT_TRUE(h.world().transition().busy()) << "the remaining second has run";
}

TEST(SceneFlow, YesResumesTimeBeforeTheFadeAndASecondReturnStartsNoSecondLoad) {
  Harness h;
  int menuLoads = 0;
  // Registered before the first load so that this counting builder is the one that runs when the
  // menu comes up.
  h.world().registerScene("Menu", [&](eng::World& w) {
    ++menuLoads;
    MenuScene::Build(w);
  });
  h.load("Splash");
  controller().PopUpWarning();
  controller().Yes();
  EXPECT_EQ(h.world().timeScale(), 1.0f);
  h.seconds(0.2);
  controller().GoToMenuScene();
  h.seconds(1.5);
  EXPECT_EQ(h.world().activeScene(), "Menu");
  EXPECT_EQ(menuLoads, 1);
}

TEST(SceneFlow, ReturnToMenuDropsTheMultiplayerObjectAndLeavesARoomOnlyOnline) {
  for (bool online : {false, true}) {
    Harness h;
    h.load("Menu");
    h.frame();
    ASSERT_TRUE(MultiPlayer::multiPlayer());
    h.world().loadSceneNow("Splash");
    ASSERT_NE(h.world().findWithTag("Multi"), nullptr) << "the controller survives scene loads";
    // Set after the menu has loaded, because loading the menu turns this flag off.
    MultiPlayer::IsMultiplayer() = online;
    controller().GoToMenuScene();
    h.frame();
    EXPECT_FALSE(MultiPlayer::multiPlayer());
    EXPECT_EQ(h.logged("LeaveRoomMenu"), online);
    h.seconds(1.0);
    EXPECT_EQ(h.world().activeScene(), "Menu");
    h.frame();
    EXPECT_EQ(h.world().findAllWithTag("Multi").size(), 1u) << "the menu brings a fresh controller";
  }
}

TEST(SceneFlow, ClosePanelAndChatBoxOnlyShowAndHide) {
  Harness h;
  h.load("Splash");
  eng::Object& box = h.world().create("ChatBoxForTest");
  box.setActive(false);
  controller().ChatBox = box;
  controller().OpnChatBox();
  EXPECT_TRUE(box.activeSelf());
  controller().ClosePanel(box);
  EXPECT_FALSE(box.activeSelf());
  EXPECT_EQ(h.world().timeScale(), 1.0f);
}

}  // namespace
