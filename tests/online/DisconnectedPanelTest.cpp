/*
 * Loads the Ludo and the snakes board in turn, makes a live panel from the template its controller
 * holds, and follows the panel's button back to the menu.
 */
#include <gtest/gtest.h>

#include "../support/Harness.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"

namespace {

TEST(DisconnectedPanel, EachBoardCarriesATemplateOnlyItsControllerReachesWithAButtonBackToTheMenu) {
  for (const std::string& scene : {MatchColors::LudoScene, MatchColors::SnakeScene}) {
    // A fresh game for each board, since each pass ends in the menu scene.
    Harness h;
    h.load(scene);
    h.frame();
    SceneManagementGame& controller = *SceneManagementGame::SceneManagement().get();
    eng::Object* templ = controller.DisconnectedPanel.get();
    ASSERT_NE(templ, nullptr) << scene;
    EXPECT_TRUE(templ->isTemplate()) << scene;
    EXPECT_EQ(templ->name(), "DisconnectedPanel") << scene;
    EXPECT_EQ(h.find("DisconnectedPanel"), nullptr) << scene << ": no find by name reaches a template";

    eng::Object& panel = h.world().instantiate(*templ);
    ASSERT_NE(panel.child(0), nullptr) << scene;
    // The button is the second child of the panel's first child; reordering them in either scene
    // breaks this lookup.
    eng::Object* button = panel.child(0)->child(1);
    ASSERT_TRUE(button && button->button) << scene;
    EXPECT_LE(panel.size.x, 720) << scene;
    EXPECT_LE(panel.size.y, 1280) << scene;
    h.frame();
    // The hit at the dice's place is the panel itself, so the dice beneath gets no tap.
    EXPECT_EQ(h.world().input().hitTest(h.find("Dice")->worldPosition()), &panel) << scene << ": covers the board";
    ASSERT_TRUE(h.tap(*button)) << scene;
    ASSERT_TRUE(h.runUntil([&] { return h.world().activeScene() == MatchColors::MenuScene; }, 3)) << scene;
  }
}

}  // namespace
