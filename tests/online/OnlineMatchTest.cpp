#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ludo/CutOff.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "online/Replica.h"
#include "online/ReplicaSnake.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/support/OnlineDevices.h"
#include "tests/support/OnlinePlayer.h"

// Whole online matches on two devices, from the menu's online entry through a named room, the lobby
// and the start to the result panel. Every roll is a tap on the dice of the device on turn, every
// choice a tap on a ghuti; the dice faces are queued in that device's random source, first from the
// scenario's opening and then from the scenario's seed. After every move both boards are compared.

namespace {

using D = OnlineDevices::Device;
using P = OnlinePlayer;

const char* const kNames[] = {"Ace", "Bo"};  // A plays Red, B plays Blue

// One roll of the opening: the face, the ghuti to tap if the roll asks for a choice (empty: the
// seeded choice), and the colour that must be on turn once the move is over (empty: not checked).
struct Move {
  int face;
  std::string ghuti;
  std::string then;
};

// What a match must have shown, besides boards that never differ.
struct Sights {
  int captures = 0;      // a ghuti sent back to its base
  int sixesKept = 0;     // a 6 after which the same colour rolled again
  int arrivals = 0;      // a ghuti reaching its final cell exactly
  int ladders = 0;       // a move that ended above where its roll led
  int snakes = 0;        // a move that ended below where its roll led
  int earlyChoices = 0;  // a choice record come while its replayed roll still shook
};

struct Scenario {
  std::string name;
  std::string game;  // MatchColors::Ludo or MatchColors::Snake
  uint64_t seed;     // the faces after the opening and the choices nobody scripted
  double dt;         // the frame time both devices step with
  double delay;      // the in-process delivery delay
  double jitter;     // this much more delay for every roll record, none for what follows it
  std::vector<Move> opening;
  Sights least;                                                           // each sight at least this often
  OnlineDevices::Services services = OnlineDevices::Services::InProcess;  // delay and jitter: in-process only
};

// A small generator of our own, so that the same seed gives the same match on every library.
class Draws {
 public:
  explicit Draws(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  // A number from 0 to n - 1.
  int below(int n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<int>(state_ % static_cast<uint64_t>(n));
  }

 private:
  uint64_t state_;
};

// A ghuti as the rules see it.
struct Ghuti {
  std::string cell;  // "-" in its base
  bool inBoard = false;
  bool ripe = false;
  bool over = false;
  bool operator==(const Ghuti&) const = default;
};

// A board as both devices must show it between moves: every ghuti, the colour on turn, the roll
// the turn controller holds, the face on the dice and whether the results are up.
struct Board {
  std::map<std::string, Ghuti> ghutis;
  std::string turn;
  int roll = 0;
  std::string face;
  bool results = false;
  bool operator==(const Board&) const = default;

