#pragma once

#include <array>
#include <bitset>
#include <cstdint>

// A Ludo position as the Hard computer player thinks about it: where each of the sixteen ghutis
// stands, counted as its progress along its own colour's path (-1 in its base, 0 on its start cell,
// up to the turn-in cell, then the six cells of its home column, the last being its final cell),
// which colours still play, which ring cells are safe and how many sixes have been rolled in a row.
// It plays moves by the board's rules (entering on a 6, exact rolls in the home column, a lone rival
// off a safe cell captured, a pair or crowd never broken), so a search can look ahead without the
// scene.
class LudoPosition {
 public:
  static constexpr int kColors = 4;
  static constexpr int kGhutis = 4;
  static constexpr int kRingCells = 52;
  static constexpr int kHomeColumn = 6;
  static constexpr int kBase = -1;

  // What a move earned, as the turn check sees it.
  struct Outcome {
    bool captured = false;  // a lone rival went back to its base
    bool finished = false;  // the ghuti reached its final cell
    // True when the colour rolls again after this move with the roll it was made with.
    bool RollsAgain(int roll) const { return roll == 6 || captured || finished; }
  };

  // The standard board: start cells "1", "40", "27", "14", the star and start cells safe, every
  // ghuti in its base and no colour playing yet.
  LudoPosition();

  // Sets colour's start cell (a ring cell) and its turn-in cell; the path runs between them.
  void SetPath(int color, int startCell, int turnInCell);
  // Marks ring cell n as safe or not.
  void SetSafe(int n, bool safe) { safe_.set(static_cast<size_t>(n), safe); }
  // True when ring cell n is safe.
  bool Safe(int n) const { return safe_.test(static_cast<size_t>(n)); }
  // Takes colour in or out of play (a colour that has finished or is not in the match is out).
  void SetPlaying(int color, bool playing) { playing_[static_cast<size_t>(color)] = playing; }
  // True when colour is in play.
  bool Playing(int color) const { return playing_[static_cast<size_t>(color)]; }
  // Puts ghuti k of colour at progress (kBase for its base).
  void Set(int color, int k, int progress) { at(color, k) = static_cast<int8_t>(progress); }
  // Ghuti k of colour's progress.
  int Progress(int color, int k) const {
    return progress_[static_cast<size_t>(color)][static_cast<size_t>(k)];
  }
  // Sets the sixes rolled in a row so far on this board, the current roll included.
  void SetSixesInRow(int sixes) { sixesInRow_ = sixes; }
  // The sixes rolled in a row so far.
  int SixesInRow() const { return sixesInRow_; }

  // Progress on colour's turn-in cell, its last ring cell.
  int LastRing(int color) const { return lastRing_[static_cast<size_t>(color)]; }
  // Progress on colour's final cell.
  int Final(int color) const { return LastRing(color) + kHomeColumn; }
  // Colour's start cell.
  int Start(int color) const { return start_[static_cast<size_t>(color)]; }
  // The ring cell (1..52) of colour at progress p, or 0 when p is not on the ring.
  int RingCell(int color, int p) const {
    if (p < 0 || p > LastRing(color)) return 0;
    return (Start(color) - 1 + p) % kRingCells + 1;
  }
  // Progress of colour standing on ring cell n (n on its path), from its start cell.
  int RingProgress(int color, int n) const { return (n - Start(color) + kRingCells) % kRingCells; }

  // True when ghuti k of colour may move by roll: out of its base only on a 6, never past its
  // final cell.
  bool CanMove(int color, int k, int roll) const;
  // Plays ghuti k of colour by roll (CanMove must hold) and says what it earned.
  Outcome Play(int color, int k, int roll);
  // The number of ghutis standing on ring cell n.
  int CountOn(int n) const;

 private:
  int8_t& at(int color, int k) { return progress_[static_cast<size_t>(color)][static_cast<size_t>(k)]; }

  std::array<std::array<int8_t, kGhutis>, kColors> progress_{};
  std::array<int, kColors> start_{};
  std::array<int, kColors> lastRing_{};
  std::array<bool, kColors> playing_{};
  std::bitset<kRingCells + 1> safe_;
  int sixesInRow_ = 0;
};
