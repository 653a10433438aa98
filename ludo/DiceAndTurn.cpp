/*
 * Runs a Ludo turn from the roll to the turn change. DrawRoll supplies a number, UseRoll makes the
 * candidate ghutis blink and may choose for the player, and GhutiSelected or PlayChoice stores the
 * choice and sets AllowMove. Update then drives MoveChosen, which either glides a ghuti onto its
 * start cell (EnterFrame, ended by GetinBoard) or starts the walk in CheckIt. Both lead to
 * ChangeTurn, the walk by way of CutOff. DestValue, cutted and bonusRoll carry the outcome to that
 * decision, so they must stay untouched until it is made.
 */
#include "ludo/DiceAndTurn.h"

#include <algorithm>
#include <cstdlib>

#include "ai/MachineAI.h"
#include "audio/AllAudioSourceAndplay.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/CutOff.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "match/SceneManagementGame.h"
#include "online/ComputerSeats.h"
#include "online/MultiPlayer.h"
#include "online/Replica.h"
#include "online/TurnClock.h"
#include "online/TurnRecord.h"
#include "platform/World.h"

eng::CompRef<DiceAndTurn>& DiceAndTurn::turn() {
  return MatchContext::Current().ludo.turn;
}
std::vector<std::string>& DiceAndTurn::colors() {
  return MatchContext::Current().ludo.colors;
}
std::vector<std::string>& DiceAndTurn::blockedColors() {
  return MatchContext::Current().ludo.blockedColors;
}
bool& DiceAndTurn::MachineInvolved() {
  return MatchContext::Current().ludo.MachineInvolved;
}
bool& DiceAndTurn::cutted() {
  return MatchContext::Current().cutted;
}

namespace {
constexpr double kEnterSeconds = 1.5;
constexpr float kStepSeconds = 0.2f;
constexpr float kStepSpeed = 20;
constexpr int kLastCell = 76;
constexpr int kRingEnd = 52;
const std::string kStepSound = "btn";  // played at every frame of a walk

bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

void playSfx(const std::string& name) {
  if (AllAudioSourceAndplay* audio = AllAudioSourceAndplay::instance().get()) audio->playSfx(name);
}

void setText(const eng::ObjRef& ref, const std::string& text) {
  eng::Object* o = ref.get();
  if (o && o->text) o->text->text = text;
}

// The ghutis standing on a cell, or null when it is no cell.
GhutiList* ghutisOn(eng::Object* cell) {
  CellHoldingInfo* info = cell ? cell->getComponent<CellHoldingInfo>() : nullptr;
  return info ? &info->Ghutis : nullptr;
}

void removeFrom(eng::Object* cell, eng::Object& g) {
  if (auto* on = ghutisOn(cell)) on->remove(g);
}

void addOnce(eng::Object* cell, eng::Object& g) {
  auto* on = ghutisOn(cell);
  if (on && !on->contains(g)) on->push_back(g);
}

// The first home-column cell of color when it stands on its turn-in cell n, else 0.
int homeEntry(const std::string& color, int n) {
  struct TurnIn {
    const char* color;
    int cell;
    int home;
  };
  // Rows are picked by MatchColors::IndexOf, not by their color field, so their order must follow
  // that index. Red on 51 gives 53, and Red on any other cell gives 0.
  static constexpr TurnIn kTurnIns[] = {
      {"Red", 51, 53}, {"Blue", 38, 59}, {"Yellow", 25, 65}, {"Green", 12, 71}};
  int c = MatchColors::IndexOf(color);
  if (c < 0) return 0;
  const TurnIn& t = kTurnIns[c];
  return n == t.cell ? t.home : 0;
}
}  // namespace

void DiceAndTurn::Awake() {
  DicePos = {{"Red", {-107, -281, 0}},
             {"Blue", {107, -281, 0}},
             {"Yellow", {107, 307, 0}},
             {"Green", {-107, 307, 0}}};
  turn() = this;
  RegisterOnBoard();
  if (!MultiPlayer::IsMultiplayer()) SetUpForSinglePlayer();
  blockedColors().clear();
}

void DiceAndTurn::Start() {
  if (!colors().empty()) IsTurnOf = colors().front();
  SetDicePos(IsTurnOf);
  if (SceneManagementGame::SceneManagement()) {
    SceneManagementGame::SceneManagement()->IsTurnOf = IsTurnOf;
    SceneManagementGame::SceneManagement()->Canvas = Canvas;
  }
  if (MultiPlayer::IsMultiplayer() && MultiPlayer::multiPlayer()) MultiPlayer::multiPlayer()->SetupPeople();
  if (MachineInvolved()) SetUpOnComputer();
  invoke(0, [this] { turnOffMusic(); });
}