  std::string text() const {
    std::ostringstream out;
    for (const auto& [name, g] : ghutis)
      out << name << '@' << g.cell << (g.inBoard ? "" : "(base)") << (g.ripe ? "(home)" : "")
          << (g.over ? "(done)" : "") << ' ';
    out << "turn " << turn << " roll " << roll << " face " << face << (results ? " results" : "");
    return out.str();
  }
};

bool OnLudo(Harness& h) {
  return h.world().activeScene() == MatchColors::LudoScene;
}

int Number(const std::string& cell) {
  return cell == "-" ? 0 : std::stoi(cell);
}

eng::Object* DiceOf(Harness& h) {
  eng::Object* dice = OnLudo(h) ? DiceAndTurn::turn()->Dice.get() : DiceAndTurnSnake::turn()->Dice.get();
  return dice ? dice->child(0) : nullptr;
}

bool Shaking(Harness& h) {
  eng::Object* face = DiceOf(h);
  return face && face->animator && face->animator->getBool("Shake");
}

bool ResultsShown() {
  WinnerList* w = WinnerList::GetWinner().get();
  return w && w->WinnerPanel && w->WinnerPanel->activeSelf();
}

// The board on h. A ghuti on its final cell counts as finished at once: the ghuti itself notes it
// at its next frame.
Board Look(Harness& h) {
  Board b;
  for (const std::string& colour : MatchColors::All())
    for (eng::Object* g : h.world().findAllWithTag(colour)) {
      const HoldingDatas* d = g->getComponent<HoldingDatas>();
      if (!d) continue;
      const eng::Object* cell = d->CurrentCell.get();
      const CellHoldingInfo* info = cell ? cell->getComponent<CellHoldingInfo>() : nullptr;
      b.ghutis[g->name()] = {cell ? cell->name() : "-", d->InBoard, d->AboutToRipe,
                             d->GotOver || (info && info->OverType)};
    }
  if (OnLudo(h)) {
    b.turn = DiceAndTurn::turn()->IsTurnOf;
    b.roll = DiceAndTurn::turn()->DestValue;
  } else {
    b.turn = DiceAndTurnSnake::turn()->IsTurnOf;
    b.roll = DiceAndTurnSnake::turn()->DestValue;
  }
  if (eng::Object* face = DiceOf(h); face && face->image) b.face = face->image->sprite.name;
  b.results = ResultsShown();
  return b;
}

// True when nothing moves on the board and it waits for a roll (or shows the results): no roll
// shaking, no ghuti entering, walking or gliding, and the replica ready for the next record.
bool AtRest(Harness& h) {
  if (OnLudo(h)) {
    const DiceAndTurn& t = *DiceAndTurn::turn().get();
    const Replica& r = *Replica::replica().get();
    const bool moving = t.AllowMove || t.crt.running() || t._Global.running() || t.stopTimer.running() ||
                        CutOff::cut()->allow;
    return !moving && !t.AllowedSelection && t.allowDice && r.DiceDone && r.GhutiDone;
  }
  const DiceAndTurnSnake& t = *DiceAndTurnSnake::turn().get();
  return !t.crt.running() && !CutOff::cut()->allow && t.allowDice && ReplicaSnake::replica()->DiceDone;
}

// A Ludo ghuti's move under way on this device.
bool LudoMoveUnderWay() {
  const DiceAndTurn& t = *DiceAndTurn::turn().get();
  return t.AllowMove || t._Global.running() || t.stopTimer.running();
}

// What one device has been seen doing, frame by frame: its board each time it came to rest,
// boards[k] after k rolls.
struct Watch {
  std::vector<Board> boards;
  int rolls = 0;      // rolls begun
  uint64_t dice = 0;  // the Ludo dice routine last seen
  bool shaking = false;
  bool resting = false;
  bool over = false;  // at rest with the results up
  int earlyChoices = 0;
  std::string fault;  // what went wrong in the sampling, if anything
};

// One roll made by a tap: the colour, the face it gave and the ghuti tapped for it ("-": none).
struct Roll {
  std::string colour;
  int face = 0;
  std::string chosen = "-";
};

// One match of a scenario on two fresh devices. Each device rolls as soon as its roll prompt shows
// and chooses as soon as its roll asks for it, as a player in a hurry would, whatever the other
// board is still showing. moves holds every roll with the board after it.
class OnlineMatch {
 public:
  explicit OnlineMatch(const Scenario& s)
      : s_(s), devices_(2, InProcess(s), s.services), draws_(s.seed), ludo_(s.game == MatchColors::Ludo) {
    devices_.setFrameTime(s.dt);
  }

  // Plays the whole match; false after a failed check.
  bool Play() {
    Meet();
    if (::testing::Test::HasFatalFailure()) return false;
    int quiet = 0;  // frames both boards have rested with the results up
    double sinceRoll = 0;
    auto lastRoll = std::chrono::steady_clock::now();
    while (quiet < kQuietFrames) {
      const size_t before = rolls_.size();
      Step();
      Compare();
      if (::testing::Test::HasFatalFailure()) return false;
      if (rolls_.size() > s_.opening.size() + kMostRolls) {
        ADD_FAILURE() << "no result after " << kMostRolls << " rolls past the opening";
        return false;
      }
      const bool over = watch_[D::A].over && watch_[D::B].over;
      const auto now = std::chrono::steady_clock::now();
      sinceRoll = rolls_.size() == before ? sinceRoll + s_.dt : 0;
      if (rolls_.size() != before) lastRoll = now;
      // Over a network the records travel in wall time, so a stall counts only once as much wall
      // time has passed too.
      const bool wallStuck = !devices_.servers().networked() ||
                             std::chrono::duration<double>(now - lastRoll).count() > kStuckSeconds;
      if (sinceRoll > kStuckSeconds && wallStuck && !over) {
        ADD_FAILURE() << "nobody could roll for " << kStuckSeconds << " s after roll " << rolls_.size()
                      << "; boards " << devices_.on(D::A, Look).text() << " and "
                      << devices_.on(D::B, Look).text();
        return false;
      }
      quiet = over ? quiet + 1 : 0;
    }
    CheckResults();
    if (::testing::Test::HasFailure()) return false;
    for (size_t k = 0; k < rolls_.size(); ++k)
      moves.push_back(rolls_[k].colour + " " + std::to_string(rolls_[k].face) + " " + rolls_[k].chosen +
                      " -> " + watch_[D::A].boards[k + 1].text());
    return !::testing::Test::HasFailure();
  }

