#include "online/TurnClock.h"

#include <algorithm>
#include <cmath>

#include "ai/MachineAI.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "match/TurnCore.h"
#include "online/ComputerSeats.h"
#include "online/MultiPlayer.h"
#include "online/Replica.h"
#include "online/TakeBack.h"
#include "online/ReplicaSnake.h"
#include "online/TurnReplay.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"

namespace {
// The board's turn clock, for the calls the turn controllers and the replicas make.
struct ClockSeat {
  eng::CompRef<TurnClock> clock;
};

bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

eng::RoomService* roomsOf(eng::World& w) {
  eng::OnlineServices* services = w.services();
  return services ? &services->rooms() : nullptr;
}

// The replica of the board up.
// True when this device is the one to take over an idle turn of colour: in a room of two the other
// device; in a larger room the earliest member by actor number other than the one who plays colour
// (the host, for a computer seat), so that one device alone plays it.
bool TakesOverHere(const eng::RoomService& rooms, const std::string& colour) {
  const eng::RoomState* room = rooms.room();
  if (!room) return false;
  int owner = 0;
  for (const eng::RoomPlayer& p : room->players)
    if (MultiPlayer::ColourAtStart(p.actor) == colour) owner = p.actor;
  if (!owner && contains(ComputerSeats::InMatch(), colour)) owner = ComputerSeats::Host(*room);
  int first = 0;
  for (const eng::RoomPlayer& p : room->players)
    if (p.actor != owner && (!first || p.actor < first)) first = p.actor;
  return first == rooms.localActor();
}

TurnReplay* replayOf(eng::World&) {
  if (Replica* ludo = Replica::replica().get()) return ludo;
  return ReplicaSnake::replica().get();
}
}  // namespace

TurnClock* TurnClock::OnBoard(eng::World& w) {
  return w.context<ClockSeat>().clock.get();
}

void TurnClock::Awake() {
  world().context<ClockSeat>().clock = this;
}

void TurnClock::Start() {
  startedAt_ = heardAt_ = world().time();
  if (TurnCore* turn = TurnCore::OnBoard()) colour_ = turn->IsTurnOf;
}

bool TurnClock::Running() const {
  if (!MultiPlayer::IsMultiplayer() || !TurnCore::OnBoard()) return false;
  WinnerList* winner = WinnerList::GetWinner().get();
  return !(winner && winner->GameOver);
}

double TurnClock::SecondsLeft() const {
  if (!Running()) return -1;
  return std::max(0.0, startedAt_ + kTurnSeconds - world().time());
}

int TurnClock::ClockTurns(const std::string& colour) const {
  auto it = clockTurns_.find(colour);
  return it == clockTurns_.end() ? 0 : it->second;
}