void DiceAndTurn::Update() {
  TurnFrame();
  if (AllowMove) MoveChosen();
}

int DiceAndTurn::DrawRoll() {
  starSoundPlay = true;
  // DestValue still holds the previous roll, or 0 after the turn has passed. A capture made with a
  // 3 is therefore spent by this roll, while one made with a 6 stays in force for one roll more.
  if (DestValue != 6) cutted() = false;
  bonusRoll = false;
  int r = world().random().range(1, 7);
  // Two sixes in a row are already noted, so this third one is replaced by a draw whose upper
  // limit is 6 instead of 7, and the streak starts over.
  if (r == 6 && consesutiveSix.size() >= 2) {
    consesutiveSix.clear();
    r = world().random().range(1, 6);
  } else if (r == 6) {
    consesutiveSix.push_back("six");
  } else {
    consesutiveSix.clear();
  }
  return r;
}

void DiceAndTurn::RollReplayed() {
  bonusRoll = false;
  if (DestValue != 6) cutted() = false;
}

void DiceAndTurn::ShowRoll() {
  setText(DiceAmt, std::to_string(DestValue));
}

void DiceAndTurn::WriteRollRecord() {
  sendAbleDest = DestValue;
  // Number and letter are taken even when no record is wanted, so the random draws do not depend
  // on whether one is sent.
  int number = TurnRecord::DrawNumber(world().random());
  std::string letter = TurnRecord::NextLetter(AvoidCongesstion);
  if (RecordsWanted()) SendRecord(TurnRecord::LudoRoll(sendAbleDest, letter, world().deviceId(), number));
}

void DiceAndTurn::WriteChoiceRecord(const eng::Object& g) {
  MultiPlayer::GhutiValueSent() = g.name();
  int number = TurnRecord::DrawNumber(world().random());
  if (RecordsWanted())
    SendRecord(TurnRecord::LudoChoice(DestValue, MultiPlayer::GhutiValueSent(), world().deviceId(), number));
}

template <class Visit>
void DiceAndTurn::ForEachTurnGhuti(Visit&& visit) const {
  // Nothing done here retags an object, so the world's list stands while it is walked.
  for (eng::Object* o : world().tagged(IsTurnOf))
    if (HoldingDatas* h = o->getComponent<HoldingDatas>()) visit(*o, *h);
}

bool DiceAndTurn::NoneInBoard() const {
  bool none = true;
  ForEachTurnGhuti([&none](eng::Object&, const HoldingDatas& h) { none = none && !h.InBoard; });
  return none;
}

bool DiceAndTurn::AnyLegalMove() const {
  bool any = false;
  ForEachTurnGhuti([&](eng::Object&, const HoldingDatas& h) {
    // In the home column a roll may not overshoot: a ghuti 3 cells short of max can use a 1, 2 or
    // 3, but not a 4.
    if (h.AboutToRipe && h.InBoard && h.max - CellLookup::NumberOf(h.CurrentCell.get()) >= DestValue) {
      world().log().write("Current number is greater");
      any = true;
    }
    if (!h.InBoard && DestValue == 6) any = true;
    if (h.InBoard && !h.AboutToRipe) any = true;
  });
  return any;
}

void DiceAndTurn::UseRoll(bool replayed) {
  MachineAI::ChoiceAllowed();
  // A replayed roll waits for the choice record that follows it: nothing is marked or chosen here.
  if (replayed) return;
  CheckPossibilities();
  // A 6 can also bring a ghuti in, so it is left to the player, and a machine's turn gets no
  // automatic choice either.
  if (DestValue == 6 || MachineAI::MachineTurn()) return;
  AutomaticChoice();
}

TurnReplay* DiceAndTurn::Replay() const {
  return Replica::replica().get();
}

int DiceAndTurn::LastCell() const {
  return kLastCell;
}

void DiceAndTurn::AutomaticChoice() {
  eng::Object* only = nullptr;
  int count = 0;
  ForEachTurnGhuti([&](eng::Object& g, const HoldingDatas& h) {
    if (h.InBoard && !h.GotOver) {
      only = &g;
      ++count;
    }
  });
  // Passing through GhutiSelected keeps its checks in force, so a lone ghuti whose roll would
  // overshoot max still stays put.
  if (count == 1) GhutiSelected(*only);
}

