/*
 * Follows the turn from the load of a board through rolls, passes, series of sixes and blocked
 * colours, and then the records written for other devices. Rolls are scripted and tapped, and many
 * tests step the clock to just before and just after a deadline to pin it down. Where a replaced
 * six or a record number is drawn, that draw is scripted separately from the dice face. Online
 * tests set the local colour and the room's players before the load.
 */
#include "LudoFixture.h"
#include "online/TurnRecord.h"

namespace {

using Names = std::vector<std::string>;

TEST(LudoTurns, TheBoardStartsWithTheFirstColourAndMutesTheMusicOnALaterFrame) {
  // Green stands for a block left over from an earlier match; loading the board must clear it.
  LudoBoard b({"Blue", "Red"}, {.beforeLoad = [] { DiceAndTurn::blockedColors() = {"Green"}; }});
  DiceAndTurn& t = b.turn();
  EXPECT_TRUE(DiceAndTurn::blockedColors().empty());
  EXPECT_EQ(t.IsTurnOf, "Blue");
  EXPECT_EQ(t.val, 0);
  EXPECT_EQ(b.h.find("Dice")->transform.position, (eng::Vec3{107, -281, 0}));
  EXPECT_EQ(SceneManagementGame::SceneManagement()->IsTurnOf, "Blue");
  EXPECT_TRUE(SceneManagementGame::SceneManagement()->Canvas == t.Canvas);
  EXPECT_EQ(b.h.find("RedPanel")->child(1)->text->text, "Red player");
  EXPECT_EQ(b.h.find("BluePanel")->child(1)->text->text, "Blue player");
  // Read before any frame has run after the load; the single frame below is enough for the timer
  // to fire.
  EXPECT_FALSE(b.h.world().music().muted()) << "muted only after a zero-length timer";
  b.h.frame();
  EXPECT_TRUE(b.h.world().music().muted());
  // Muting leaves the volume setting as it is.
  EXPECT_EQ(b.h.world().music().volume(), 1.0f);
  EXPECT_TRUE(b.h.find("cahcha")->activeSelf()) << "a person may roll";
  b.roll(3);
  b.h.frame();
  EXPECT_FALSE(b.h.find("cahcha")->activeSelf()) << "no prompt while the dice rolls";
}

TEST(LudoTurns, ARollThatCannotBeUsedPassesTheTurnOneSecondAfterTheRoll) {
  LudoBoard b({"Red", "Blue"});
  DiceAndTurn& t = b.turn();
  ASSERT_TRUE(b.roll(3));
  EXPECT_EQ(b.h.sound().effectCount("dice"), 1u);
  EXPECT_EQ(b.h.find("DiceAmt")->text->text, "3");
  EXPECT_TRUE(b.h.find("DiceFace")->animator->getBool("Shake"));
  // Tapped at once, while the first roll is still showing; the unchanged sound count proves the
  // refusal.
  b.h.tap("Dice");
  EXPECT_EQ(b.h.sound().effectCount("dice"), 1u) << "a second roll is refused while the dice rolls";
  b.h.seconds(0.5 + Harness::kFrame);
  EXPECT_FALSE(b.h.find("DiceFace")->animator->getBool("Shake"));
  EXPECT_EQ(b.h.find("DiceFace")->image->sprite.name, "dice/3");
  EXPECT_FALSE(b.choose("Red1")) << "a base ghuti needs a 6";
  EXPECT_TRUE(b.h.logged("Returning"));
  // With the half second and one frame already gone this reaches about 0.95 s, short of the
  // deadline; the next 0.1 s crosses it.
  b.h.seconds(0.43);
  EXPECT_EQ(t.IsTurnOf, "Red") << "not before 1.0 s";
  b.h.seconds(0.1);
  EXPECT_EQ(t.IsTurnOf, "Blue");
  EXPECT_EQ(t.DestValue, 0);
  EXPECT_TRUE(t.allowDice);
  EXPECT_EQ(b.h.find("TurnOffText")->text->text, "Turn for:Blue");
  EXPECT_EQ(SceneManagementGame::SceneManagement()->IsTurnOf, "Blue");
  EXPECT_EQ(b.h.find("Dice")->transform.position, (eng::Vec3{107, -281, 0}));
}

TEST(LudoTurns, ASixFromTheBaseEntersTheStartCellInOnePointFiveSecondsAndRollsAgain) {
  LudoBoard b({"Red", "Blue"});
  DiceAndTurn& t = b.turn();
  b.rollAndShow(6);
  for (const char* g : {"Red1", "Red2", "Red3", "Red4"})
    EXPECT_TRUE(b.h.find(g)->animator->getBool("Blink")) << g;
  // All four ghutis could enter with this roll, so it stays open until one is tapped.
  EXPECT_FALSE(t.AllowMove) << "a 6 is never chosen automatically";
  ASSERT_TRUE(b.choose("Red2"));
  EXPECT_FALSE(b.h.find("Red1")->animator->getBool("Blink"));
  EXPECT_FALSE(b.choose("Red1")) << "one ghuti per roll";
  // Just before the end of the 1.5 s entry. Cell 1 lists the ghuti from early on, but InBoard and
  // the dice wait until the entry is over.
  b.h.seconds(1.45);
  EXPECT_FALSE(b.data("Red2").InBoard);
  EXPECT_EQ(b.on(1), Names{"Red2"});
  EXPECT_FALSE(t.allowDice);
  b.h.seconds(0.1);
  EXPECT_TRUE(b.data("Red2").InBoard);
  EXPECT_EQ(b.cellOf("Red2"), 1);
  EXPECT_TRUE(t.allowDice);
  EXPECT_EQ(t.IsTurnOf, "Red") << "a 6 rolls again";
  EXPECT_EQ(b.h.sound().effectCount("six"), 1u) << "once per roll, not once per frame";
  eng::Vec3 gap = b.h.find("Red2")->worldPosition() - b.h.find("1")->worldPosition();
  EXPECT_LT(gap.length(), 0.5f);
}

TEST(LudoTurns, TheThirdSixInARowBecomesOneToFiveAndAFourthSixStartsANewSeries) {
  LudoBoard b({"Red", "Blue"});
  DiceAndTurn& t = b.turn();
  // Two sixes, each bringing out one ghuti, leave Red on turn with a series of two.
  for (const char* g : {"Red1", "Red2"}) {
    b.rollAndShow(6);
    ASSERT_TRUE(b.choose(g));
    ASSERT_TRUE(b.settle());
  }
  EXPECT_EQ(t.consesutiveSix.size(), 2u);
  // Scripts the replacement, a separate draw whose upper bound of 6 is excluded. It must be queued
  // before the roll, because the third six is replaced as soon as it falls.
  b.h.random().script(1, 6, {4});
  b.rollAndShow(6);
  EXPECT_EQ(t.DestValue, 4);
  EXPECT_EQ(b.h.find("DiceAmt")->text->text, "4");
  EXPECT_TRUE(t.consesutiveSix.empty());
  // Both Red ghutis stand on cell 1 and could use the 4, so one has to be tapped: 1 + 4 = 5.
  ASSERT_TRUE(b.choose("Red1"));
  ASSERT_TRUE(b.settle());
  EXPECT_EQ(b.cellOf("Red1"), 5);
  EXPECT_EQ(t.IsTurnOf, "Blue") << "the replaced six keeps no turn";
  // Blue's six starts from an empty series and is therefore kept as a 6.
  b.rollAndShow(6);
  EXPECT_EQ(t.DestValue, 6);
  EXPECT_EQ(t.consesutiveSix.size(), 1u);
}

TEST(LudoTurns, ASixWithNoLegalMovePassesTheTurnAndStillCountsTowardsThreeInARow) {
  LudoBoard b({"Red", "Blue"});
  DiceAndTurn& t = b.turn();
  // A six would carry 55, 56 and 57 past the final cell 58, Red4 has finished and the base is
  // empty, so nothing can move.
  b.place("Red1", 55);
  b.place("Red2", 56);
  b.place("Red3", 57);
  b.place("Red4", 58);
  b.h.frame();
  ASSERT_TRUE(b.roll(6));
  // 0.95 s and then 0.1 s bracket the one-second deadline for passing the turn.
  b.h.seconds(0.95);
  EXPECT_EQ(t.IsTurnOf, "Red");
  b.h.seconds(0.1);
  EXPECT_EQ(t.IsTurnOf, "Blue");
  // The series is not cleared when the turn passes to another colour.
  EXPECT_EQ(t.consesutiveSix, Names{"six"});
  b.rollAndShow(6);
  ASSERT_TRUE(b.choose("Blue1"));
  ASSERT_TRUE(b.settle());
  EXPECT_EQ(t.consesutiveSix.size(), 2u);
  // Red's six, Blue's first and now Blue's second make three, so this draw replaces the last one.
  b.h.random().script(1, 6, {2});
  b.rollAndShow(6);
  EXPECT_EQ(t.DestValue, 2) << "the third six in a row counts Red's six";
}

TEST(LudoTurns, TheTurnOrderSkipsABlockedColour) {
  LudoBoard b({"Red", "Blue", "Yellow"});
  DiceAndTurn& t = b.turn();
  // 64 is Blue's final cell; with all four there the colour finishes and is blocked.
  for (const char* g : {"Blue1", "Blue2", "Blue3", "Blue4"}) b.place(g, 64);
  b.h.frames(2);
  ASSERT_EQ(DiceAndTurn::blockedColors(), Names{"Blue"});
  EXPECT_FALSE(b.h.find("WinnerPanel")->activeSelf()) << "two colours still play";
  Names order{t.IsTurnOf};
  // None of these faces brings a ghuti out of the base, so each roll only passes the turn.
  for (int face : {3, 2, 1}) {
    ASSERT_TRUE(b.roll(face));
    // DestValue returns to 0 when the turn passes, which ends the wait whichever colour comes
    // next.
    ASSERT_TRUE(b.h.runUntil([&] { return t.DestValue == 0; }, 1.2));
    order.push_back(t.IsTurnOf);
  }
  EXPECT_EQ(order, (Names{"Red", "Yellow", "Red", "Yellow"}));
}

TEST(LudoTurns, AColourBlockedDuringItsLastStepLosesTheRollItHadEarned) {
  LudoBoard b({"Red", "Blue", "Yellow"});
  DiceAndTurn& t = b.turn();
  for (const char* g : {"Red1", "Red2", "Red3"}) b.place(g, 58);
  // One step short of 58, so the roll of 1 finishes the colour.
  b.place("Red4", 57);
  b.h.frame();
  b.rollAndShow(1);
  // The bonus is granted when the ghuti is chosen, before it arrives. The block set on arrival has
  // to win over it when the turn is checked.
  EXPECT_TRUE(t.bonusRoll) << "the one ghuti on the board is chosen by itself and arrives exactly";
  ASSERT_TRUE(b.settle());
  EXPECT_EQ(DiceAndTurn::blockedColors(), Names{"Red"});
  EXPECT_EQ(t.IsTurnOf, "Blue");
}

TEST(LudoTurns, EveryRollWritesARollRecordWithAlternatingLettersAlsoInALocalMatch) {
  LudoBoard b({"Red", "Blue"}, {.multiPlayer = true});
  ASSERT_TRUE(MultiPlayer::multiPlayer());
  // A reference, so each later read sees the record as it is then; push_back below stores a copy.
  std::string& record = MultiPlayer::multiPlayer()->DataToBeSent;
  EXPECT_EQ(record, "f,n,f,n");
  std::vector<std::string> seen;
  // Nobody can leave the base with these faces, so each roll simply passes. The three equal ones
  // show that the letter and the number change even when the face does not.
  for (int face : {3, 3, 3, 5}) {
    ASSERT_TRUE(b.roll(face));
    seen.push_back(record);
    b.settle();
  }
  const char* letters[] = {"f", "k", "f", "k"};
  for (size_t i = 0; i < seen.size(); ++i) {
    std::vector<std::string> f = fields(seen[i]);
    ASSERT_EQ(f.size(), 6u) << seen[i];
    EXPECT_EQ(f[0], "t");
    EXPECT_EQ(f[1], i < 3 ? "3" : "5");
    EXPECT_EQ(f[2], letters[i]);
    EXPECT_EQ(f[3], "n");
    EXPECT_EQ(f[4], b.h.world().deviceId());
    // The last field is a random number from 100000 up to, but not including, 9000000.
    int number = std::stoi(f[5]);
    EXPECT_GE(number, 100000);
    EXPECT_LT(number, 9000000);
  }
  EXPECT_NE(seen[0], seen[1]) << "equal rolls, different records";
  EXPECT_EQ(b.turn().sendAbleDest, 5);
  b.rollAndShow(6);
  ASSERT_TRUE(b.choose("Red1"));
  // A choice record would begin with "f"; the "t" shows that the roll's record is still in place.
  EXPECT_EQ(fields(record)[0], "t") << "a local choice writes no choice record";
}

TEST(LudoTurns, OnlineOnlyTheColourOfThisDeviceRollsAndChoosesAndTheChoiceIsRecorded) {
  LudoBoard b({"Red", "Blue"}, {.multiPlayer = true, .beforeLoad = [] {
                                  MultiPlayer::IsMultiplayer() = true;
                                  // Blue sits at this device while Red is on turn, so both the
                                  // dice and Red's ghutis must refuse its taps.
                                  MultiPlayer::MineIs() = "Blue";
                                }});
  DiceAndTurn& t = b.turn();
  b.h.frame();
  EXPECT_FALSE(b.h.find("cahcha")->activeSelf());
  b.roll(6);
  EXPECT_EQ(b.h.sound().effectCount("dice"), 0u);
  EXPECT_TRUE(b.h.logged("Not your turn"));
  EXPECT_EQ(t.DestValue, 0);
  b.h.tap("Red1");
  EXPECT_TRUE(b.h.logged("Not your ghuti"));
  // Switching the local colour on the same board shows that only this setting stood in the way.
  MultiPlayer::MineIs() = "Red";
  b.h.frame();
  EXPECT_TRUE(b.h.find("cahcha")->activeSelf());
  // Two numbers are drawn: the roll's record takes 123456 and the choice's record 654321, which is
  // why the record checked below ends in the second.
  b.h.random().script(100000, 9000000, {123456, 654321});
  b.rollAndShow(6);
  ASSERT_TRUE(b.choose("Red3"));
  EXPECT_EQ(MultiPlayer::GhutiValueSent(), "Red3");
  // The choice record carries the roll, 6, followed by the "t" flag and the name of the chosen
  // ghuti.
  EXPECT_EQ(MultiPlayer::multiPlayer()->DataToBeSent, "f,6,t,Red3," + b.h.world().deviceId() + ",654321");
}

TEST(LudoTurns, AnOnlineBoardFillsThePanelsFromTheRoomsPlayersAndShowsOnlyTheLocalChatControl) {
  LudoBoard b({"Red", "Blue"}, {.multiPlayer = true, .beforeLoad = [] {
                                  MultiPlayer::IsMultiplayer() = true;
                                  MultiPlayer::MineIs() = "Blue";
                                  // The room's players must be there before the load, since the
                                  // panels are read below without running a frame.
                                  MultiPlayer::multiPlayer()->_players = {
                                      {1, "Ann", {{"col", std::string("Red")}}, false},
                                      {2, "Bob", {{"col", std::string("Blue")}}, true}};
                                }});
  EXPECT_EQ(b.h.find("RedPanel")->child(1)->text->text, "Ann") << "not the menu's seat names";
  EXPECT_EQ(b.h.find("BluePanel")->child(1)->text->text, "Bob");
  // Child 3 of a panel is its chat control, shown for Blue alone because Blue is the local colour.
  EXPECT_FALSE(b.h.find("RedPanel")->child(3)->activeSelf());
  EXPECT_TRUE(b.h.find("BluePanel")->child(3)->activeSelf());
  ASSERT_TRUE(b.h.tap(*b.h.find("BluePanel")->child(3)));
  EXPECT_TRUE(b.h.find("ChatBox")->activeSelf());
}

}  // namespace
