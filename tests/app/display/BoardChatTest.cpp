#include <SDL.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "DisplayRun.h"
#include "WorldShot.h"
#include "match/MatchColors.h"
#include "tests/support/OnlineBoardFixture.h"
#include "tests/support/OnlinePlayer.h"

namespace {

using D = OnlineDevices::Device;
using P = OnlinePlayer;

// An online match on two devices, on the board and over the services of the parameter, drawn by
// the desktop front-end in the device's thread into 720 x 1280 pictures kept in a folder of the test's
// own.
class BoardChat : public OnlineBoardFixture {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }

  // Draws device d's world and writes it as name.png.
  PngReader::Picture Shoot(D d, const std::string& name) {
    return WorldShot::OfDevice(devices, d, folder_ + "/" + name + ".png");
  }
  // The drawn box of the object named name on device d: centre and size.
  std::pair<eng::Vec3, eng::Vec3> Box(D d, const std::string& name) {
    return devices.on(d, [&name](Harness& h) {
      const eng::Object* o = h.find(name);
      return std::pair{o->worldPosition(), o->size};
    });
  }
  // How many pixels of the box of name on d are dark ink (the letters of a text on white).
  int Ink(const PngReader::Picture& picture, D d, const std::string& name) {
    auto [c, s] = Box(d, name);
    int n = 0;
    for (float y = c.y - s.y / 2; y <= c.y + s.y / 2; ++y)
      for (float x = c.x - s.x / 2; x <= c.x + s.x / 2; ++x) {
        auto p = WorldShot::At(picture, {x, y, 0});
        n += p[0] < 110 && p[1] < 110 && p[2] < 110;
      }
    return n;
  }
  // Sends text from device d's chat box, as its player does.
  void Say(D d, const std::string& colour, const std::string& text) {
    devices.on(d, [&](Harness& h) {
      ASSERT_TRUE(h.tap(colour + "Chat"));
      ASSERT_TRUE(h.type("ChatInput", text));
      ASSERT_TRUE(h.tap("SendButton"));
    });
  }

  std::string folder_ = DisplayRun::tempFolder();
};

#define EXPECT_COLOUR(rgb, expected, what)     \
  EXPECT_TRUE(DisplayRun::near(rgb, expected)) \
      << what << ": got " << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2])

const std::array<int, 3> kWhite{255, 255, 255};

TEST_P(BoardChat, BubblesShowEachMessageOnItsSendersSideOverTheBoardAndTheChatBoxOverEverything) {
  std::cout << "pictures in " << folder_ << '\n';
  const std::string board = (Ludo() ? "ludo-" : "snakes-") + OnlineServers::name(Services());
  Say(D::A, "Red", "good luck, have fun");
  Say(D::B, "Blue", "thanks, you too");
  for (D d : {D::A, D::B})
    ASSERT_TRUE(devices.runUntil(
        d, [](Harness& h) { return P::Shown(h, "RedBubble") && P::Shown(h, "BlueBubble"); }, 1));
  auto bubbles = Shoot(D::B, board + "-chat-bubbles");
  for (const std::string colour : {"Red", "Blue"}) {
    auto [c, s] = Box(D::B, colour + "Bubble");
    // Above and below the text, inside the rounded ends, the bubble is white, over whatever is under it.
    EXPECT_COLOUR(WorldShot::At(bubbles, c + eng::Vec3{0, s.y / 2 - 6, 0}), kWhite,
                  colour << " bubble's top");
    EXPECT_COLOUR(WorldShot::At(bubbles, c + eng::Vec3{-s.x / 2 + 30, 0, 0}), kWhite,
                  colour << " bubble's left");
    EXPECT_GT(Ink(bubbles, D::B, colour + "BubbleText"), 150) << colour << ": the message is written";
  }

  devices.on(D::A, [](Harness& h) {
    ASSERT_TRUE(h.tap("RedChat"));
    ASSERT_TRUE(h.type("ChatInput", "see you at home"));
  });
  auto box = Shoot(D::A, board + "-chat-box");
  auto [field, fieldSize] = Box(D::A, "ChatInput");
  EXPECT_COLOUR(WorldShot::At(box, field + eng::Vec3{fieldSize.x / 2 - 20, 0, 0}), kWhite,
                "the field, clear of its text");
  EXPECT_GT(Ink(box, D::A, "ChatInput"), 150) << "the typed text";
  auto [card, cardSize] = Box(D::A, "ChatBox");
  EXPECT_COLOUR(WorldShot::At(box, card + eng::Vec3{-cardSize.x / 2 + 14, 0, 0}),
                (std::array<int, 3>{250, 246, 236}), "the chat card over the board");
}

INSTANTIATE_TEST_SUITE_P(BothBoards, BoardChat,
                         OnlineBoardFixture::Params({MatchColors::LudoScene, MatchColors::SnakeScene}),
                         OnlineBoardFixture::Name);

}  // namespace