void TurnClock::Update() {
  // A local match has no clock: nothing here wakes it again.
  if (!MultiPlayer::IsMultiplayer()) return sleep();
  eng::World& w = world();
  ShowOnPanels();
  if (!Running()) return;
  // A device rebuilding its board after a restart replays turns that were played long ago.
  if (MatchContext::Current().multiPlayer.rebuilding) return;
  if (announce_) {
    announce_ = false;
    if (MultiPlayer* multi = MultiPlayer::multiPlayer().get()) multi->ClockTookOut();
    if (!Running()) return;
  }
  TurnCore& turn = *TurnCore::OnBoard();
  const double now = w.time();
  // A board rebuilt after the room refused its record: the device that took the role plays on.
  if (TakeBack::TakeTurnAway(w) && MultiPlayer::MineIs() == turn.IsTurnOf && !takenElsewhere_)
    Yield("took back a record the room did not relay");
  if (MultiPlayer::MineIs() == turn.IsTurnOf) {
    WatchMaster();
    if (takenElsewhere_ && !clockCame_ && now >= yieldedAt_ + kReclaimSeconds) {
      // Nothing came from the device that was to take the turn over: the turn is played here.
      takenElsewhere_ = false;
      w.log().write("Nothing came for " + turn.IsTurnOf + "'s turn: this device plays it again");
    }
    if (takenElsewhere_) return;
    if (!playing_ && now >= startedAt_ + kTurnSeconds) {
      playing_ = true;
      w.log().write("The turn clock plays " + turn.IsTurnOf + "'s turn here");
    }
    if (playing_) PlayOn(turn);
    return;
  }
  if (!playing_ && now >= std::max(startedAt_ + kTurnSeconds, heardAt_) + kMarginSeconds) {
    // Only once the board has played out all that came from the device on turn.
    TurnReplay* replay = replayOf(w);
    if (replay && replay->Waiting()) return;
    eng::RoomService* rooms = roomsOf(w);
    if (!rooms || !TakesOverHere(*rooms, turn.IsTurnOf)) return;
    playing_ = true;
    w.log().write("Nothing came from " + turn.IsTurnOf + ": the turn clock plays that turn here");
  }
  if (!playing_) return;
  eng::RoomService* rooms = roomsOf(w);
  if (!rooms || !rooms->room()) return;
  if (!rooms->isMasterClient()) {
    MultiPlayer* multi = MultiPlayer::multiPlayer().get();
    if (heldForTakeover_ && rolledHere_ && multi && multi->RecordUnwritten()) {
      // The role went away in the very frames the clock rolled here, before the roll went out: nobody
      // else saw it, and the device that took the role plays this turn. The board is taken back to
      // the room's order, and what that device sends is awaited for another margin.
      TakeBack::Refused(w, false);
      playing_ = heldForTakeover_ = false;
      heardAt_ = now;
      w.log().write("The master client went elsewhere as the clock rolled: the turn clock leaves " + turn.IsTurnOf + "'s turn");
      return;
    }
    if (heldForTakeover_ && !rolledHere_) {
      // The role went away again before the clock rolled here: the player on turn (or another
      // device) writes the stream, and what it sends is awaited for another margin.
      playing_ = heldForTakeover_ = false;
      heardAt_ = now;
      w.log().write("The master client went elsewhere: the turn clock leaves " + turn.IsTurnOf + "'s turn");
      return;
    }
    rooms->setMasterClientIfCurrent(rooms->localActor());
    return;
  }
  // A roll the player on turn made just as the role came here did not get through, and his
  // device asks for the role again within a round trip: the clock rolls only once the role has
  // stayed here a while.
  if (!heldForTakeover_) grantedAt_ = now;
  heldForTakeover_ = true;
  if (!rolledHere_ && now < grantedAt_ + kSettleSeconds) return;
  PlayOn(turn);
}

void TurnClock::WatchMaster() {
  eng::RoomService* rooms = roomsOf(world());
  if (!rooms || !rooms->room()) return;
  if (rooms->isMasterClient()) {
    heldMaster_ = true;
  } else if (heldMaster_ && !takenElsewhere_) {
    // Nobody takes the master client from the device on turn but one that plays its turn by the
    // clock: this device waits for what it plays instead of taking the role back. A roll made and
    // relayed here before the role went is another matter: the role is asked for again (naming what
    // this device heard, so the taker leaves the turn if it has not played yet). A record made here
    // that never went out is one nobody else saw: the board is taken back to the room's order.
    MultiPlayer* multi = MultiPlayer::multiPlayer().get();
    const bool unwritten = multi && multi->RecordUnwritten();
    if (rolledHere_ && !unwritten) return;
    if (unwritten) TakeBack::Refused(world(), true);
    Yield("lost the master client");
  }
}

void TurnClock::Yield(const std::string& why) {
  takenElsewhere_ = true;
  playing_ = false;
  yieldedAt_ = world().time();
  world().log().write("This device " + why + ": another device plays " + colour_ + "'s turn by the clock");
}

void TurnClock::PlayOn(TurnCore& turn) {
  TurnReplay* replay = replayOf(world());
  if ((replay && replay->Waiting()) || turn.Shaking()) return;
  MachineAI::PlayTurnNow(turn.IsTurnOf);
}

void TurnClock::ShowOnPanels() {
  eng::World& w = world();
  const double left = SecondsLeft();
  static const std::string none;
  const TurnCore* turn = TurnCore::OnBoard();
  const std::string& on = left >= 0 && turn ? turn->IsTurnOf : none;
  const int seconds = left >= 0 ? static_cast<int>(std::ceil(left)) : -1;
  if (on == shownOn_ && seconds == shownSeconds_) return;
  if (on != shownOn_ && !shownOn_.empty())
    if (eng::Object* old = w.find(shownOn_ + "Clock")) old->setActive(false);
  shownOn_ = on;
  shownSeconds_ = seconds;
  eng::Object* clock = on.empty() ? nullptr : w.find(on + "Clock");
  if (!clock) return;
  clock->setActive(true);
  if (clock->image)
    clock->image->sprite =
        eng::Sprite{"clock/" + std::to_string(seconds), "clock/" + std::to_string(seconds)};
  if (eng::Object* text = clock->child(0); text && text->text) text->text->text = std::to_string(seconds);
}

