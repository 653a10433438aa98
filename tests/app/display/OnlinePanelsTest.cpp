#include <SDL.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "DisplayRun.h"
#include "WorldShot.h"
#include "frontend/Palette.h"
#include "online/MultiPlayer.h"
#include "tests/support/OnlineDevices.h"
#include "tests/support/OnlinePlayer.h"

namespace {

using D = OnlineDevices::Device;
using P = OnlinePlayer;
using Rgb = std::array<int, 3>;

// Two devices, on one hub or over the network as the parameter says, whose menus are drawn by the
// desktop front-end, in the thread of the device, into 720 x 1280 pictures (one pixel per unit) kept
// in a folder of the test's own.
class OnlinePanels : public ::testing::TestWithParam<OnlineDevices::Services> {
 protected:
  // Video is started once for the whole suite and ended after its last test, because every picture
  // opens a window of its own and needs it running.
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }

  // Draws device d's world and writes it as name.png; the art that had no painting is logged.
  PngReader::Picture Shoot(D d, const std::string& name) {
    // The services' name goes into the file name, so a picture tells which parameter's run it came
    // from.
    return WorldShot::OfDevice(devices, d,
                               folder_ + "/" + OnlineServers::name(GetParam()) + "-" + name + ".png");
  }
  // The world position of the object named name on device d.
  eng::Vec3 Where(D d, const std::string& name) {
    // The result of find is used as it is, so name must belong to an object that exists in that
    // world at this moment.
    return devices.on(d, [&name](Harness& h) { return h.find(name)->worldPosition(); });
  }
  // Returns void because a fatal assertion can only stand in a function without a result. The wait
  // is over as soon as pred holds, at the latest after the given seconds.
  void Until(D d, const std::function<bool(Harness&)>& pred, double seconds = 2) {
    ASSERT_TRUE(devices.runUntil(d, pred, seconds));
  }

  OnlineDevices devices{2, OnlineServers::InProcessSettings(), GetParam()};
  std::string folder_ = DisplayRun::tempFolder();
};

// A macro, so that a failure is reported at the line of the check. rgb is named four times in it
// and should have no side effects. A braced colour has to be wrapped in parentheses by the caller,
// or its commas would split it into several macro arguments.
#define EXPECT_COLOUR(rgb, expected, what)     \
  EXPECT_TRUE(DisplayRun::near(rgb, expected)) \
      << what << ": got " << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2])

Rgb RgbOf(eng::Color c) {
  return {c.r, c.g, c.b};
}

// The tile colour of a colour's swatch that is not picked.
Rgb Swatch(int colour) {
  // Built from the palette, so a changed base colour carries over to the tests; the grey and the
  // 0.6 are the swatch's own and must match how it is drawn.
  return RgbOf(frontend::Palette::mix(frontend::Palette::base(colour), {90, 90, 100, 255}, 0.6f));
}

const Rgb kPaper = RgbOf(frontend::Palette::kPaper);
const Rgb kGold = RgbOf(frontend::Palette::kGold);
// Used in both directions: the creator's lobby must show it and the lobby found by search must
// not.
const Rgb kStartGreen{52, 168, 86};