void DiceAndTurn::ChangeTurn(bool byforce, bool, bool) {
  // A plain 3 passes the turn, but a 3 that captures or brings a ghuti exactly home keeps it. A
  // blocked colour loses the turn whatever it rolled.
  bool stays = DestValue == 6 || cutted() || bonusRoll;
  if (byforce || !stays || contains(blockedColors(), IsTurnOf)) {
    PassToNextColour();
    setText(TurnOffText, "Turn for:" + IsTurnOf);
    SetDicePos(IsTurnOf);
    // Zero means no roll is pending: GhutiSelected refuses a choice until the next roll, and
    // DrawRoll then clears cutted.
    DestValue = 0;
    RearmReplica();
  }
  AfterTurnCheck();
}

void DiceAndTurn::GhutiSelected(eng::Object& obj) {
  eng::DebugLog& log = world().log();
  const std::string& color = obj.tag();
  if (MultiPlayer::IsMultiplayer() && !TurnClock::MayPlay(world(), IsTurnOf) &&
      !ComputerSeats::PlayedHere(IsTurnOf))
    return log.write("Not your ghuti");
  if (contains(MachineAI::UnderMachine(), color) && !MachineAI::machineIsGiving())
    return log.write("Returning 2");
  // The machine's permission covers one selection and is used up here, even if a check below
  // refuses the ghuti.
  MachineAI::machineIsGiving() = false;
  if (color != IsTurnOf || !AllowedSelection || DestValue == 0) return log.write("Returning 5");
  HoldingDatas* h = obj.getComponent<HoldingDatas>();
  if (!h) return log.write("Returning 5");
  if (DestValue != 6 && !h->InBoard) return log.write("Returning 3");
  if (h->AboutToRipe && h->InBoard) {
    int d = h->max - CellLookup::NumberOf(h->CurrentCell.get());
    if (d < DestValue) return log.write("Returning 4");
    if (d == DestValue) bonusRoll = true;
  }
  UnDoAll();
  AllowMove = false;
  AllowedSelection = false;
  _GlobalSelected = obj;
  if (MultiPlayer::IsMultiplayer()) WriteChoiceRecord(obj);
  CoroutineHasStarted = false;
  AllowMove = true;
}

// Takes the ghuti and its roll together instead of a selection, so GhutiSelected's checks and its
// choice record are not part of this path. The exact-arrival bonus has to be worked out here as
// well, or ChangeTurn would not see it.
void DiceAndTurn::PlayChoice(eng::Object& ghuti, int val) {
  HoldingDatas* h = ghuti.getComponent<HoldingDatas>();
  if (!h) return;
  DestValue = val;
  AllowMove = false;
  AllowedSelection = false;
  _GlobalSelected = ghuti;
  if (h->AboutToRipe && h->max - CellLookup::NumberOf(h->CurrentCell.get()) == val) bonusRoll = true;
  CoroutineHasStarted = false;
  AllowMove = true;
}

void DiceAndTurn::CheckPossibilities() {
  ForEachTurnGhuti([this](eng::Object& g, const HoldingDatas& h) {
    // On a 6, ghutis still off the board blink too. On other rolls only those on the board and not
    // yet bound for home do.
    bool blink = DestValue == 6 ? !h.AboutToRipe : h.InBoard && !h.AboutToRipe;
    if (g.animator) g.animator->setBool("Blink", blink);
  });
}

void DiceAndTurn::UnDoAll() {
  ForEachTurnGhuti([](eng::Object& g, const HoldingDatas&) {
    if (g.animator) g.animator->setBool("Blink", false);
  });
}

void DiceAndTurn::MoveChosen() {
  eng::Object* g = _GlobalSelected.get();
  HoldingDatas* h = g ? g->getComponent<HoldingDatas>() : nullptr;
  if (!h) return;
  // Entering is repeated every frame while AllowMove stays set, whereas the walk below clears
  // AllowMove and runs on as a routine.
  if (!h->InBoard && DestValue == 6) {
    EnterFrame(*g);
  } else if (h->InBoard) {
    AllowMove = false;
    if (_Global.running()) stopRoutine(_Global);
    if (!CoroutineHasStarted) {
      CoroutineHasStarted = true;
      _Global = startRoutine(CheckIt());
    }
  }
}