void TurnClock::StepBegins(eng::World& w) {
  TurnClock* clock = OnBoard(w);
  TurnCore* turn = TurnCore::OnBoard();
  if (!clock || !turn) return;
  // Once the clock plays a turn it plays it to its end, bonus rolls and all: the player is away.
  const bool sameTurn = !clock->passed_ && clock->colour_ == turn->IsTurnOf;
  clock->passed_ = false;
  // The clock runs for the whole turn: a bonus roll does not wind it up again.
  if (!sameTurn) clock->startedAt_ = w.time();
  clock->heardAt_ = w.time();
  clock->colour_ = turn->IsTurnOf;
  clock->playing_ = clock->playing_ && sameTurn;
  // A bonus roll is the same turn: the master client this device held for it still counts.
  clock->heldMaster_ = clock->heldMaster_ && sameTurn;
  clock->rolledHere_ = false;
  clock->heldForTakeover_ = false;
  clock->replayedClock_ = clock->replayedClock_ && sameTurn;
  // What the other device played by the clock while this one was away may hold further rolls.
  TurnReplay* replay = replayOf(w);
  const bool clockWaits = replay && replay->ClockRecordWaits();
  clock->takenElsewhere_ = (clock->takenElsewhere_ && sameTurn) || clockWaits;
  clock->clockCame_ = (clock->clockCame_ && sameTurn) || clockWaits;
  clock->ShowOnPanels();
}

void TurnClock::RollPlayed(eng::World& w, bool clockPlayed, bool here) {
  TurnClock* clock = OnBoard(w);
  if (!clock) return;
  clock->rolledHere_ = here;
  clock->replayedClock_ = !here && clockPlayed;
  clock->anyRoll_ = true;
  if (!clockPlayed) clock->playerRolled_ = true;
}

bool TurnClock::TurnPasses(eng::World& w, const std::string& colour) {
  TurnClock* clock = OnBoard(w);
  TurnCore* turn = TurnCore::OnBoard();
  if (clock) clock->passed_ = true;
  if (!clock || !turn || !clock->Running()) return false;
  const bool rolled = clock->anyRoll_;
  const bool byClock = rolled && !clock->playerRolled_;
  clock->anyRoll_ = clock->playerRolled_ = false;
  if (!rolled) return false;
  int& count = clock->clockTurns_[colour];
  count = byClock ? count + 1 : 0;
  if (count < kTurnsToLeave || contains(clock->tookOut_, colour)) return false;
  clock->tookOut_.push_back(colour);
  std::vector<std::string>& blocked = turn->TurnBlocked();
  if (!contains(blocked, colour)) blocked.push_back(colour);
  clock->announce_ = true;
  w.log().write(colour + "'s last " + std::to_string(kTurnsToLeave) + " turns were the clock's");
  return true;
}

void TurnClock::RecordCame(eng::World& w, bool clockPlayed) {
  TurnClock* clock = OnBoard(w);
  TurnCore* turn = TurnCore::OnBoard();
  if (!clock || !turn) return;
  clock->heardAt_ = w.time();
  if (clockPlayed) clock->clockCame_ = true;
  if (clockPlayed && MultiPlayer::MineIs() == turn->IsTurnOf && !clock->takenElsewhere_) {
    clock->takenElsewhere_ = true;
    clock->playing_ = false;
    w.log().write("Another device plays " + turn->IsTurnOf + "'s turn by the clock");
  }
}

bool TurnClock::MayPlay(eng::World& w, const std::string& colour) {
  TurnClock* clock = OnBoard(w);
  if (colour == MultiPlayer::MineIs()) {
    // A role lost on this device's own turn is seen before anything asks for it again.
    const TurnCore* turn = TurnCore::OnBoard();
    if (clock && !clock->takenElsewhere_ && turn && turn->IsTurnOf == colour && clock->Running() &&
        !MatchContext::Current().multiPlayer.rebuilding) {
      if (TakeBack::TakeTurnAway(w)) clock->Yield("took back a record the room did not relay");
      if (clock->heldMaster_) clock->WatchMaster();
    }
    return !clock || !clock->takenElsewhere_;
  }
  return clock && clock->playing_ && clock->colour_ == colour;
}

bool TurnClock::PlaysNow(eng::World& w) {
  TurnClock* clock = OnBoard(w);
  return clock && clock->playing_;
}

bool TurnClock::Behind(eng::World& w) {
  TurnClock* clock = OnBoard(w);
  TurnReplay* replay = replayOf(w);
  return (clock && (clock->takenElsewhere_ || clock->replayedClock_)) || (replay && replay->ClockRecordWaits());
}

bool TurnClock::TookOut(eng::World& w, const std::string& colour) {
  TurnClock* clock = OnBoard(w);
  return clock && contains(clock->tookOut_, colour);
}
