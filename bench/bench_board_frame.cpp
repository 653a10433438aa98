#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../tests/support/Harness.h"
#include "ai/MachineAI.h"
#include "frontend/ArtBook.h"
#include "frontend/Painter.h"
#include "frontend/SceneDrawer.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"

namespace {

// The sixteen ghutis spread over the board: a mixed pair-and-one, a stack, three colours on one
// cell, a shared star, lone ghutis on the ring and in home columns, and two still in base.
const std::vector<std::pair<const char*, int>> kSpread = {
    {"Red1", 5},   {"Red2", 5},    {"Blue1", 5},  {"Green1", 20}, {"Green2", 20}, {"Yellow1", 33},
    {"Blue2", 33}, {"Green3", 33}, {"Red3", 9},   {"Yellow2", 9}, {"Blue3", 44},  {"Yellow3", 66},
    {"Red4", 55},  {"Green4", 73}, {"Blue4", 13}, {"Yellow4", 0}};

void Spread(Harness& h) {
  for (const auto& [name, n] : kSpread) {
    if (n == 0) continue;
    eng::Object& ghuti = *h.find(name);
    eng::Object& cell = *h.find(std::to_string(n));
    cell.getComponent<CellHoldingInfo>()->Ghutis.push_back(ghuti);
    HoldingDatas& data = *ghuti.getComponent<HoldingDatas>();
    data.CurrentCell = cell;
    data.InBoard = true;
    data.AboutToRipe = n > 52;
    ghuti.setWorldPosition(cell.worldPosition());
  }
}

// One frame of the loaded Ludo board with crowded cells showing their markers and badges.
void BM_BoardFrame(benchmark::State& state) {
  Harness h;
  DiceAndTurn::colors() = {"Red", "Blue", "Yellow", "Green"};
  h.load("GamePlay");
  h.frame();
  Spread(h);
  SceneManagementGame::SceneManagement()->IsTurnOf = "Green";
  DiceAndTurn::turn()->IsTurnOf = "Green";
  h.frames(5);
  for (auto _ : state) h.frame();
  state.counters["markers"] = static_cast<double>(h.world().tagged("Alert").size());
  state.counters["badges"] = static_cast<double>(h.world().tagged("Count").size());
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

constexpr double kFrame = 1.0 / 60;

// A painter that draws nothing and counts what it is asked to draw, keeping a retained layer as the
// browser's and the desktop's painters do; so a frame costs the game's step and the shared drawing's
// own work, without a backend's rasterising.
class CountingPainter final : public frontend::Painter {
 public:
  void fillRect(const frontend::PaintRect&, eng::Color) override { ++calls; }
  void fillRoundedRect(const frontend::PaintRect&, float, eng::Color) override { ++calls; }
  void fillCircle(frontend::PaintPoint, float, eng::Color) override { ++calls; }
  void strokeCircle(frontend::PaintPoint, float, float, eng::Color) override { ++calls; }
  void fillPolygon(const std::vector<frontend::PaintPoint>&, eng::Color) override { ++calls; }
  void line(frontend::PaintPoint, frontend::PaintPoint, float, eng::Color) override { ++calls; }
  void text(const std::string&, const frontend::PaintRect&, float, eng::Color, eng::TextAlign,
            bool) override {
    ++calls;
  }
  float textWidth(const std::string& s, float size, bool) override { return 0.5f * size * s.size(); }
  bool beginLayer() override { return true; }
  void endLayer() override { layer_ = true; }
  bool drawLayer() override { return layer_; }

  long calls = 0;

 private:
  bool layer_ = false;
};

// A four-colour Ludo match of computer players, started from the spread above so that it is mid-way
// at once, with every ghuti at hand to see whether it moved.
class LiveMatch {
 public:
  explicit LiveMatch(uint64_t seed) : h(seed) {
    const std::vector<std::string> all(MatchColors::All().begin(), MatchColors::All().end());
    h.load(MatchColors::MenuScene);
    DiceAndTurn::colors() = all;
    MachineAI::UnderMachine() = all;
    DiceAndTurn::MachineInvolved() = true;
    MachineAI::MachineTurn() = false;
    h.load(MatchColors::LudoScene);
    h.frame();
    Spread(h);
    for (const std::string& colour : all)
      for (eng::Object* g : h.world().tagged(colour)) ghutis.push_back(g);
  }
  bool over() const { return WinnerList::GetWinner() && WinnerList::GetWinner()->GameOver; }
  // True when some ghuti stands elsewhere than at the last call.
  bool moved() {
    bool any = false;
    for (size_t i = 0; i < ghutis.size(); ++i) {
      const eng::Vec3 p = ghutis[i]->worldPosition();
      if (i >= last.size()) last.push_back(p), any = true;
      if (p.x != last[i].x || p.y != last[i].y) any = true;
      last[i] = p;
    }
    return any;
  }

  Harness h;
  std::vector<eng::Object*> ghutis;
  std::vector<eng::Vec3> last;
};

// One frame of a mid-match Ludo board as a front-end runs it, the game's step and the drawing of the
// scene, while the computer players roll and their ghutis walk, enter, get captured and go home. A
// match that ends is replaced by the next seed's, out of the timing.
void BM_MovingBoardFrame(benchmark::State& state) {
  uint64_t seed = 1;
  auto match = std::make_unique<LiveMatch>(seed);
  frontend::ArtBook art;
  auto drawer = std::make_unique<frontend::SceneDrawer>(art);
  CountingPainter painter;
  long frames = 0, moving = 0, matches = 1, calls = 0;
  for (auto _ : state) {
    eng::World& w = match->h.world();
    w.step(kFrame);
    drawer->draw(w, painter, w.time());
    ++frames;
    if (match->moved()) ++moving;
    if (match->over()) {
      state.PauseTiming();
      match.reset();
      match = std::make_unique<LiveMatch>(++seed);
      drawer = std::make_unique<frontend::SceneDrawer>(art);
      calls += painter.calls;
      painter = CountingPainter();
      ++matches;
      state.ResumeTiming();
    }
  }
  state.counters["moving"] = static_cast<double>(moving) / static_cast<double>(frames);
  state.counters["matches"] = static_cast<double>(matches);
  state.counters["calls"] = static_cast<double>(calls + painter.calls) / static_cast<double>(frames);
}
BENCHMARK(BM_MovingBoardFrame)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