  std::vector<std::string> moves;
  Sights seen;

 private:
  static constexpr size_t kMostRolls = 3000;
  static constexpr int kQuietFrames = 3;
  static constexpr double kStuckSeconds = 10;

  static net::InProcessServer::Settings InProcess(const Scenario& s) {
    net::InProcessServer::Settings settings = OnlineServers::InProcessSettings();
    settings.delay = s.delay;
    return settings;
  }

  // Both devices open online play from the menu, A creates the room "den" and B joins it by name;
  // B takes Blue, A picks the scenario's game and starts; both load the board.
  void Meet() {
    const double wait = 3 + 4 * (s_.delay + s_.jitter);  // a few round trips and lobby passes
    for (D d : {D::A, D::B}) devices_.on(d, [](Harness& h) { ASSERT_TRUE(P::OpenOnline(h)); });
    for (D d : {D::A, D::B}) {
      ASSERT_TRUE(devices_.runUntil(
          d, [](Harness&) { return P::Multi().Connected; }, wait));
      devices_.on(d, [d](Harness& h) { ASSERT_TRUE(P::ConfirmName(h, kNames[d], d + 2)); });
    }
    devices_.on(D::A, [](Harness& h) { ASSERT_TRUE(P::CreateRoom(h, "den")); });
    ASSERT_TRUE(devices_.runUntil(
        D::A, [](Harness& h) { return P::Shown(h, "Lobby"); }, wait));
    devices_.on(D::B, [](Harness& h) { ASSERT_TRUE(P::JoinRoom(h, "den")); });
    ASSERT_TRUE(devices_.runUntil(
        D::B, [](Harness&) { return P::RowNames().size() == 2; }, wait));
    devices_.on(D::B, [](Harness& h) { ASSERT_TRUE(P::PickColour(h, "Blue")); });
    const std::string game = s_.game;
    if (!ludo_) devices_.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("SnakeRadio")); });
    for (D d : {D::A, D::B})
      ASSERT_TRUE(devices_.runUntil(
          d,
          [&game](Harness&) {
            const auto& colours =
                game == MatchColors::Ludo ? DiceAndTurn::colors() : DiceAndTurnSnake::colors();
            return SceneManagementGame::GameType() == game &&
                   colours == std::vector<std::string>{"Red", "Blue"};
          },
          wait))
          << "device " << d << " sees both colours of the " << game << " room";
    devices_.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("StartMatchButton")); });
    const std::string scene = ludo_ ? MatchColors::LudoScene : MatchColors::SnakeScene;
    for (D d : {D::A, D::B})
      ASSERT_TRUE(devices_.runUntil(
          d,
          [&scene](Harness& h) { return h.world().activeScene() == scene && !h.world().transition().busy(); },
          wait + 1))
          << "device " << d << " shows the board";
    for (D d : {D::A, D::B})
      devices_.on(d, [d](Harness&) { ASSERT_EQ(MultiPlayer::MineIs(), d == D::A ? "Red" : "Blue"); });
  }

  // One frame on both devices, then on each in turn: its watch (a shake begun is a roll, a board
  // come to rest is the board after the rolls so far) and what its player does next.
  void Step() {
    devices_.frames(1);
    if (restoreDelayIn_ > 0 && (restoreDelayIn_ -= s_.dt) <= 1e-9) {
      restoreDelayIn_ = 0;
      devices_.inProcess().setDelay(s_.delay);
    }
    for (D d : {D::A, D::B})
      devices_.on(d, [this, d](Harness& h) {
        Watch& w = watch_[d];
        const bool shaking = Shaking(h);
        // Every Ludo roll, made here or replayed, starts the dice routine afresh, even over one that
        // still shakes; on the snakes board the same slot also holds the walk, so a shake begun
        // counts there.
        const uint64_t dice = OnLudo(h) ? DiceAndTurn::turn()->crt.id() : 0;
        if (OnLudo(h) ? dice != w.dice : shaking && !w.shaking) ++w.rolls;
        w.dice = dice;
        // On the device that replays, a move under way on the very frame the shake ended is the
        // choice record that came while the dice still shook.
        if (w.shaking && !shaking && OnLudo(h) && DiceAndTurn::turn()->IsTurnOf != MultiPlayer::MineIs() &&
            LudoMoveUnderWay())
          ++w.earlyChoices;
        w.shaking = shaking;
        const bool resting = AtRest(h);
        if (resting && !w.resting) {
          if (w.boards.size() == static_cast<size_t>(w.rolls))
            w.boards.push_back(Look(h));
          else if (w.fault.empty())
            w.fault = "device " + std::to_string(d) + " never came to rest after roll " +
                      std::to_string(w.boards.size()) + ": roll " + std::to_string(w.rolls) +
                      " began while it still played that one out";
        }
        w.resting = resting;
        w.over = resting && ResultsShown();
        if (!w.over) Act(h);
      });
  }

  // Compares the boards both devices came to rest with since the last call, move by move.
  void Compare() {
    for (D d : {D::A, D::B}) ASSERT_TRUE(watch_[d].fault.empty()) << watch_[d].fault;
    const std::vector<Board>& a = watch_[D::A].boards;
    const std::vector<Board>& b = watch_[D::B].boards;
    for (; compared_ < std::min(a.size(), b.size()); ++compared_) {
      const size_t k = compared_;
      const std::string move = k == 0 ? "the start"
                                      : "roll " + std::to_string(k) + " (" + rolls_[k - 1].colour + " " +
                                            std::to_string(rolls_[k - 1].face) + " " + rolls_[k - 1].chosen +
                                            ")";
      ASSERT_EQ(a[k].text(), b[k].text()) << "the boards differ after " << move;
      if (k == 0) continue;
      Notice(a[k - 1], a[k], rolls_[k - 1]);
      if (k - 1 < s_.opening.size() && !s_.opening[k - 1].then.empty())
        ASSERT_EQ(a[k].turn, s_.opening[k - 1].then) << "on turn after " << move;
    }
  }

  // The player of h rolls when the roll prompt shows, and chooses a ghuti when the roll asks for one.
  void Act(Harness& h) {
    const Move* scripted = rolls_.size() < s_.opening.size() ? &s_.opening[rolls_.size()] : nullptr;
    // The prompt may stay behind the result panel; the dice take no roll there.
    if (!ResultsShown() && h.find("cahcha")->activeInHierarchy()) {
      const int face = scripted ? scripted->face : 1 + draws_.below(6);
      if (s_.jitter > 0) {
        // The roll record goes out at the next network ticks with the longer delay; what follows it
        // travels faster, as on a network whose latency varies.
        devices_.inProcess().setDelay(s_.delay + s_.jitter);
        restoreDelayIn_ = kJitterSeconds;
      }
      h.random().dice({face});
      ASSERT_TRUE(h.tap("Dice"));
      ASSERT_FALSE(OnLudo(h) ? DiceAndTurn::turn()->allowDice : DiceAndTurnSnake::turn()->allowDice)
          << "the prompt showed but the dice took no roll";
      rolls_.push_back({MultiPlayer::MineIs(),
                        OnLudo(h) ? DiceAndTurn::turn()->DestValue : DiceAndTurnSnake::turn()->DestValue,
                        "-"});
      return;
    }
    if (!ludo_ || rolls_.empty()) return;
    const DiceAndTurn& t = *DiceAndTurn::turn().get();
    if (t.IsTurnOf != MultiPlayer::MineIs() || !t.AllowedSelection || t.AllowMove) return;
    const Move* mine = rolls_.size() <= s_.opening.size() ? &s_.opening[rolls_.size() - 1] : nullptr;
    rolls_.back().chosen = Choose(h, rolls_.back().colour, mine ? mine->ghuti : "");
  }

  // Taps a ghuti of colour until one is taken: the scripted one, or the four in an order drawn from
  // the seed. The name taken.
  std::string Choose(Harness& h, const std::string& colour, const std::string& scripted) {
    std::vector<std::string> order;
    if (!scripted.empty()) {
      order.push_back(scripted);
    } else {
      for (int k = 1; k <= 4; ++k) order.push_back(colour + std::to_string(k));
      for (size_t i = order.size() - 1; i > 0; --i)
        std::swap(order[i], order[static_cast<size_t>(draws_.below(static_cast<int>(i) + 1))]);
    }
    for (const std::string& name : order)
      if (h.tap(name) && !DiceAndTurn::turn()->AllowedSelection) return name;
    ADD_FAILURE() << "no ghuti of " << colour << " was taken for roll " << rolls_.size()
                  << (scripted.empty() ? "" : ": ") << scripted;
    return "-";
  }

  // Counts what the roll made of board before.
  void Notice(const Board& before, const Board& now, const Roll& roll) {
    for (const auto& [name, g] : now.ghutis) {
      const Ghuti& was = before.ghutis.at(name);
      if (was.inBoard && !g.inBoard) ++seen.captures;
      if (!was.over && g.over) ++seen.arrivals;
      if (!ludo_ && name.rfind(roll.colour, 0) == 0 && g.cell != was.cell) {
        const int led = Number(was.cell) + roll.face;
        if (Number(g.cell) > led) ++seen.ladders;
        if (Number(g.cell) < led) ++seen.snakes;
      }
    }
    const bool finished = std::any_of(now.ghutis.begin(), now.ghutis.end(), [&](const auto& g) {
      return g.first.rfind(roll.colour, 0) == 0 && g.second.over && !before.ghutis.at(g.first).over;
    });
    if (ludo_ && roll.face == 6 && now.turn == roll.colour) ++seen.sixesKept;
    if (!ludo_ && !finished) EXPECT_NE(now.turn, roll.colour) << "every snakes move passes the turn";
  }

  // Both devices show the same result panel: the winner's row first, each row with a nickname.
  void CheckResults() {
    for (D d : {D::A, D::B})
      EXPECT_EQ(watch_[d].boards.size(), rolls_.size() + 1) << "device " << d << " rested after every roll";
    EXPECT_EQ(devices_.on(D::A, Look).text(), devices_.on(D::B, Look).text())
        << "the boards differ at the end";
    auto rows = [](Harness&) {
      std::vector<std::string> texts;
      WinnerList* w = WinnerList::GetWinner().get();
      for (eng::Object* row : w->SpawnPanel->children()) texts.push_back(row->child(1)->text->text);
      return texts;
    };
    const std::vector<std::string> a = devices_.on(D::A, rows);
    EXPECT_EQ(a, devices_.on(D::B, rows));
    const std::vector<std::string> winners =
        devices_.on(D::A, [](Harness&) { return WinnerList::GetWinner()->winners; });
    EXPECT_EQ(winners, devices_.on(D::B, [](Harness&) { return WinnerList::GetWinner()->winners; }));
    ASSERT_FALSE(winners.empty());
    const std::string first = winners[0] == "RedArea" ? kNames[0] : kNames[1];
    const std::string second = first == kNames[0] ? kNames[1] : kNames[0];
    EXPECT_EQ(a, (std::vector<std::string>{first, second}));
    for (D d : {D::A, D::B}) seen.earlyChoices += watch_[d].earlyChoices;
  }

  static constexpr double kJitterSeconds = 0.25;

  Scenario s_;
  OnlineDevices devices_;
  Draws draws_;
  bool ludo_;
  Watch watch_[2];
  std::vector<Roll> rolls_;
  size_t compared_ = 0;
  double restoreDelayIn_ = 0;
};

