/*
 * Compares the board with what the previous look stored and reports only the change. Each look
 * updates that memory, so the same event is not reported twice.
 */
#include "frontend/FeelCues.h"

#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "platform/World.h"

namespace frontend {

FeelCues::Cue FeelCues::look(const eng::World& w) {
  const std::string& scene = w.activeScene();
  if (scene != scene_) {
    scene_ = scene;
    // The first look at a new scene therefore only records its pieces.
    onBoard_.clear();
    results_ = false;
  }
  if (scene != MatchColors::LudoScene && scene != MatchColors::SnakeScene) return Cue::None;
  const eng::Object* panel = w.find("WinnerPanel");
  const bool results = panel && panel->activeInHierarchy();
  const bool won = results && !results_;
  results_ = results;
  bool captured = false;
  if (scene == MatchColors::LudoScene) {
    for (const std::string& colour : MatchColors::All()) {
      for (const eng::Object* ghuti : w.tagged(colour)) {
        const HoldingDatas* data = ghuti->getComponent<HoldingDatas>();
        if (!data) continue;
        auto [it, added] = onBoard_.try_emplace(ghuti->serial(), data->InBoard);
        // A piece seen for the first time gives no cue, and GotOver rules out one that left the
        // board by finishing.
        if (!added && it->second && !data->InBoard && !data->GotOver) captured = true;
        it->second = data->InBoard;
      }
    }
  }
  return won ? Cue::Win : captured ? Cue::Capture : Cue::None;
}

}  // namespace frontend