void DiceAndTurn::EnterFrame(eng::Object& g) {
  if (starSoundPlay) {
    starSoundPlay = false;
    playSfx("six");
  }
  int index = MatchColors::IndexOf(g.tag());
  eng::Object* start = index >= 0 ? Initials[index].get() : nullptr;
  if (!start) return;
  g.setWorldPosition(
      eng::approach(g.worldPosition(), start->worldPosition(), LerpSpeed * world().deltaTime()));
  // This method runs each frame of the entry, so the timer is started only once, and addOnce keeps
  // the ghuti from being listed again.
  if (stopTimer.none()) stopTimer = startRoutine(GetinBoard());
  g.getComponent<HoldingDatas>()->CurrentCell = start;
  addOnce(start, g);
}

eng::Routine DiceAndTurn::GetinBoard() {
  co_await eng::WaitSeconds{kEnterSeconds};
  // AllowMove must be off by the time InBoard is true. Otherwise the next MoveChosen would take
  // the same 6 as a walk of six cells.
  AllowMove = false;
  if (eng::Object* g = _GlobalSelected.get()) g->getComponent<HoldingDatas>()->InBoard = true;
  // Cleared so that the next entry can start its own timer.
  stopTimer.reset();
  RearmReplica();
  ChangeTurn(false, false, false);
}

eng::Object* DiceAndTurn::NextCell(const std::string& color, const eng::Object& cell, bool& intoHome) const {
  int n = CellLookup::NumberOf(&cell);
  int home = homeEntry(color, n);
  intoHome = home > 0;
  if (intoHome) return cells_.Find(world(), home);
  // The ring closes from 52 to 1. Red goes from 51 to 53, skipping 52, and from there on by ones,
  // while Blue goes from 51 to 52.
  return cells_.Find(world(), n == kRingEnd ? 1 : n + 1);
}

eng::Routine DiceAndTurn::CheckIt() {
  eng::ObjRef ghuti = _GlobalSelected;
  eng::Object* g = ghuti.get();
  HoldingDatas* h = g ? g->getComponent<HoldingDatas>() : nullptr;
  AllowMove = false;
  if (!h || !h->CurrentCell) co_return;
  eng::Object* current = h->CurrentCell.get();
  bool intoHome = false;
  eng::ObjRef target = NextCell(g->tag(), *current, intoHome);
  if (intoHome) h->AboutToRipe = true;
  // The ghuti leaves its old cell's list before the first step and joins a list again only where
  // the walk ends, so cells passed on the way never count it.
  removeFrom(current, *g);
  h->CurrentCell = target;
  // The walk makes exactly DestValue steps, whatever the cells are numbered: the roll it was chosen
  // with, even when a departure passes the turn during the walk and the next colour rolls.
  const int steps = DestValue;
  float t = 0;
  for (int k = 0; k < steps; ++k) {
    // A step lasts whole frames until 0.2 seconds are reached, and the excess is dropped: at 0.08
    // seconds a frame it takes three frames, 0.24 seconds.
    while (t < kStepSeconds) {
      co_await eng::NextFrame{};
      // The ghuti is fetched anew after each wait, since it may have been destroyed in the
      // meantime.
      if (!(g = ghuti.get()) || !target) co_return;
      float dt = world().deltaTime();
      g->setWorldPosition(eng::approach(g->worldPosition(), target->worldPosition(), kStepSpeed * dt));
      playSfx(kStepSound);
      t += dt;
    }
    t = 0;
    h->CurrentCell = target;
    // Looks one cell ahead, after the last step too. AboutToRipe is therefore already set when a
    // ghuti comes to rest on its turn-in cell, before it enters the home column.
    target = NextCell(g->tag(), *target, intoHome);
    if (intoHome) h->AboutToRipe = true;
  }
  eng::Object* end = h->CurrentCell.get();
  addOnce(end, *g);
  // The ghuti has to be on the end cell's list by now, because CutItOff looks for exactly two
  // there. It also brings on the turn check, at once without a capture and after the glide with
  // one.
  if (CutOff::cut()) CutOff::cut()->CutItOff(*g);
  RearmReplica();
  if (end && end->name() == std::to_string(h->max)) cutted() = true;
}

void DiceAndTurn::SafeHighlighter(const std::string& color) {
  eng::World& w = world();
  for (const char* tag : {"Safe", "InPairMode"})
    for (eng::Object* cell : w.findAllWithTag(tag)) {
      auto* on = ghutisOn(cell);
      if (!on) continue;
      bool holds =
          std::any_of(on->begin(), on->end(), [&](const eng::ObjRef& g) { return g && g->tag() == color; });
      // Cells where color does not stand are left as they are. On the others, ghutis of other
      // colours are deactivated but stay on the list, so the occupancy is unchanged.
      if (!holds) continue;
      for (const eng::ObjRef& g : *on)
        if (g && g->tag() != color) g->setActive(false);
    }
}
