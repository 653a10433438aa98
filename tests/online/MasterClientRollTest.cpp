#include "../ludo/LudoFixture.h"
#include "net/InProcessServer.h"
#include "net/InProcessServices.h"

namespace {

// The room rules in this process, made before the board's world and gone after it (its devices must
// not outlive them).
struct ServerFirst {
  net::InProcessServer server_;
};

// A Ludo board of Red's device in a room the other device created: the other device is the master
// client when the match begins, and Red is on turn. Made with the frame that brings Red's device
// into the room just over.
class OnTurnBoard : private ServerFirst, public LudoBoard {
 public:
  OnTurnBoard()
      : LudoBoard({"Red", "Blue"}, {.multiPlayer = true,
                                    .beforeLoad =
                                        [] {
                                          MultiPlayer::IsMultiplayer() = true;
                                          MultiPlayer::MineIs() = "Red";
                                        }}),
        other_(server_.connectDevice(kService)) {
    auto mine = server_.connectDevice(kService);
    mine_ = mine.get();
    h.world().setServices(std::move(mine));
    other_->rooms().connect(kService);
    for (int i = 0; i < 10 && !other_->rooms().isConnected(); ++i) other_->pump(Harness::kFrame);
    other_->rooms().createRoom("Alpha", eng::RoomOptions());
    for (int i = 0; i < 10 && !other_->rooms().room(); ++i) other_->pump(Harness::kFrame);
    mine_->rooms().connect(kService);
    for (int i = 0; i < 10 && !mine_->rooms().isConnected(); ++i) frame();
    mine_->rooms().joinRoom("Alpha");
    for (int i = 0; i < 10 && !mine_->rooms().room(); ++i) frame();
  }

  eng::RoomService& rooms() { return mine_->rooms(); }
  // One frame of both devices.
  void frame() {
    other_->pump(Harness::kFrame);
    h.frame();
  }

 private:
  static inline const eng::ServiceSettings kService{"ludo-test", "ludo-test", "1", ""};
  std::unique_ptr<net::InProcessServices> other_;
  net::InProcessServices* mine_;
};

TEST(MasterClientRoll, TheDeviceOnTurnRollsOnlyOnceItIsTheMasterClient) {
  OnTurnBoard b;
  DiceAndTurn& t = b.turn();
  ASSERT_EQ(t.IsTurnOf, "Red");
  // The frame that delivered the join asked for the master client; the answer comes a frame later.
  ASSERT_NE(b.rooms().room(), nullptr);
  ASSERT_FALSE(b.rooms().isMasterClient());
  EXPECT_FALSE(b.h.find("cahcha")->activeSelf()) << "no prompt before the hand-over";
  b.roll(5);
  EXPECT_TRUE(b.h.logged("Not the master client yet"));
  EXPECT_EQ(t.DestValue, 0);
  EXPECT_TRUE(t.allowDice);
  EXPECT_EQ(fields(MultiPlayer::multiPlayer()->DataToBeSent)[0], "f") << "no roll record was written";

  b.frame();
  b.frame();
  ASSERT_TRUE(b.rooms().isMasterClient());
  EXPECT_TRUE(b.h.find("cahcha")->activeSelf());
  EXPECT_TRUE(b.roll(5));
  EXPECT_EQ(t.DestValue, 5);
  EXPECT_EQ(fields(MultiPlayer::multiPlayer()->DataToBeSent)[1], "5");
}

}  // namespace
