#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "menu/MenuScreenHandle.h"
#include "tests/support/Harness.h"

// A booted game with helpers to reach the menu's seats and controls the way a player sees them.
class MenuFixture : public ::testing::Test {
 protected:
  // Loads the menu and runs its first frame.
  void LoadMenu() {
    h.load("Menu");
    h.frame();
  }
  MenuScreenHandle& Menu() { return *MenuScreenHandle::menuScreen().get(); }

  eng::Object& Seat(const std::string& color) { return *h.find(color); }
  eng::Object& TypeLabel(const std::string& color) { return *Seat(color).child(0)->child(1); }
  std::string Type(const std::string& color) { return TypeLabel(color).text->text; }
  std::string Name(const std::string& color) { return Seat(color).child(2)->input->text; }
  eng::Object& Avatar(const std::string& color, size_t i) {
    return *Seat(color).child(3)->child(1)->child(i);
  }

  // The position of the seat's marked avatar, -1 when none is marked; fails when several are.
  int MarkedAvatar(const std::string& color) {
    int marked = -1;
    for (size_t i = 0; i < 6; ++i)
      if (Avatar(color, i).child(0)->activeSelf()) {
        EXPECT_EQ(marked, -1) << color << " has more than one avatar marked";
        marked = static_cast<int>(i);
      }
    return marked;
  }

  // Taps the seat's player-type label until it shows type.
  void SetType(const std::string& color, const std::string& type) {
    for (int i = 0; i < 3 && Type(color) != type; ++i) ASSERT_TRUE(h.tap(TypeLabel(color)));
    ASSERT_EQ(Type(color), type);
  }

  // Opens the game screen through its switch and lets it come in.
  void OpenGameScreen() {
    ASSERT_TRUE(h.tap("ChangeGameButton"));
    h.frame();
  }
  eng::Object& ColorControl(const std::string& color) { return *h.find("QuickColors")->findChild(color); }

  // The alert popup shown now, or null.
  eng::Object* ShownAlert() { return h.find("AlertArea")->child(0); }
  std::string AlertText() { return ShownAlert() ? ShownAlert()->child(0)->text->text : ""; }

  // Runs frames until the scene fade is over.
  void FinishFade() {
    ASSERT_TRUE(h.runUntil([this] { return !h.world().transition().busy(); }, 5));
  }

  std::string SeatFile() { return h.dataFolder() + "/LocalPlayerDet.txt"; }
  std::string UserFile() { return h.dataFolder() + "/UserDetails.txt"; }
  static void WriteRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  Harness h;
};

using Colors = std::vector<std::string>;
