#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/support/OnlineDevices.h"

// Two devices that met by random play and show the board of an online match, for the tests of what
// happens on that board: the parameter names the board's scene and what the devices play through.
// Device A is "Ace" with avatar 2 and plays Red, device B is "Bo" with avatar 3 and plays Blue.
class OnlineBoardFixture : public ::testing::TestWithParam<std::tuple<std::string, OnlineDevices::Services>> {
 public:
  // The test name of a parameter: the board and the services, "Ludo_Network" for instance.
  static std::string Name(const ::testing::TestParamInfo<ParamType>& info);
  // The parameters of scenes over every service, for INSTANTIATE_TEST_SUITE_P.
  static auto Params(const std::vector<std::string>& scenes) {
    return ::testing::Combine(::testing::ValuesIn(scenes), ::testing::ValuesIn(OnlineServers::all()));
  }

 protected:
  OnlineBoardFixture() : devices(2, OnlineServers::InProcessSettings(), Services()) {}

  // Both devices go from the menu's game screen through random play to the board.
  void SetUp() override;

  // The board's scene.
  static std::string Scene() { return std::get<0>(GetParam()); }
  // What the devices play through.
  static OnlineDevices::Services Services() { return std::get<1>(GetParam()); }
  // True on the Ludo board.
  static bool Ludo();
  // True when h shows the board, its fade over and its turn controller up.
  static bool OnBoard(Harness& h);

  OnlineDevices devices;
};