TEST_P(OnlinePanels, EachOnlinePanelIsDrawnOnTopOfWhatItCovers) {
  std::cout << "pictures in " << folder_ << '\n';
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(P::OpenOnline(h)); });
  auto connecting = Shoot(D::A, "connecting");
  EXPECT_COLOUR(WorldShot::At(connecting, Where(D::A, "ConnectionPanelText") + eng::Vec3{0, 50, 0}), kPaper,
                "the connecting card");

  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::OpenOnline(h)); });
  // Each device's name and colour are taken once it is connected: the connection's first colour
  // would replace a colour picked before it.
  for (D d : {D::A, D::B}) Until(d, [](Harness&) { return P::Multi().Connected; });
  devices.frames(2);
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("OnlineAvatar3")); });
  auto name = Shoot(D::A, "name");
  EXPECT_COLOUR(WorldShot::At(name, Where(D::A, "OnlineAvatar3") + eng::Vec3{0, 78, 0}), kGold,
                "the picked avatar's ring");

  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(P::ConfirmName(h, "Ace", 3)); });
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::ConfirmName(h, "Bo", 5)); });
  for (D d : {D::A, D::B}) devices.on(d, [](Harness& h) { ASSERT_TRUE(h.tap("BlueColor")); });
  auto rooms = Shoot(D::A, "rooms");
  const eng::Vec3 blue = Where(D::A, "BlueColor");
  EXPECT_COLOUR(WorldShot::At(rooms, blue + eng::Vec3{0, 57, 0}), kGold, "the picked colour's border");
  EXPECT_COLOUR(WorldShot::At(rooms, blue + eng::Vec3{-55, 0, 0}), RgbOf(frontend::Palette::base(1)),
                "the picked colour");
  EXPECT_COLOUR(WorldShot::At(rooms, Where(D::A, "RedColor") + eng::Vec3{-55, 0, 0}), Swatch(0),
                "a colour not picked");

  devices.on(D::A, [](Harness& h) {
    ASSERT_TRUE(h.tap("CreateRoomButton"));
    ASSERT_TRUE(h.type("RoomCreatePanelField", "den"));
  });
  auto create = Shoot(D::A, "create");
  EXPECT_COLOUR(WorldShot::At(create, Where(D::A, "RoomCreatePanelField") + eng::Vec3{200, 0, 0}),
                (Rgb{255, 255, 255}), "the room name field");
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("RoomCreatePanelConfirm")); });
  auto waiting = Shoot(D::A, "waiting");
  EXPECT_COLOUR(WorldShot::At(waiting, Where(D::A, "LoadingText") + eng::Vec3{0, 50, 0}), kPaper,
                "the waiting card");

  Until(D::A, [](Harness& h) { return P::Shown(h, "Lobby"); });
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::JoinRoom(h, "den")); });
  Until(D::A, [](Harness&) { return P::RowNames().size() == 2; });
  Until(D::B, [](Harness&) { return P::RowNames().size() == 2; });
  // Both hold blue: the start is refused in the alert, below the leave control.
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("StartMatchButton")); });
  auto lobby = Shoot(D::A, "lobby-creator");
  for (size_t row = 0; row < 2; ++row) {
    const eng::Vec3 colour = devices.on(
        D::A, [row](Harness&) { return P::Multi().PlayersActive[row]->child(2)->worldPosition(); });
    EXPECT_COLOUR(WorldShot::At(lobby, colour + eng::Vec3{-35, 0, 0}), Swatch(1),
                  "row " << row << " shows blue");
  }
  EXPECT_COLOUR(WorldShot::At(lobby, Where(D::A, "StartMatchButton") + eng::Vec3{-150, -10, 0}), kStartGreen,
                "the creator's start control");
  EXPECT_COLOUR(WorldShot::At(lobby, Where(D::A, "AlertArea") + eng::Vec3{-250, 25, 0}), (Rgb{40, 40, 48}),
                "the alert");
  EXPECT_COLOUR(WorldShot::At(lobby, Where(D::A, "LudoRadio") + eng::Vec3{-34, 0, 0}), (Rgb{52, 168, 86}),
                "Ludo is on");
  EXPECT_COLOUR(WorldShot::At(lobby, Where(D::A, "SnakeRadio") + eng::Vec3{34, 0, 0}), (Rgb{150, 150, 160}),
                "snakes is off");

  auto joiner = Shoot(D::B, "lobby-joiner");
  EXPECT_GT(joiner.width, 0);
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(h.tap(*P::Multi().PlayersActive[1]->child(3))); });
  auto choice = Shoot(D::B, "colour-choice");
  const eng::Vec3 red = devices.on(
      D::B, [](Harness& h) { return h.find("ColorChoiceCard")->findChild("Red")->worldPosition(); });
  EXPECT_COLOUR(WorldShot::At(choice, red + eng::Vec3{-55, 0, 0}), Swatch(0), "the red option");
  EXPECT_COLOUR(WorldShot::At(choice, Where(D::B, "ColorChoiceTitle") + eng::Vec3{-270, 0, 0}), kPaper,
                "the colour card");

  // Random play: the lobby of a room found by search shows its note and no start control.
  devices.on(D::B, [](Harness& h) {
    ASSERT_TRUE(h.tap(*h.find("ColorChoiceCard")->findChild("Red")));
    ASSERT_TRUE(h.tap("Leave"));
  });
  devices.seconds(0.5);
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::PlayRandom(h)); });
  Until(D::B, [](Harness&) { return P::RowNames().size() == 1; });
  auto search = Shoot(D::B, "lobby-search");
  const auto startArea = WorldShot::At(search, Where(D::B, "StartMatchButton") + eng::Vec3{-150, -10, 0});
  EXPECT_FALSE(DisplayRun::near(startArea, kStartGreen)) << "no start control where the creator's is";
}

// The services' names become part of the test names, so each must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Services, OnlinePanels, ::testing::ValuesIn(OnlineServers::all()),
                         [](const auto& info) { return OnlineServers::name(info.param); });

}  // namespace
