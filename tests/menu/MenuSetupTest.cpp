/*
 * Checks the local side of the menu: choosing seat types, game, player count and colours, and what
 * a start hands on to the boards. The tests act mainly through taps and read the results back from
 * static match state, which outlives a scene load, so they load the menu first to bring that state
 * to a known point. There are two ways to start. The seat start works from the seats' types and
 * saves them, while the count-and-colour start hands missing seats to the computer and saves
 * nothing.
 */
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ai/MachineAI.h"
#include "audio/AllAudioSourceAndplay.h"
#include "ludo/DiceAndTurn.h"
#include "match/SceneManagementGame.h"
#include "menu/ScreenSlide.h"
#include "online/MultiPlayer.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/menu/MenuFixture.h"

namespace {

// Seat order, which the tests also use as an index: Red is 0 and Green is 3, both for default
// avatars and for the menu's colour sprites.
const Colors kAll{"Red", "Blue", "Yellow", "Green"};

using MenuSetup = MenuFixture;

TEST_F(MenuSetup, LoadWithoutSavedSeatsResetsTheMatchAndGivesEachSeatItsDefaultAvatar) {
  // Leftovers of an online match and of a computer match.
  MultiPlayer::IsMultiplayer() = true;
  DiceAndTurn::colors() = {"Green"};
  DiceAndTurnSnake::colors() = {"Blue", "Red"};
  MachineAI::UnderMachine() = {"Red"};
  MachineAI::MachineTurn() = true;
  DiceAndTurn::MachineInvolved() = DiceAndTurnSnake::MachineInvolved() = true;
  SceneManagementGame::PlayerNames() = {{"Pink", "Old"}};
  SceneManagementGame::GameType() = "Snake";
  h.world().music().setMuted(true);

  // The values above are set before the load, so the checks below prove that the load itself
  // replaced them. The game type is the exception and has to survive.
  LoadMenu();

  EXPECT_FALSE(MultiPlayer::IsMultiplayer());
  EXPECT_EQ(DiceAndTurn::colors(), kAll);
  EXPECT_EQ(DiceAndTurnSnake::colors(), kAll);
  EXPECT_TRUE(MachineAI::UnderMachine().empty());
  EXPECT_FALSE(MachineAI::MachineTurn());
  EXPECT_FALSE(DiceAndTurn::MachineInvolved());
  EXPECT_FALSE(DiceAndTurnSnake::MachineInvolved());
  EXPECT_EQ(Menu().MaxSelect, 1);
  EXPECT_FALSE(h.world().music().muted());
  EXPECT_EQ(h.world().music().volume(), 1.0f);
  EXPECT_EQ(SceneManagementGame::GameType(), "Snake") << "the menu opens on the last game type";
  EXPECT_TRUE(h.find("SnakeHighlight")->activeSelf());
  EXPECT_FALSE(h.find("LudoHighlight")->activeSelf());
  ASSERT_EQ(SceneManagementGame::PlayerNames().size(), 4u);
  for (size_t i = 0; i < kAll.size(); ++i) {
    const std::string& color = kAll[i];
    EXPECT_EQ(Type(color), "PLAYER");
    EXPECT_EQ(SceneManagementGame::PlayerNames().at(color), "");
    EXPECT_EQ(MarkedAvatar(color), static_cast<int>(i)) << color;
    EXPECT_EQ(SceneManagementGame::PlayerImage().at(color), Avatar(color, i).image->sprite) << color;
  }
  EXPECT_FALSE(eng::DataFolder::exists(SeatFile())) << "loading writes nothing";
}

// Each tap steps a label from PLAYER to COMPUTER to NONE and back to PLAYER. A computer seat keeps
// its place in the colour lists, NONE removes the colour, and PLAYER appends it again, so Red ends
// up behind Green.
TEST_F(MenuSetup, TypeCycleMovesTheColourToTheEndAndTheStartClearsStaleComputerFlags) {
  LoadMenu();
  ASSERT_TRUE(h.tap(TypeLabel("Red")));
  EXPECT_EQ(Type("Red"), "COMPUTER");
  EXPECT_EQ(DiceAndTurn::colors(), kAll);
  EXPECT_EQ(MachineAI::UnderMachine(), Colors{"Red"});
  EXPECT_TRUE(DiceAndTurn::MachineInvolved() && DiceAndTurnSnake::MachineInvolved());

  ASSERT_TRUE(h.tap(TypeLabel("Red")));
  EXPECT_EQ(Type("Red"), "NONE");
  EXPECT_EQ(DiceAndTurn::colors(), (Colors{"Blue", "Yellow", "Green"}));
  EXPECT_EQ(DiceAndTurnSnake::colors(), (Colors{"Blue", "Yellow", "Green"}));
  EXPECT_TRUE(MachineAI::UnderMachine().empty());
  EXPECT_TRUE(DiceAndTurn::MachineInvolved() && DiceAndTurnSnake::MachineInvolved())
      << "the computer flags stay set when the computer's seat is switched off";

  ASSERT_TRUE(h.tap(TypeLabel("Red")));
  EXPECT_EQ(Type("Red"), "PLAYER");
  EXPECT_EQ(DiceAndTurn::colors(), (Colors{"Blue", "Yellow", "Green", "Red"}));
  EXPECT_EQ(DiceAndTurnSnake::colors(), (Colors{"Blue", "Yellow", "Green", "Red"}));
  EXPECT_TRUE(MachineAI::UnderMachine().empty());

  // No computer seat is left by now, so the start has to turn off both flags that the taps left
  // on.
  ASSERT_TRUE(h.tap("StartButton"));
  EXPECT_FALSE(DiceAndTurn::MachineInvolved());
  EXPECT_FALSE(DiceAndTurnSnake::MachineInvolved());
  EXPECT_EQ(h.world().transition().target(), "GamePlay");
}

TEST_F(MenuSetup, SeatStartIsRefusedWithoutTwoRivalsOrWithoutAPlayer) {
  struct Case {
    std::array<const char*, 4> types;
    std::string message;
  };
  // Computer seats count towards the two needed, so one player alone or one computer alone fails
  // that check. Two computers pass it and fail only for lack of a player. With all seats on NONE
  // both conditions fail, and the message about rivals wins.
  const std::vector<Case> cases{
      {{"PLAYER", "NONE", "NONE", "NONE"}, "Please select atleast two rivals"},
      {{"NONE", "NONE", "NONE", "NONE"}, "Please select atleast two rivals"},
      {{"NONE", "COMPUTER", "NONE", "NONE"}, "Please select atleast two rivals"},
      {{"COMPUTER", "COMPUTER", "NONE", "NONE"}, "Select a player also"},
      {{"COMPUTER", "COMPUTER", "COMPUTER", "COMPUTER"}, "Select a player also"},
  };
  for (const Case& c : cases) {
    LoadMenu();
    // Refused starts save nothing, so each case begins again with all seats on PLAYER; reaching
    // NONE then takes two taps.
    for (size_t i = 0; i < 4; ++i) SetType(kAll[i], c.types[i]);
    ASSERT_TRUE(h.tap("StartButton"));
    EXPECT_EQ(AlertText(), c.message) << c.types[0] << " " << c.types[1];
    EXPECT_FALSE(h.world().transition().busy()) << "no board is loaded";
    EXPECT_FALSE(eng::DataFolder::exists(SeatFile())) << "nothing is saved";
    // Outlasts the 2 s alert, since a slot that is still occupied would drop the next case's
    // message.
    h.seconds(2.1);
  }
}

TEST_F(MenuSetup, AlertSlotHoldsOneMessageForTwoSeconds) {
  LoadMenu();
  SetType("Blue", "NONE");
  SetType("Yellow", "NONE");
  SetType("Green", "NONE");
  ASSERT_TRUE(h.tap("StartButton"));
  Menu().ShowAlert("Sorry! can't create room with this name");
  ASSERT_EQ(h.find("AlertArea")->childCount(), 1u);
  EXPECT_EQ(AlertText(), "Please select atleast two rivals") << "the second message is dropped";
  EXPECT_TRUE(ShownAlert()->activeInHierarchy());
  EXPECT_EQ(ShownAlert()->transform.position, (eng::Vec3{0, 0, 0}));

  // The two waits straddle the 2 s limit: 1.9 s is short of it, 1.9 + 0.15 = 2.05 s is past it.
  h.seconds(1.9);
  EXPECT_NE(ShownAlert(), nullptr) << "still shown before 2 s";
  h.seconds(0.15);
  EXPECT_EQ(ShownAlert(), nullptr);
  EXPECT_FALSE(Menu()._GLobalAlert);

  Menu().ShowAlert("This room isn't allowed to join");
  EXPECT_EQ(AlertText(), "This room isn't allowed to join") << "the freed slot takes the next message";
}

TEST_F(MenuSetup, SeatStartPlaysItsEffectAndLoadsTheChosenBoard) {
  struct Case {
    std::string game, effect, scene;
  };
  for (const Case& c : {Case{"Ludo", "end", "GamePlay"}, Case{"Snake", "Loose", "GamePlaySnake"}}) {
    LoadMenu();
    OpenGameScreen();
    ASSERT_TRUE(h.tap(c.game));
    EXPECT_EQ(SceneManagementGame::GameType(), c.game);
    EXPECT_TRUE(h.find(c.game + "Highlight")->activeSelf());
    EXPECT_NE(h.find("LudoHighlight")->activeSelf(), h.find("SnakeHighlight")->activeSelf())
        << "one game type is highlighted";
    // Forgets sounds from the taps before, so that the comparison sees only what the start plays.
    h.sound().clear();
    ASSERT_TRUE(h.tap("StartButton"));
    EXPECT_EQ(h.sound().effects(),
              std::vector<std::string>{AllAudioSourceAndplay::instance()->ClipFor(c.effect)});
    FinishFade();
    EXPECT_EQ(h.world().activeScene(), c.scene);
  }
}

// When fewer colours than the count are chosen, the unchosen ones are added in seat order until
// the count is reached. For a count of 3 with Red and Yellow chosen, one seat is missing and Blue
// is the first unchosen colour, so the Ludo list becomes Red, Yellow, Blue. Only the chosen game's
// list grows; the other keeps just the player's colours.
TEST_F(MenuSetup, CountAndColourStartGivesTheMissingSeatsToTheComputer) {
  struct Case {
    std::string name, game;
    std::string count;  // empty: no count chosen
    Colors dropped;     // colours tapped off, all four being chosen after load
    // Expected colour lists of the two boards, in turn order as stored, and the colours handed to
    // the computer.
    Colors ludo, snake, computer;
    // Expected value of both MachineInvolved flags; compared only when the start is accepted.
    bool machine;
    std::string scene;  // empty: refused with the alert
  };
  const std::vector<Case> cases{
      {"only Blue of four, Ludo",
       "Ludo",
       "4",
       {"Red", "Yellow", "Green"},
       {"Blue", "Red", "Yellow", "Green"},
       {"Blue"},
       {"Red", "Yellow", "Green"},
       true,
       "GamePlay"},
      {"only Blue of four, Snake",
       "Snake",
       "4",
       {"Red", "Yellow", "Green"},
       {"Blue"},
       {"Blue", "Red", "Yellow", "Green"},
       {"Red", "Yellow", "Green"},
       true,
       "GamePlaySnake"},
      {"two of three",
       "Ludo",
       "3",
       {"Blue", "Green"},
       {"Red", "Yellow", "Blue"},
       {"Red", "Yellow"},
       {"Blue"},
       true,
       "GamePlay"},
      {"count matches colours",
       "Ludo",
       "3",
       {"Red"},
       {"Blue", "Yellow", "Green"},
       {"Blue", "Yellow", "Green"},
       {},
       false,
       "GamePlay"},
      {"more colours than the count", "Ludo", "2", {}, kAll, kAll, {}, true, "GamePlay"},
      {"no count chosen", "Ludo", "", {}, kAll, kAll, {}, false, ""},
      {"no colour chosen", "Ludo", "2", kAll, {}, {}, {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadMenu();
    OpenGameScreen();
    ASSERT_TRUE(h.tap(c.game));
    if (!c.count.empty()) {
      ASSERT_TRUE(h.tap(c.count));
    }
    // These taps deselect, because the load leaves all four colours chosen. The colours that
    // remain keep their order.
    for (const std::string& color : c.dropped) ASSERT_TRUE(h.tap(ColorControl(color)));
    // Set after the taps, so that only the start itself can be what clears them.
    MultiPlayer::IsMultiplayer() = true;
    MachineAI::MachineTurn() = true;
    h.sound().clear();
    ASSERT_TRUE(h.tap("QuickStartButton"));
    EXPECT_FALSE(MultiPlayer::IsMultiplayer());
    EXPECT_EQ(DiceAndTurn::colors(), c.ludo);
    EXPECT_EQ(DiceAndTurnSnake::colors(), c.snake);
    EXPECT_EQ(MachineAI::UnderMachine(), c.computer);
    EXPECT_TRUE(h.sound().effects().empty()) << "this start plays no effect";
    if (c.scene.empty()) {
      EXPECT_EQ(AlertText(), "Please select players and colors!");
      EXPECT_FALSE(h.world().transition().busy());
      // Lets the alert expire, so that the next refused case can show its own.
      h.seconds(2.1);
      continue;
    }
    EXPECT_EQ(DiceAndTurn::MachineInvolved(), c.machine);
    EXPECT_EQ(DiceAndTurnSnake::MachineInvolved(), c.machine);
    // With computer seats in play the value of MachineTurn is left unchecked here.
    if (!c.machine) {
      EXPECT_FALSE(MachineAI::MachineTurn());
    }
    // Reached only with a count chosen; std::stoi would throw on the empty string of the refused
    // case.
    EXPECT_EQ(MultiPlayer::multiPlayer()->PlayerCount, std::stoi(c.count));
    FinishFade();
    EXPECT_EQ(h.world().activeScene(), c.scene);
    EXPECT_FALSE(eng::DataFolder::exists(SeatFile())) << "this start saves no seats";
  }
}

TEST_F(MenuSetup, CountAndColourControlsShowTheChoiceAndStopAtTheCount) {
  LoadMenu();
  OpenGameScreen();
  // The second tap replaces the first choice, so 2 must fall back to its normal picture and the
  // limit must become 3.
  ASSERT_TRUE(h.tap("2"));
  ASSERT_TRUE(h.tap("3"));
  EXPECT_EQ(h.find("2")->image->sprite, Menu().playerNormal);
  EXPECT_EQ(h.find("3")->image->sprite, Menu().playerSelcted);
  EXPECT_EQ(Menu().MaxSelect, 3);
  EXPECT_EQ(MultiPlayer::multiPlayer()->PlayerCount, 3);

  // All four colours are chosen after the load, so this round empties the lists and gives the
  // controls their plain look.
  for (const char* color : {"Red", "Blue", "Yellow", "Green"}) ASSERT_TRUE(h.tap(ColorControl(color)));
  EXPECT_TRUE(DiceAndTurn::colors().empty());
  EXPECT_TRUE(ColorControl("Blue").compareTag("Untagged"));
  EXPECT_EQ(ColorControl("Blue").image->sprite, Menu().colorsNomal[1]);

  // The lists follow the order of the taps, not seat order. The first three taps fill the count of
  // 3, and the fourth still lands on its control but selects nothing.
  for (const char* color : {"Green", "Blue", "Red", "Yellow"}) ASSERT_TRUE(h.tap(ColorControl(color)));
  EXPECT_EQ(DiceAndTurn::colors(), (Colors{"Green", "Blue", "Red"})) << "Yellow is past the count";
  EXPECT_EQ(DiceAndTurnSnake::colors(), DiceAndTurn::colors());
  EXPECT_TRUE(ColorControl("Red").compareTag("Selected"));
  EXPECT_EQ(ColorControl("Red").image->sprite, Menu().colorsSelected[0]);
  EXPECT_TRUE(ColorControl("Yellow").compareTag("Untagged"));
}

TEST_F(MenuSetup, ColourControlsAgreeWithTheRestoredSeats) {
  // Each entry pairs a seat index with its type: Red is a player, Yellow a computer, Blue and
  // Green are off. A computer seat counts as a chosen colour just like a player's.
  WriteRaw(SeatFile(), "`0`PLAYER;`1`NONE;`2`COMPUTER;`3`NONE;\n");
  LoadMenu();
  for (const std::string& color : kAll) {
    bool listed = color == "Red" || color == "Yellow";
    EXPECT_EQ(ColorControl(color).compareTag("Selected"), listed) << color;
  }
}

TEST_F(MenuSetup, ScreenSwitchSlidesBetweenTheSeatsAndTheGameScreen) {
  LoadMenu();
  eng::Object& label = *h.find("ChangeGameButton")->child(0);
  eng::Object& menuScreen = *h.find("Menu");
  eng::Object& gameScreen = *h.find("GameSelect");
  // A tap reports false when the control cannot be reached, which is how this test tells which
  // screen is in front.
  EXPECT_FALSE(h.tap("Snake")) << "the game screen starts away";

  ASSERT_TRUE(h.tap("ChangeGameButton"));
  EXPECT_EQ(label.text->text, "MENU");
  EXPECT_TRUE(menuScreen.animator->getBool("Change"));
  EXPECT_TRUE(gameScreen.animator->getBool("Change"));
  // Gives the slide time to finish before positions are compared. The screen in use rests near x =
  // 0, and the seats screen leaves to the left.
  h.seconds(1.0);
  EXPECT_LT(std::abs(gameScreen.transform.position.x), 1.0f);
  EXPECT_LT(menuScreen.transform.position.x, -700.0f);
  EXPECT_FALSE(h.tap(TypeLabel("Red"))) << "the seats are away";
  EXPECT_TRUE(h.tap("Snake"));

  ASSERT_TRUE(h.tap("ChangeGameButton"));
  EXPECT_EQ(label.text->text, "CHANGE GAME");
  EXPECT_FALSE(menuScreen.animator->getBool("Change"));
  EXPECT_FALSE(gameScreen.animator->getBool("Change"));
  h.seconds(1.0);
  EXPECT_LT(std::abs(menuScreen.transform.position.x), 1.0f);
  EXPECT_TRUE(h.tap(TypeLabel("Red")));

  // Called directly on the same label, which now reads CHANGE GAME. This switch moves the Rooms
  // screen in place of the seats screen, while the game screen is shared by both switches.
  Menu().changeScreensInMulti(label);
  EXPECT_EQ(label.text->text, "MENU");
  EXPECT_TRUE(h.find("Rooms")->animator->getBool("Change"));
  EXPECT_TRUE(gameScreen.animator->getBool("Change"));
  EXPECT_FALSE(menuScreen.animator->getBool("Change")) << "the online switch leaves the seats alone";
}

// The shown controls: visible objects with a button or a text field.
std::vector<eng::Object*> ShownControls(eng::World& w) {
  // Walks the object trees with an explicit stack, so the controls come out in no drawing order;
  // callers must not rely on it.
  std::vector<eng::Object*> pending = w.roots(), controls;
  while (!pending.empty()) {
    eng::Object* o = pending.back();
    pending.pop_back();
    // Skipping an inactive object also drops its whole subtree, as its children are never pushed.
    if (!o->activeInHierarchy()) continue;
    pending.insert(pending.end(), o->children().begin(), o->children().end());
    if (o->button || o->input) controls.push_back(o);
  }
  return controls;
}

// Treats both objects as upright boxes centred on their world positions. The comparison is strict,
// so touching edges do not count: two boxes 100 wide with centres 100 apart give 100 < 100, which
// is false.
bool Overlap(const eng::Object& a, const eng::Object& b) {
  eng::Vec3 d = a.worldPosition() - b.worldPosition();
  return std::abs(d.x) < (a.size.x + b.size.x) / 2 && std::abs(d.y) < (a.size.y + b.size.y) / 2;
}

// Every control a player sees lies inside the portrait frame, overlaps no other control and is what
// a tap at its centre hits, on the seats screen and on the game screen.
TEST_F(MenuSetup, EveryShownControlIsTappedWhereItIsDrawn) {
  LoadMenu();
  auto checkShownControls = [this](const char* screen) {
    std::vector<eng::Object*> controls = ShownControls(h.world());
    // Keeps the loop below from passing on an empty or nearly empty list.
    EXPECT_GT(controls.size(), 10u) << screen;
    for (size_t i = 0; i < controls.size(); ++i) {
      eng::Object* o = controls[i];
      eng::Vec3 c = o->worldPosition();
      // The frame is 720 by 1280 and centred on the origin, so each half-extent is measured from
      // zero. A control 100 wide centred at x = 310 reaches exactly 360 and still fits.
      EXPECT_LE(std::abs(c.x) + o->size.x / 2, 360.0f) << screen << ": " << o->name();
      EXPECT_LE(std::abs(c.y) + o->size.y / 2, 640.0f) << screen << ": " << o->name();
      EXPECT_EQ(h.world().input().hitTest(c), o) << screen << ": " << o->name();
      // Starting at i + 1 compares each pair once and never a control with itself.
      for (size_t j = i + 1; j < controls.size(); ++j)
        EXPECT_FALSE(Overlap(*o, *controls[j]))
            << screen << ": " << o->name() << " and " << controls[j]->name();
    }
  };
  checkShownControls("seats");
  ASSERT_TRUE(h.tap("ChangeGameButton"));
  // The positions are read once, so the slide must be over before the second check.
  h.seconds(1.5);
  checkShownControls("game");
  EXPECT_TRUE(h.world().input().tapAt(h.find("Snake")->worldPosition()));
  EXPECT_EQ(SceneManagementGame::GameType(), "Snake");
}

TEST_F(MenuSetup, RestartDropsTheMultiplayerControllerAndReloadsTheMenu) {
  LoadMenu();
  // An ObjRef turns false once its object is destroyed, so it can be tested after the restart,
  // when a plain pointer would dangle.
  eng::ObjRef oldMulti = h.world().findWithTag("Multi");
  // An unsaved change, so that finding Red on PLAYER at the end proves the menu was built afresh.
  SetType("Red", "NONE");
  ASSERT_TRUE(h.tap("RestartButton"));
  // The controller has to be gone one frame after the tap, while the change to the new menu is
  // still pending.
  h.frame();
  EXPECT_FALSE(oldMulti);
  EXPECT_FALSE(MultiPlayer::multiPlayer());
  EXPECT_EQ(h.world().transition().target(), "Menu");
  FinishFade();
  // Lets the new menu run its first frame before its own controller is looked for.
  h.frame();
  EXPECT_EQ(h.world().findAllWithTag("Multi").size(), 1u);
  EXPECT_TRUE(MultiPlayer::multiPlayer());
  EXPECT_EQ(Type("Red"), "PLAYER") << "a fresh menu, nothing was saved";
  EXPECT_EQ(DiceAndTurn::colors(), kAll);
}

}  // namespace
