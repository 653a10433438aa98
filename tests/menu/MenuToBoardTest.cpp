/*
 * Follows a local match from the menu to the board and back, once for each game. Seats are set up
 * by taps and typing, the start saves them and loads the board, and the board's panels are
 * compared with what was entered. Leaving then loads a new menu, which must rebuild the names,
 * avatars, types and colour lists from the saved seats.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "ai/MachineAI.h"
#include "ludo/DiceAndTurn.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/menu/MenuFixture.h"

namespace {

using MenuToBoard = MenuFixture;

// A local match set up on the menu by taps reaches the chosen board with the seats' colours, names,
// avatars and computer colours, and the way back to the menu brings the same seats back.
TEST_F(MenuToBoard, SeatsReachTheBoardAndComeBackFromIt) {
  struct Case {
    std::string game, scene;
  };
  for (const Case& c : {Case{"Ludo", "GamePlay"}, Case{"Snake", "GamePlaySnake"}}) {
    SCOPED_TRACE(c.game);
    // The Ludo round saves its seats, and without this the Snake round would begin from them
    // instead of from the defaults.
    std::filesystem::remove(SeatFile());
    LoadMenu();
    OpenGameScreen();
    ASSERT_TRUE(h.tap(c.game));
    // Names and avatars sit on the seats screen, so the test switches back and waits out the slide
    // before typing.
    ASSERT_TRUE(h.tap("ChangeGameButton"));
    h.seconds(1.0);
    ASSERT_TRUE(h.type("RedName", "Ace"));
    ASSERT_TRUE(h.type("BlueName", "Bo"));
    ASSERT_TRUE(h.type("GreenName", "Star"));
    for (const char* avatar : {"RedAvatar3", "BlueAvatar5", "GreenAvatar6"}) ASSERT_TRUE(h.tap(avatar));
    SetType("Blue", "COMPUTER");
    SetType("Yellow", "NONE");
    ASSERT_TRUE(h.tap("StartButton"));
    FinishFade();
    ASSERT_EQ(h.world().activeScene(), c.scene);
    h.frame();

    const Colors& colors = c.game == "Ludo" ? DiceAndTurn::colors() : DiceAndTurnSnake::colors();
    bool machine = c.game == "Ludo" ? DiceAndTurn::MachineInvolved() : DiceAndTurnSnake::MachineInvolved();
    // Yellow is on NONE and drops out, while Blue stays in the list although the computer plays
    // it.
    EXPECT_EQ(colors, (Colors{"Red", "Blue", "Green"}));
    EXPECT_EQ(MachineAI::UnderMachine(), Colors{"Blue"});
    EXPECT_TRUE(machine);
    const std::vector<std::pair<std::string, std::string>> seats{
        {"Red", "Ace"}, {"Blue", "Bo"}, {"Green", "Star"}};
    // Avatar names and sprites count from 1, but MarkedAvatar counts from 0, so RedAvatar3 shows
    // as sprite 3 here and as position 2 back on the menu.
    const std::vector<std::string> avatars{"3", "5", "6"};
    for (size_t i = 0; i < seats.size(); ++i) {
      eng::Object* panel = h.find(seats[i].first + "Panel");
      ASSERT_NE(panel, nullptr) << seats[i].first;
      EXPECT_EQ(panel->child(1)->text->text, seats[i].second);
      EXPECT_EQ(panel->child(0)->image->sprite, (eng::Sprite{avatars[i], "avatar/" + avatars[i]}));
    }

    ASSERT_TRUE(h.tap("LeaveButton"));
    ASSERT_TRUE(h.tap("Yes"));
    FinishFade();
    ASSERT_EQ(h.world().activeScene(), "Menu");
    h.frame();
    EXPECT_EQ(Name("Red"), "Ace");
    EXPECT_EQ(Name("Blue"), "Bo");
    EXPECT_EQ(Name("Yellow"), "");
    EXPECT_EQ(Name("Green"), "Star");
    EXPECT_EQ(MarkedAvatar("Red"), 2);
    EXPECT_EQ(MarkedAvatar("Blue"), 4);
    EXPECT_EQ(MarkedAvatar("Yellow"), 2) << "the default avatar was saved with the seat";
    EXPECT_EQ(MarkedAvatar("Green"), 5);
    EXPECT_EQ(Type("Blue"), "COMPUTER");
    EXPECT_EQ(Type("Yellow"), "NONE");
    EXPECT_EQ(DiceAndTurn::colors(), (Colors{"Red", "Blue", "Green"}));
    // The restored seats fill both games' lists, whichever board was played.
    EXPECT_EQ(DiceAndTurnSnake::colors(), DiceAndTurn::colors());
    EXPECT_EQ(MachineAI::UnderMachine(), Colors{"Blue"});
    EXPECT_FALSE(h.world().music().muted()) << "the menu plays its music again";
    EXPECT_EQ(h.world().findAllWithTag("Multi").size(), 1u);
  }
}

}  // namespace
