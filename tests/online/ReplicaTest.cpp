/*
 * Plays the other device's turn on a local Ludo board by handing roll and choice records to the
 * replica, then checks the board as simulated time advances. A roll sets DestValue and shakes the
 * dice; when the shake is over, the board either passes the turn or waits for a choice, which
 * moves the named ghuti. DiceDone and GhutiDone go false while a record is being played and come
 * back when the turn or move ends. Records that arrive early wait for the board, and those still
 * waiting when the turn reaches this device are dropped. Most cases are about that timing.
 */
#include "../ludo/LudoFixture.h"
#include "online/Replica.h"

namespace {

using Names = std::vector<std::string>;

// An online Ludo board on the device of MineIs: the other colours' turns arrive as replayed rolls
// and choices, as the stream reader hands them to the replica.
class ReplicaBoard : public LudoBoard {
 public:
  // The flags are set in the beforeLoad hook so that the scene already loads as an online board of
  // this colour; the hook holds its own copy of mine.
  explicit ReplicaBoard(std::string mine = "Blue", std::vector<std::string> colors = {"Red", "Blue"})
      : LudoBoard(std::move(colors), {.multiPlayer = true, .beforeLoad = [mine] {
                                        MultiPlayer::IsMultiplayer() = true;
                                        MultiPlayer::MineIs() = mine;
                                      }}) {
    h.frame();
  }

