#pragma once

#include <string>
#include <vector>

#include "../support/Harness.h"

class HoldingDatas;

// A snakes-and-ladders board loaded in the harness with the given colours played from this device,
// and the moves a test needs: placing a colour's ghuti on a cell, rolling a scripted face.
class SnakesTestBoard {
 public:
  // Loads "GamePlaySnake" with colors in turn order; computer lists the colours the computer plays.
  explicit SnakesTestBoard(std::vector<std::string> colors, std::vector<std::string> computer = {});

  // The ghuti of color.
  eng::Object& ghuti(const std::string& color);
  // The ghuti data of color.
  HoldingDatas& data(const std::string& color);
  // The number of the cell color's ghuti stands on.
  int cellOf(const std::string& color);
  // The ghutis registered on cell n, by name.
  std::vector<std::string> on(int n);
  // Moves color's ghuti onto cell n, as if earlier walks had brought it there.
  void place(const std::string& color, int n);
  // Taps the dice with the next face scripted.
  bool roll(int face);
  // The colour on turn.
  std::string turn() const;
  // How often the click of a turn change was heard.
  size_t clicks() { return h.sound().effectCount("click"); }

  Harness h;
};
