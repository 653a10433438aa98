#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ludo/DiceAndTurn.h"
#include "match/MatchColors.h"
#include "online/MultiPlayer.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/support/OnlineBoardFixture.h"
#include "tests/support/OnlineDevices.h"

namespace {

using D = OnlineDevices::Device;

// One device of the test: who plays it, and what its bubbles showed, frame by frame.
struct Seat {
  std::string nickname;
  std::string colour;
  std::string room;
  bool creates = false;
  std::vector<std::string> seen;  // "frame: Colour shows text" and "frame: Colour hidden", as they happen
  std::map<std::string, std::string> last;  // each bubble as last seen
};

// Types text into the chat box of h's board and sends it, as the local player does.
void Say(Harness& h, const std::string& colour, const std::string& text) {
  h.find(colour + "Chat")->setActive(true);  // as the room's local player gets it on his panel
  ASSERT_TRUE(h.tap(colour + "Chat"));
  if (!text.empty()) ASSERT_TRUE(h.type("ChatInput", text));
  ASSERT_TRUE(h.tap("SendButton"));
}

// The frame of each thing seen, without the frame.
std::vector<std::string> What(const std::vector<std::string>& seen) {
  std::vector<std::string> out;
  for (const std::string& s : seen) out.push_back(s.substr(s.find(": ") + 2));
  return out;
}
int FrameOf(const std::string& seen) {
  return std::stoi(seen.substr(0, seen.find(':')));
}

// Three devices on the board of the parameter's scene, over the parameter's services: two in one
// room and one in another room, all on the game's one chat channel. Each connects, sets its
// nickname and colour, makes or joins its room through the room service, and loads the board as an
// online match once every room is full; the frames are counted from the first frame after every
// board has joined the chat channel.
class ChatOnTwoDevices : public ::testing::TestWithParam<OnlineBoardFixture::ParamType> {
 protected:
  ChatOnTwoDevices() : devices(3, OnlineServers::InProcessSettings(), std::get<1>(GetParam())) {}

  void SetUp() override {
    for (size_t i = 0; i < seats.size(); ++i)
      devices.on(Of(i), [](Harness& h) {
        eng::OnlineServices& s = *h.world().services();
        s.rooms().connect(s.settings());
      });
    for (size_t i = 0; i < seats.size(); ++i)
      ASSERT_TRUE(devices.runUntil(
          Of(i), [](Harness& h) { return h.world().services()->rooms().isConnected(); }, 2));
    for (bool creators : {true, false}) {
      for (size_t i = 0; i < seats.size(); ++i) {
        const Seat& s = seats[i];
        if (s.creates != creators) continue;
        devices.on(Of(i), [&s](Harness& h) {
          eng::RoomService& rooms = h.world().services()->rooms();
          rooms.setNickname(s.nickname);
          rooms.setLocalProperties({{"col", s.colour}, {"GameType", "Ludo"}});
          if (s.creates)
            rooms.createRoom(s.room, eng::RoomOptions{});
          else
            rooms.joinRoom(s.room);
        });
      }
      for (size_t i = 0; i < seats.size(); ++i)
        if (seats[i].creates == creators)
          ASSERT_TRUE(devices.runUntil(
              Of(i), [](Harness& h) { return h.world().services()->rooms().room() != nullptr; }, 2))
              << seats[i].nickname << " is in a room";
    }
    ASSERT_TRUE(devices.runUntil(
        D::A, [](Harness& h) { return h.world().services()->rooms().room()->players.size() == 2; }, 2));
    const std::string scene = std::get<0>(GetParam());
    for (size_t i = 0; i < seats.size(); ++i)
      devices.on(Of(i), [&scene, &s = seats[i]](Harness& h) {
        MultiPlayer::IsMultiplayer() = true;
        MultiPlayer::MineIs() = s.colour;
        DiceAndTurn::colors() = DiceAndTurnSnake::colors() = {"Red", "Blue"};
        h.load(scene);
      });
    for (size_t i = 0; i < seats.size(); ++i)
      ASSERT_TRUE(devices.runUntil(
          Of(i), [](Harness& h) { return h.logged("Chat: joined"); }, 2))
          << seats[i].nickname << " joins the chat channel";
  }

  static D Of(size_t i) { return static_cast<D>(i); }

  // Runs frames on every device; script runs on each device's thread before each frame, and the
  // bubbles are watched after it.
  void Play(int frames, const std::function<void(size_t device, int frame, Harness& h)>& script) {
    for (int f = 0; f < frames; ++f) {
      for (size_t i = 0; i < seats.size(); ++i) devices.on(Of(i), [&](Harness& h) { script(i, f, h); });
      devices.frames(1);
      for (size_t i = 0; i < seats.size(); ++i) devices.on(Of(i), [&](Harness& h) { Watch(seats[i], f, h); });
    }
  }

  static void Watch(Seat& seat, int frame, Harness& h) {
    for (const std::string& colour : MatchColors::All()) {
      eng::Object* bubble = h.find(colour + "Bubble");
      std::string now = bubble && bubble->activeSelf()
                            ? colour + " shows " + h.find(colour + "BubbleText")->text->text
                            : colour + " hidden";
      std::string& before = seat.last.try_emplace(colour, colour + " hidden").first->second;
      if (now != before) seat.seen.push_back(std::to_string(frame) + ": " + now);
      before = now;
    }
  }

  std::vector<Seat> seats{{"ana", "Red", "den", true},
                          {"ben", "Blue", "den", false},
                          {"cid", "Red", "elsewhere", true}};  // another room, the same channel
  OnlineDevices devices;
};

TEST_P(ChatOnTwoDevices, EachMessageShowsOnBothBoardsOfTheRoomForThreeSecondsAndNoOtherRoomsMessages) {
  Play(470, [](size_t device, int frame, Harness& h) {
    if (frame == 10 && device == 0) Say(h, "Red", "Hi");
    if (frame == 10 && device == 2) Say(h, "Red", "from elsewhere");
    if (frame == 250 && device == 1) Say(h, "Blue", "Yo");
  });
  const std::vector<std::string> room{"Red shows Hi", "Red hidden", "Blue shows Yo", "Blue hidden"};
  for (size_t i : {0u, 1u}) {
    ASSERT_EQ(What(seats[i].seen), room) << seats[i].nickname;
    const std::vector<std::string>& seen = seats[i].seen;
    EXPECT_NEAR(FrameOf(seen[1]) - FrameOf(seen[0]), 180, 1)
        << seats[i].nickname << ": 3 s at 60 frames a second";
    EXPECT_NEAR(FrameOf(seen[3]) - FrameOf(seen[2]), 180, 1) << seats[i].nickname;
  }
  // Only in this process does a message reach both devices in the same frame; over a network it
  // reaches the other board whenever it has travelled.
  if (!devices.servers().networked())
    EXPECT_EQ(seats[0].seen, seats[1].seen) << "both boards show each message at the same frame";
  EXPECT_EQ(What(seats[2].seen), (std::vector<std::string>{"Red shows from elsewhere", "Red hidden"}))
      << "the other room hears only itself";
}

INSTANTIATE_TEST_SUITE_P(BothBoards, ChatOnTwoDevices,
                         OnlineBoardFixture::Params({MatchColors::LudoScene, MatchColors::SnakeScene}),
                         OnlineBoardFixture::Name);

}  // namespace
