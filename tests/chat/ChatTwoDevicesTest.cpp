#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/Harness.h"
#include "ludo/DiceAndTurn.h"
#include "match/MatchColors.h"
#include "online/MultiPlayer.h"
#include "platform/InProcessHub.h"
#include "platform/InProcessServices.h"
#include "snakes/DiceAndTurnSnake.h"

namespace {

// One device of the test: who plays it, and what its bubbles showed, frame by frame.
struct Device {
  std::string nickname;
  std::string colour;
  std::string room;
  bool creates = false;
  std::vector<std::string> seen;  // "frame: Colour shows text" and "frame: Colour hidden", as they happen
};

// Devices on an in-process hub, each a whole game on its own thread: frame 0 connects, the creators
// make their rooms at frame 2 and the others join at frame 4 (with nickname and colour), and at frame
// 8 every device loads the board as an online match. script runs on the device's thread before each
// of its frames; the bubbles are watched after each frame.
void PlayOnline(std::vector<Device>& devices, const std::string& scene, int frames,
                const std::function<void(size_t device, int frame, Harness& h)>& script) {
  eng::InProcessHub hub;
  // Every device joins the hub before any steps, so that their clocks (and frame numbers) agree.
  std::vector<std::unique_ptr<eng::InProcessServices>> all;
  for (size_t i = 0; i < devices.size(); ++i)
    all.push_back(hub.connectDevice(eng::ServiceSettings{"ludo", "ludo-chat", "1", ""}));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < devices.size(); ++i) {
    threads.emplace_back([&, i] {
      Device& d = devices[i];
      Harness h(i + 1);
      std::unique_ptr<eng::InProcessServices> services = std::move(all[i]);
      eng::InProcessServices& mine = *services;
      h.world().setServices(std::move(services));
      eng::RoomService& rooms = mine.rooms();
      std::map<std::string, std::string> last;  // each bubble as last seen
      for (int f = 0; f < frames; ++f) {
        if (f == 0) rooms.connect(mine.settings());
        if (f == 2 || f == 4) {
          rooms.setNickname(d.nickname);
          rooms.setLocalProperties({{"col", d.colour}, {"GameType", "Ludo"}});
        }
        if (f == 2 && d.creates) rooms.createRoom(d.room, eng::RoomOptions{});
        if (f == 4 && !d.creates) rooms.joinRoom(d.room);
        if (f == 8) {
          EXPECT_TRUE(rooms.room()) << d.nickname << " is in a room";
          MultiPlayer::IsMultiplayer = true;
          MultiPlayer::MineIs = d.colour;
          DiceAndTurn::colors = DiceAndTurnSnake::colors = {"Red", "Blue"};
          h.load(scene);
        }
        script(i, f, h);
        h.frame();
        if (f < 8) continue;
        for (const std::string& colour : MatchColors::All()) {
          eng::Object* bubble = h.find(colour + "Bubble");
          std::string now = bubble && bubble->activeSelf()
                                ? colour + " shows " + h.find(colour + "BubbleText")->text->text
                                : colour + " hidden";
          std::string& before = last.try_emplace(colour, colour + " hidden").first->second;
          if (now != before) d.seen.push_back(std::to_string(f) + ": " + now);
          before = now;
        }
      }
      mine.detach();
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(hub.counters().timeouts, 0u);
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

// Types text into the chat box of h's board and sends it, as the local player does.
void Say(Harness& h, const std::string& colour, const std::string& text) {
  h.find(colour + "Chat")->setActive(true);  // as the room's local player gets it on his panel
  ASSERT_TRUE(h.tap(colour + "Chat"));
  if (!text.empty()) ASSERT_TRUE(h.type("ChatInput", text));
  ASSERT_TRUE(h.tap("SendButton"));
}

class ChatOnTwoDevices : public ::testing::TestWithParam<std::string> {};

TEST_P(ChatOnTwoDevices, EachMessageShowsOnBothBoardsOfTheRoomForThreeSecondsAndNoOtherRoomsMessages) {
  std::vector<Device> devices{{"ana", "Red", "den", true},
                              {"ben", "Blue", "den", false},
                              {"cid", "Red", "elsewhere", true}};  // another room, the same channel
  PlayOnline(devices, GetParam(), 480, [](size_t device, int frame, Harness& h) {
    if (frame == 20 && device == 0) Say(h, "Red", "Hi");
    if (frame == 20 && device == 2) Say(h, "Red", "from elsewhere");
    if (frame == 260 && device == 1) Say(h, "Blue", "Yo");
  });
  const std::vector<std::string> room{"Red shows Hi", "Red hidden", "Blue shows Yo", "Blue hidden"};
  for (size_t i : {0u, 1u}) {
    ASSERT_EQ(What(devices[i].seen), room) << devices[i].nickname;
    const std::vector<std::string>& seen = devices[i].seen;
    EXPECT_NEAR(FrameOf(seen[1]) - FrameOf(seen[0]), 180, 1)
        << devices[i].nickname << ": 3 s at 60 frames a second";
    EXPECT_NEAR(FrameOf(seen[3]) - FrameOf(seen[2]), 180, 1) << devices[i].nickname;
  }
  EXPECT_EQ(devices[0].seen, devices[1].seen) << "both boards show each message at the same frame";
  EXPECT_EQ(What(devices[2].seen), (std::vector<std::string>{"Red shows from elsewhere", "Red hidden"}))
      << "the other room hears only itself";
}

INSTANTIATE_TEST_SUITE_P(BothBoards, ChatOnTwoDevices,
                         ::testing::Values(MatchColors::LudoScene, MatchColors::SnakeScene),
                         [](const auto& info) {
                           return info.param == MatchColors::LudoScene ? "Ludo" : "Snakes";
                         });

}  // namespace
