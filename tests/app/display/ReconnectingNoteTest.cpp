// The board's note on a player whose connection dropped, drawn by the desktop front-end: beside his
// name on his panel, readable on both boards.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "DisplayRun.h"
#include "WorldShot.h"
#include "match/MatchColors.h"
#include "online/Rejoin.h"
#include "tests/support/OnlineBoardFixture.h"
#include "tests/support/OnlinePlayer.h"

namespace {

using D = OnlineDevices::Device;


class ReconnectingNote : public OnlineBoardFixture {
 protected:
  ReconnectingNote() : OnlineBoardFixture(OnlineServers::InProcessSettingsWithGrace()) {}
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }

  // The text of Bo's name label on Ace's board, and the label's drawn box (centre and size).
  struct Label {
    std::string text;
    eng::Vec3 centre, size;
    bool shown = false;
  };
  Label NameOfBo(const std::string& child) {
    return devices.on(D::A, [&child](Harness& h) {
      Label l;
      const eng::Object* o = h.find("Blue" + child);
      if (!o) return l;
      l.text = o->text ? o->text->text : std::string();
      l.centre = o->worldPosition();
      l.size = o->size;
      l.shown = o->activeInHierarchy();
      return l;
    });
  }
  // Pixels of the box whose colour is far from the one at the box's corner: what is drawn there.
  static int Drawn(const PngReader::Picture& picture, const Label& l) {
    auto ground = WorldShot::At(picture, l.centre + eng::Vec3{-l.size.x / 2 + 1, l.size.y / 2 - 1, 0});
    int n = 0;
    for (float y = l.centre.y - l.size.y / 2; y <= l.centre.y + l.size.y / 2; ++y)
      for (float x = l.centre.x - l.size.x / 2; x <= l.centre.x + l.size.x / 2; ++x)
        n += !DisplayRun::near(WorldShot::At(picture, {x, y, 0}), {ground[0], ground[1], ground[2]}, 90);
    return n;
  }

  // Draws Ace's board and writes it as name.png (copied to LUDO_KEEP_SHOTS when that is set).
  PngReader::Picture Shoot(const std::string& name) {
    const std::string file = folder_ + "/" + name + ".png";
    PngReader::Picture picture = WorldShot::OfDevice(devices, D::A, file);
    if (const char* keep = std::getenv("LUDO_KEEP_SHOTS"))
      std::filesystem::copy_file(file, std::string(keep) + "/" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    return picture;
  }

  std::string folder_ = DisplayRun::tempFolder();
};

TEST_P(ReconnectingNote, ADroppedPlayersPanelSaysReconnectingWithTheSecondsLeftUnderHisName) {
  std::cout << "pictures in " << folder_ << '\n';
  const std::string board = Ludo() ? "ludo" : "snakes";
  const int before = Drawn(Shoot(board + "-before-the-drop"), NameOfBo("AwayNoteText"));
  devices.inProcess().setRefuseConnections(true);
  devices.inProcess().dropConnection(D::B);
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness& h) { return h.find("BlueAwayNote") && h.find("BlueAwayNote")->activeInHierarchy(); }, 10))
      << "Ace's board notes that Bo is reconnecting";
  devices.seconds(2);
  const Label note = NameOfBo("AwayNoteText");
  EXPECT_EQ(note.text.rfind("reconnecting ", 0), 0u) << note.text;
  EXPECT_NE(note.text.find(" s"), std::string::npos) << "with the seconds left: " << note.text;
  EXPECT_EQ(NameOfBo("Name").text, "Bo") << "his name stays as it was";
  auto shot = Shoot(board + "-reconnecting");
  EXPECT_GT(Drawn(shot, note), 150) << "the note is drawn";
  EXPECT_LT(before, 30) << "no note before the drop";

  devices.inProcess().setRefuseConnections(false);
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness& h) { return !h.find("BlueAwayNote")->activeInHierarchy(); }, 10))
      << "back: the note goes";
}

INSTANTIATE_TEST_SUITE_P(BothBoards, ReconnectingNote,
                         ::testing::Combine(::testing::Values(MatchColors::LudoScene, MatchColors::SnakeScene),
                                            ::testing::Values(OnlineDevices::Services::InProcess)),
                         OnlineBoardFixture::Name);

}  // namespace