// Scenarios go by their names in test output.
void PrintTo(const Scenario& s, std::ostream* out) {
  *out << s.name;
}

class OnlineMatches : public ::testing::TestWithParam<Scenario> {};

// The whole match, twice on fresh devices (once through a server): the same moves and boards both
// times.
TEST_P(OnlineMatches, BothBoardsAgreeAfterEveryMoveToTheResultAndTheSameSeedsPlayTheSameMatch) {
  const Scenario& s = GetParam();
  OnlineMatch first(s);
  ASSERT_TRUE(first.Play());
  const Sights& seen = first.seen;
  const Sights& least = s.least;
  EXPECT_GE(seen.captures, least.captures);
  EXPECT_GE(seen.sixesKept, least.sixesKept);
  EXPECT_GE(seen.arrivals, least.arrivals);
  EXPECT_GE(seen.ladders, least.ladders);
  EXPECT_GE(seen.snakes, least.snakes);
  EXPECT_GE(seen.earlyChoices, least.earlyChoices);

  // Once is enough through a server, whose frames wait for the network: the in-process runs show that
  // the same seeds play the same match.
  if (s.services != OnlineDevices::Services::InProcess) return;
  OnlineMatch again(s);
  ASSERT_TRUE(again.Play());
  EXPECT_EQ(first.moves, again.moves) << "the same seeds play another match";
}

