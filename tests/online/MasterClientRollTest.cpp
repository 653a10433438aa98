#include "../ludo/LudoFixture.h"
#include "platform/InProcessHub.h"
#include "platform/InProcessServices.h"

namespace {

// The hub, made before the board's world and gone after it (its devices must not outlive it).
struct HubFirst {
  static eng::InProcessHub::Settings quick() {
    eng::InProcessHub::Settings s;
    s.lockstep = false;
    return s;
  }
  eng::InProcessHub hub_{quick()};
};

// A Ludo board of Red's device in a room the other device created: the other device is the master
// client when the match begins, and Red is on turn.
class OnTurnBoard : private HubFirst, public LudoBoard {
 public:
  OnTurnBoard()
      : LudoBoard({"Red", "Blue"}, {.multiPlayer = true,
                                    .beforeLoad =
                                        [] {
                                          MultiPlayer::IsMultiplayer() = true;
                                          MultiPlayer::MineIs() = "Red";
                                        }}),
        other_(hub_.connectDevice()) {
    auto mine = hub_.connectDevice();
    mine_ = mine.get();
    h.world().setServices(std::move(mine));
    other_->rooms().connect(eng::ServiceSettings());
    other_->rooms().createRoom("Alpha", eng::RoomOptions());
    mine_->rooms().connect(eng::ServiceSettings());
    mine_->rooms().joinRoom("Alpha");
  }

  eng::RoomService& rooms() { return mine_->rooms(); }

 private:
  std::unique_ptr<eng::InProcessServices> other_;
  eng::InProcessServices* mine_;
};

TEST(MasterClientRoll, TheDeviceOnTurnRollsOnlyOnceItIsTheMasterClient) {
  OnTurnBoard b;
  DiceAndTurn& t = b.turn();
  ASSERT_EQ(t.IsTurnOf, "Red");
  // The first frame delivers the join and asks for the master client; the answer comes a frame later.
  b.h.frame();
  ASSERT_NE(b.rooms().room(), nullptr);
  ASSERT_FALSE(b.rooms().isMasterClient());
  EXPECT_FALSE(b.h.find("cahcha")->activeSelf()) << "no prompt before the hand-over";
  b.roll(5);
  EXPECT_TRUE(b.h.logged("Not the master client yet"));
  EXPECT_EQ(t.DestValue, 0);
  EXPECT_TRUE(t.allowDice);
  EXPECT_EQ(fields(MultiPlayer::multiPlayer()->DataToBeSent)[0], "f") << "no roll record was written";

  b.h.frames(2);
  ASSERT_TRUE(b.rooms().isMasterClient());
  EXPECT_TRUE(b.h.find("cahcha")->activeSelf());
  EXPECT_TRUE(b.roll(5));
  EXPECT_EQ(t.DestValue, 5);
  EXPECT_EQ(fields(MultiPlayer::multiPlayer()->DataToBeSent)[1], "5");
}

}  // namespace