  Replica& replica() { return *Replica::replica().get(); }
  // The other device rolled face.
  void remoteRoll(int face) { replica().DiceCheck(face); }
  // The other device chose ghuti for a move of length.
  void remoteChoice(const std::string& ghuti, int length) { replica().GhutiSelected(ghuti, length); }
};

// With all of Red in base only a 6 could move, so the 4 is unusable. The checks fall at 0.2 s
// (shaking), 0.55 s (face shown), 0.95 s (still Red) and 1.05 s (passed).
TEST(Replica, ARollArrivingWhileThePreviousShakesIsIgnoredAndAnUnusableFourPassesAfterOneSecond) {
  ReplicaBoard b;
  DiceAndTurn& t = b.turn();
  ASSERT_EQ(t.IsTurnOf, "Red");
  b.remoteRoll(4);
  EXPECT_EQ(t.DestValue, 4);
  EXPECT_EQ(b.h.find("DiceAmt")->text->text, "4");
  EXPECT_FALSE(t.allowDice);
  EXPECT_FALSE(b.replica().DiceDone);
  EXPECT_TRUE(b.h.find("DiceFace")->animator->getBool("Shake"));
  EXPECT_EQ(b.h.sound().effectCount("dice"), 0u) << "a replayed roll is silent";
  b.h.seconds(0.2);
  b.remoteRoll(6);
  EXPECT_EQ(t.DestValue, 4) << "the second record is dropped while the first still shakes";
  b.h.seconds(0.35);
  EXPECT_EQ(b.h.find("DiceFace")->image->sprite.name, "dice/4");
  EXPECT_FALSE(b.h.find("DiceFace")->animator->getBool("Shake"));
  b.h.seconds(0.4);
  EXPECT_EQ(t.IsTurnOf, "Red") << "not before 1 s";
  b.h.seconds(0.1);
  EXPECT_EQ(t.IsTurnOf, "Blue");
  EXPECT_EQ(t.DestValue, 0);
  EXPECT_TRUE(t.allowDice);
  EXPECT_TRUE(b.replica().DiceDone && b.replica().GhutiDone) << "re-armed by the turn change";
  EXPECT_TRUE(b.h.find("cahcha")->activeSelf()) << "now this device may roll";
}

// Home is cell 58, so from 56 a 2 arrives exactly and a 3 overshoots; with the other ghutis in
// base, which need a 6, that 3 leaves no move.
TEST(Replica, TheMoveExistsDecisionPassesOrWaitsForTheChoice) {
  struct Case {
    const char* what;
    int onBoard;  // the cell Red1 stands on, 0 for all in base
    int roll;
    bool waits;
  };
  const Case cases[] = {
      {"a 6 with all in base waits for the ghuti to enter", 0, 6, true},
      {"a 3 two cells before home with the rest in base passes", 56, 3, false},
      {"a 2 two cells before home waits", 56, 2, true},
      {"a 3 on the ring waits", 10, 3, true},
  };
  for (const Case& c : cases) {
    ReplicaBoard b;
    if (c.onBoard) b.place("Red1", c.onBoard);
    b.remoteRoll(c.roll);
    // Just past the one-second pass, so a turn still with Red means the board is waiting for a
    // choice and not merely late.
    b.h.seconds(1.1);
    DiceAndTurn& t = b.turn();
    EXPECT_EQ(t.IsTurnOf, c.waits ? "Red" : "Blue") << c.what;
    EXPECT_EQ(t.AllowedSelection, c.waits) << c.what;
    EXPECT_FALSE(t.AllowMove) << c.what << ": nothing is chosen on this device";
    for (const char* g : {"Red1", "Red2", "Red3", "Red4"})
      EXPECT_FALSE(b.h.find(g)->animator->getBool("Blink")) << c.what << ": no hint for " << g;
  }
}

// The choice of Red2 has no roll of its own and comes while Red3 is entering, so it must not bring
// in a second ghuti. The turn stays with Red after a 6, so the flags have to be re-armed by the
// end of the entry and not by a turn change.
TEST(Replica, AReplayedSixEntersTheNamedGhutiAndARepeatedChoiceIsIgnored) {
  ReplicaBoard b;
  DiceAndTurn& t = b.turn();
  b.remoteRoll(6);
  b.h.seconds(0.6);
  b.remoteChoice("Red3", 6);
  EXPECT_FALSE(b.replica().GhutiDone);
  b.h.frame();
  b.remoteChoice("Red2", 6);
  b.h.seconds(1.6);
  EXPECT_TRUE(b.data("Red3").InBoard);
  EXPECT_EQ(b.on(1), Names{"Red3"});
  EXPECT_FALSE(b.data("Red2").InBoard);
  EXPECT_EQ(t.IsTurnOf, "Red") << "a 6 rolls again";
  EXPECT_TRUE(t.allowDice);
  EXPECT_TRUE(b.replica().DiceDone && b.replica().GhutiDone) << "re-armed when the entry ends";
  b.remoteRoll(2);
  EXPECT_EQ(t.DestValue, 2) << "the next roll record of the same colour is taken";
}

// 55 + 3 is exactly 58. A 3 alone would pass the turn; the bonus, set as soon as the choice
// arrives and before the walk, is what keeps it with Red.
TEST(Replica, AChoiceThatLandsExactlyHomeSetsTheBonusAndKeepsTheTurn) {
  ReplicaBoard b;
  DiceAndTurn& t = b.turn();
  b.place("Red1", 55);
  b.remoteRoll(3);
  b.h.seconds(0.6);
  b.remoteChoice("Red1", 3);
  EXPECT_TRUE(t.bonusRoll);
  ASSERT_TRUE(b.settle());
  b.h.frame();
  EXPECT_EQ(b.cellOf("Red1"), 58);
  EXPECT_TRUE(b.data("Red1").GotOver);
  EXPECT_EQ(t.IsTurnOf, "Red");
}

TEST(Replica, AChoiceArrivingWhileItsRollStillShakesIsPlayedAndNotUndoneByTheMoveDecision) {
  // The device on turn chooses as soon as its own shake ends; over the network its choice can reach
  // this device before (or in the same frame as) the end of the replayed shake.
  ReplicaBoard b;
  DiceAndTurn& t = b.turn();
  b.place("Red1", 55);
  b.remoteRoll(3);
  b.h.seconds(0.3);
  b.remoteChoice("Red1", 3);
  ASSERT_TRUE(b.settle());
  // Runs well past the moment when an unusable roll would pass the turn, so a late move decision
  // made at the shake's end would show up as Blue on turn.
  b.h.seconds(1.2);
  EXPECT_EQ(b.cellOf("Red1"), 58);
  EXPECT_TRUE(b.data("Red1").GotOver);
  EXPECT_EQ(b.h.find("DiceFace")->image->sprite.name, "dice/3");
  EXPECT_EQ(t.IsTurnOf, "Red") << "the exact arrival keeps the turn; the shake's end passes nothing";
  EXPECT_TRUE(t.allowDice);
}

TEST(Replica, AChoiceArrivingWhileItsRollStillShakesWaitsForTheFaceBeforeTheGhutiMoves) {
  // Roll records can travel slower than the choice that follows them: the one-cell walk chosen here
  // would be over, and the turn passed to this device, before the replayed roll had shown its face.
  ReplicaBoard b;
  DiceAndTurn& t = b.turn();
  b.place("Red1", 10);
  b.remoteRoll(1);
  b.h.seconds(0.1);
  b.remoteChoice("Red1", 1);
  // Now 0.4 s into the shake: the choice is known, but neither the ghuti nor the turn may change
  // yet.
  b.h.seconds(0.3);
  EXPECT_TRUE(b.h.find("DiceFace")->animator->getBool("Shake"));
  EXPECT_FALSE(t.AllowMove) << "the move waits for the face";
  EXPECT_EQ(b.cellOf("Red1"), 10);
  EXPECT_EQ(t.IsTurnOf, "Red");
  EXPECT_FALSE(b.h.find("cahcha")->activeSelf()) << "this device may not roll yet";
  // Stops at the first frame that shows either sign of a started move, so the face is checked at
  // the start of the walk and not after it.
  ASSERT_TRUE(b.h.runUntil([&] { return t.AllowMove || t._Global.running(); }, 0.2));
  EXPECT_EQ(b.h.find("DiceFace")->image->sprite.name, "dice/1") << "the face shows as the move starts";
  ASSERT_TRUE(b.settle());
  EXPECT_EQ(b.cellOf("Red1"), 11);
  EXPECT_EQ(t.IsTurnOf, "Blue");
  b.h.seconds(1.0);
  EXPECT_EQ(t.IsTurnOf, "Blue") << "the shake's end passes nothing more";
  EXPECT_TRUE(t.allowDice);
}

TEST(Replica, ARollThatComesBeforeThePreviousMoveEndsHereIsReplayedOnceItHasEnded) {
  // The device on turn rolls again as soon as its entry ends; here the replayed entry may still
  // run when that roll, and even the choice after it, come in.
  for (bool choiceEarlyToo : {false, true}) {
    // Runs once with the choice sent after the held roll has shown its face, and once with roll
    // and choice both held during the entry. Both must end alike: Red3 enters on cell 1 and walks
    // 2 to cell 3.
    ReplicaBoard b;
    DiceAndTurn& t = b.turn();
    b.remoteRoll(6);
    b.h.seconds(0.6);
    b.remoteChoice("Red3", 6);
    b.h.seconds(1.0);
    ASSERT_FALSE(t.allowDice) << "the entry still runs";
    b.remoteRoll(2);
    EXPECT_EQ(t.DestValue, 6) << "not replayed in the middle of the entry";
    if (choiceEarlyToo) b.remoteChoice("Red3", 2);
    // The entry ends within this time, and the held roll is then taken up without any further
    // record arriving.
    b.h.seconds(0.7);
    EXPECT_EQ(t.DestValue, 2) << choiceEarlyToo;
    b.h.seconds(0.6);
    EXPECT_EQ(b.h.find("DiceFace")->image->sprite.name, "dice/2") << choiceEarlyToo;
    if (!choiceEarlyToo) b.remoteChoice("Red3", 2);
    ASSERT_TRUE(b.settle()) << choiceEarlyToo;
    b.h.seconds(1.5);
    EXPECT_EQ(b.cellOf("Red3"), 3) << choiceEarlyToo;
    EXPECT_EQ(t.IsTurnOf, "Blue") << choiceEarlyToo << ": passed once, by the move's end";
  }
}

TEST(Replica, RecordsThatComeInABurstAreAllPlayedInTheirOrder) {
  // A connection that stalls, or resumes after a drop, brings everything it missed at once: here
  // three rolls of Red with their choices, all in one frame.
  ReplicaBoard b;
  DiceAndTurn& t = b.turn();
  // The first 6 enters Red1 on cell 1, the second takes it to 7 and the 2 to 9. Each 6 keeps the
  // turn with Red, so only the 2 passes it.
  for (auto [roll, length] : {std::pair{6, 6}, {6, 6}, {2, 2}}) {
    b.remoteRoll(roll);
    b.remoteChoice("Red1", length);
  }
  ASSERT_TRUE(b.h.runUntil([&] { return t.IsTurnOf == "Blue" && t.allowDice; }, 8));
  EXPECT_EQ(b.cellOf("Red1"), 9) << "entered with the first 6, then 6 and 2 cells on";
  b.h.seconds(2);
  EXPECT_EQ(t.IsTurnOf, "Blue") << "nothing is left to play";
  EXPECT_EQ(b.cellOf("Red1"), 9);
}

// Red's 4 has no move and passes the turn after one second, while the 5 is still waiting. Replayed
// on Blue's turn, it would take the place of the roll this device is about to make.
TEST(Replica, ARollHeldForTheBoardIsDroppedWhenTheTurnComesToThisDevice) {
  ReplicaBoard b;
  DiceAndTurn& t = b.turn();
  b.remoteRoll(4);
  b.h.seconds(0.2);
  b.remoteRoll(5);
  b.h.seconds(1.0);
  EXPECT_EQ(t.IsTurnOf, "Blue");
  EXPECT_TRUE(b.h.logged("Waiting records dropped"));
  // One more frame gives a record that had survived the turn change the chance to be replayed and
  // spoil the checks below.
  b.h.frame();
  EXPECT_TRUE(t.allowDice) << "this device may roll; the record of Red's roll changed nothing";
  EXPECT_EQ(t.DestValue, 0);
}

// 10 + 6 captures Blue1 on 16. The 6 already earns another roll, so the capture bonus stays
// unspent; the 2, to 18, uses it to keep the turn, and the 3 then has nothing left and passes.
TEST(Replica, ASixThatCapturesKeepsTheCaptureBonusForTheNextRoll) {
  ReplicaBoard b;
  DiceAndTurn& t = b.turn();
  b.place("Red1", 10);
  b.place("Blue1", 16);
  b.remoteRoll(6);
  b.h.seconds(0.6);
  b.remoteChoice("Red1", 6);
  ASSERT_TRUE(b.settle());
  EXPECT_FALSE(b.data("Blue1").InBoard) << "captured";
  EXPECT_TRUE(DiceAndTurn::cutted());
  EXPECT_EQ(t.IsTurnOf, "Red");
  b.remoteRoll(2);
  EXPECT_TRUE(DiceAndTurn::cutted()) << "a roll after a six keeps the capture bonus";
  b.h.seconds(0.6);
  b.remoteChoice("Red1", 2);
  ASSERT_TRUE(b.settle());
  EXPECT_EQ(b.cellOf("Red1"), 18);
  EXPECT_EQ(t.IsTurnOf, "Red") << "the capture still earns this roll";
  b.remoteRoll(3);
  b.h.seconds(0.6);
  b.remoteChoice("Red1", 3);
  ASSERT_TRUE(b.settle());
  EXPECT_EQ(t.IsTurnOf, "Blue");
}

// Another colour's ghuti and names that are no ghuti at all are refused without using up the
// choice, so Red's 3 stays open and a proper record can still play it.
TEST(Replica, AChoiceRecordNamingAnythingButAGhutiOfTheColourOnTurnIsDropped) {
  ReplicaBoard b;
  DiceAndTurn& t = b.turn();
  b.place("Red1", 10);
  b.remoteRoll(3);
  b.h.seconds(0.6);
  for (const char* name : {"Blue1", "16", "RedPanel", "NoSuchGhuti"}) {
    // Clearing the log makes each name produce its own message instead of matching the one before.
    b.h.world().log().clear();
    b.remoteChoice(name, 3);
    EXPECT_TRUE(b.h.logged("Replayed choice dropped")) << name;
    EXPECT_TRUE(b.replica().GhutiDone) << name << " uses up nothing";
    EXPECT_FALSE(t.AllowMove) << name;
    EXPECT_FALSE(t._GlobalSelected) << name;
  }
  b.h.seconds(2);
  EXPECT_EQ(b.cellOf("Blue1"), 0) << "nothing of Blue moved";
  // The roll is still waiting after four refusals and two seconds: Red1 goes from 10 to 13.
  b.remoteChoice("Red1", 3);
  ASSERT_TRUE(b.settle());
  EXPECT_EQ(b.cellOf("Red1"), 13);
}

// First the dice and then a ghuti are tried locally. After the replayed 6 the board does wait for
// a selection, but it must come as a record, so tapping Red1 moves nothing.
TEST(Replica, TheLocalPlayersTapsAreRefusedWhileTheOtherDeviceIsOnTurn) {
  ReplicaBoard b;
  EXPECT_FALSE(b.h.find("cahcha")->activeSelf());
  b.roll(6);
  EXPECT_TRUE(b.h.logged("Not your turn"));
  EXPECT_EQ(b.turn().DestValue, 0);
  b.remoteRoll(6);
  b.h.seconds(0.6);
  b.h.tap("Red1");
  EXPECT_TRUE(b.h.logged("Not your ghuti"));
  EXPECT_FALSE(b.turn().AllowMove);
}

}  // namespace