// The capture opening: Red enters and stops on "5", Blue enters and walks to "51", Red enters a
// second ghuti and steps it to "2"; Blue's 6 from "51" passes it and captures Red1 on "5", which
// with the 6 earns Blue two more rolls.
const std::vector<Move> kCaptureOpening = {
    {6, "Red1", "Red"}, {4, "", "Blue"},     {6, "Blue1", "Blue"}, {6, "Blue1", "Blue"}, {5, "", "Red"},
    {6, "Red2", "Red"}, {1, "Red2", "Blue"}, {6, "Blue1", "Blue"}, {2, "", "Blue"},      {3, "", "Red"},
};

// Red enters, then steps one cell: with roll records slower than choices, that one-cell walk would
// be over here before the replayed roll had shown its face.
const std::vector<Move> kShortStepOpening = {{6, "Red1", "Red"}, {1, "", "Blue"}};

// Red starts and climbs the ladder at "4"; Blue walks onto the snake's mouth at "16".
const std::vector<Move> kJumpsOpening = {
    {1, "", "Blue"}, {1, "", "Red"}, {2, "", "Blue"}, {6, "", "Red"},
    {1, "", "Blue"}, {6, "", "Red"}, {1, "", "Blue"}, {2, "", "Red"},
};

Scenario Ludo(std::string name, uint64_t seed, double dt, double delay, double jitter,
              std::vector<Move> opening, Sights least) {
  return {std::move(name), MatchColors::Ludo, seed, dt, delay, jitter, std::move(opening), least};
}

