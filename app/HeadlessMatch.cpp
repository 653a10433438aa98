/*
 * Runs a seeded match frame by frame and turns polled state into lines of text. After each world
 * step, observe compares the game's record and winner list with what it last saw. A changed record
 * means a new roll, so the moves of the roll before it are told first, and the new roll line is
 * held until its own moves are known. run takes the starting places and record before the first
 * step and, after the last one, tells the roll still held.
 */
#include "app/HeadlessMatch.h"

#include <iomanip>

#include "app/MatchSetup.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "online/MultiPlayer.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"
#include "scenes/Scenes.h"

namespace app {

namespace {
constexpr double kFrame = 1.0 / 60;
// Frames to run after the result panel shows, so its rows are all there.
constexpr int kSettleFrames = 5;

// Takes the part before the first capital A, so RedArea gives Red; a name without an A comes back
// whole.
std::string colourOfArea(const std::string& area) {
  return area.substr(0, area.find('A'));
}
}  // namespace

HeadlessMatch::HeadlessMatch(std::ostream& out, uint64_t seed, double maxSeconds)
    : out_(out), seed_(seed), maxSeconds_(maxSeconds) {}

// place counts from 1, since 0 would index before the table; 4 and above share "th".
std::string HeadlessMatch::placeSuffix(int place) {
  static const char* suffixes[] = {"st", "nd", "rd", "th"};
  return std::to_string(place) + suffixes[std::min(place, 4) - 1];
}

HeadlessMatch::Places HeadlessMatch::placesOf(eng::World& w) {
  Places places;
  for (const std::string& colour : MatchColors::All())
    for (eng::Object* g : w.tagged(colour)) {
      const HoldingDatas* data = g->getComponent<HoldingDatas>();
      if (!data) continue;
      const eng::Object* cell = data->CurrentCell.get();
      // GotOver is tested first, so a finished piece reads as home whatever cell it holds; one on
      // the board without a cell reads as base.
      places[g->name()] = data->GotOver ? "home" : (data->InBoard && cell ? cell->name() : "base");
    }
  return places;
}

// Compares now with places_, prints the held roll with the differences, then makes now the new
// baseline. With no roll held, changes are taken in silently.
void HeadlessMatch::tellMoves(const Places& now) {
  std::string moves;
  std::string captures;
  for (const auto& [name, place] : now) {
    const std::string& before = places_[name];
    if (place == before) continue;
    if (place == "base") {
      captures += "\n    " + name + " is captured on cell " + before + " and goes back to base";
    } else if (before == "base") {
      moves += (moves.empty() ? "" : ", ") + name + " enters the board on cell " + place;
    } else if (place == "home") {
      moves += (moves.empty() ? "" : ", ") + name + " " + before + " -> home";
    } else {
      moves += (moves.empty() ? "" : ", ") + name + " " + before + " -> " + place;
    }
  }
  if (!rollLine_.empty())
    out_ << rollLine_ << ": " << (moves.empty() ? "no move" : moves) << captures << '\n';
  places_ = now;
  rollLine_.clear();
}

void HeadlessMatch::tellRanks() {
  WinnerList* results = WinnerList::GetWinner().get();
  if (!results) return;
  while (ranked_ < results->winners.size()) {
    ++ranked_;
    out_ << "  " << colourOfArea(results->winners[ranked_ - 1]) << " finishes "
         << placeSuffix(static_cast<int>(ranked_)) << '\n';
  }
}

void HeadlessMatch::observe(eng::World& w) {
  const DiceAndTurn* turn = DiceAndTurn::turn().get();
  const MultiPlayer* multi = MultiPlayer::multiPlayer().get();
  // Nothing can be told until both objects exist.
  if (!turn || !multi) return;
  if (multi->DataToBeSent != record_) {
    record_ = multi->DataToBeSent;
    tellMoves(placesOf(w));
    ++rolls_;
    rollLine_ = turn->IsTurnOf + " rolls " + std::to_string(turn->DestValue);
  }
  const WinnerList* results = WinnerList::GetWinner().get();
  // A new winner is told at once instead of at the next roll; tellMoves comes first so that the
  // finishing move stands above the place.
  if (results && results->winners.size() > ranked_) {
    tellMoves(placesOf(w));
    tellRanks();
  }
}

void HeadlessMatch::tellResults(eng::World& w) {
  const eng::Object* rows = w.find("SpawnPanel");
  out_ << "Results:";
  int place = 0;
  for (const eng::Object* row : rows ? rows->children() : std::vector<eng::Object*>{}) {
    // A row without text in this child is skipped and uses up no place number.
    const eng::Object* text = row->child(1);
    if (text && text->text) out_ << "  " << placeSuffix(++place) << " " << text->text->text;
  }
  out_ << '\n';
}

int HeadlessMatch::run() {
  eng::World world("", std::make_unique<eng::SeededRandom>(seed_));
  Scenes::RegisterAll(world);
  MatchSetup::load(world, MatchColors::LudoScene, {});
  out_ << "Ludo, four computer players:";
  for (const std::string& colour : MatchColors::All())
    out_ << ' ' << colour << " (" << MatchSetup::nameOf(colour) << ")";
  out_ << '\n';
  places_ = placesOf(world);
  record_ = MultiPlayer::multiPlayer() ? MultiPlayer::multiPlayer()->DataToBeSent : "";
  const WinnerList* results = WinnerList::GetWinner().get();
  while (world.time() < maxSeconds_ && !(results && results->GameOver)) {
    world.step(kFrame);
    observe(world);
    results = WinnerList::GetWinner().get();
  }
  for (int i = 0; i < kSettleFrames; ++i) world.step(kFrame);
  tellMoves(placesOf(world));
  tellRanks();
  // Whole minutes here, the remaining seconds below: 754 s is told as 12 min 34 s.
  const int minutes = static_cast<int>(world.time() / 60);
  if (!results || !results->GameOver) {
    out_ << "The match did not end within " << minutes << " minutes of game time (" << rolls_ << " rolls)\n";
    return 1;
  }
  tellResults(world);
  out_ << "Match over after " << minutes << " min " << std::setw(2) << std::setfill('0')
       << static_cast<int>(world.time()) % 60 << " s of game time and " << rolls_ << " rolls\n";
  return 0;
}

}  // namespace app