Scenario Snakes(std::string name, uint64_t seed, double dt, double delay, double jitter,
                std::vector<Move> opening, Sights least) {
  return {std::move(name), MatchColors::Snake, seed, dt, delay, jitter, std::move(opening), least};
}

// The scenarios that need nothing of the in-process delays, played again through a ludo-server and
// through two nodes sharing one Redis (the two players on different nodes).
std::vector<Scenario> OverEveryService(std::vector<Scenario> scenarios) {
  std::vector<Scenario> all = scenarios;
  for (OnlineDevices::Services services :
       {OnlineDevices::Services::Network, OnlineDevices::Services::SharedNodes})
    for (Scenario s : scenarios)
      if (s.delay == 0 && s.jitter == 0) {
        s.name += "_" + OnlineServers::name(services);
        s.services = services;
        all.push_back(s);
      }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, OnlineMatches,
                         ::testing::ValuesIn(OverEveryService(
                             {Ludo("LudoCaptureSixesAndArrivals", 11, 0.1, 0, 0, kCaptureOpening,
                                   {.captures = 1, .sixesKept = 1, .arrivals = 4}),
                              Ludo("LudoChoicesOvertakingTheirRolls", 23, 0.05, 0.05, 0.4, kShortStepOpening,
                                   {.sixesKept = 1, .arrivals = 4, .earlyChoices = 1}),
                              Snakes("SnakesLaddersSnakesAndTheLastCell", 5, 0.1, 0, 0, kJumpsOpening,
                                     {.arrivals = 1, .ladders = 1, .snakes = 1}),
                              Snakes("SnakesWithAVaryingDelay", 9, 0.05, 0.2, 0.3, kJumpsOpening,
                                     {.arrivals = 1, .ladders = 1, .snakes = 1})})),
                         [](const auto& info) { return info.param.name; });

}  // namespace
