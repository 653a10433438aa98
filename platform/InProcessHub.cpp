/*
 * Plays the server side of rooms and chat for several devices in one process. A device's
 * operations enter through submit, which stamps them with that device's clock; apply carries them
 * out on the shared room and chat tables, and emit files the resulting events in device inboxes,
 * due one delay later, for advance to hand out. In lockstep, submit only queues, and advance waits
 * for slower devices before applying the queues in stamp order, so thread timing does not decide
 * that order while no device stalls. Otherwise submit applies at once. mutex_ guards tables,
 * queues and inboxes; clocks and flags are atomics that waiting devices read without it.
 */
#include "platform/InProcessHub.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <thread>

#include "platform/InProcessServices.h"

namespace eng {

namespace {
// Stands for "no time at all": the first due time of an empty inbox, and the lowest clock when no
// device counts. Being infinite, it compares later than every finite clock, so neither use needs a
// special case.
constexpr double kNever = std::numeric_limits<double>::infinity();
// How often a frame start checks the other clocks before it yields, and yields before it blocks.
// Another device's frame takes a microsecond or two, and often runs on the same core (the
// simulator keeps both devices of a match on one), where only a yield lets it go on.
constexpr int kSpins = 16;
constexpr int kYields = 64;

// Tells the processor this thread is spinning, so that the other hardware thread of its core runs.
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}
// 32 characters: I, O, 0 and 1, which are easily misread, are left out. With five per name this
// gives 32^5 = 33,554,432 names.
constexpr char kNameLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int kNameLength = 5;

// The wording of an operation in the log lines that note writes.
const char* opName(InProcessHub::OpKind kind) {
  using K = InProcessHub::OpKind;
  switch (kind) {
    case K::Connect:
      return "connect";
    case K::Disconnect:
      return "disconnect";
    case K::Drop:
      return "drop";
    case K::Detach:
      return "detach";
    case K::Nickname:
      return "nickname";
    case K::PlayerProperties:
      return "player properties";
    case K::CreateRoom:
      return "create room";
    case K::JoinRoom:
      return "join room";
    case K::JoinRandom:
      return "join random";
    case K::LeaveRoom:
      return "leave room";
    case K::RoomOpen:
      return "room open";
    case K::RoomVisible:
      return "room visible";
    case K::RoomProperties:
      return "room properties";
    case K::MasterClient:
      return "master client";
    case K::Stream:
      return "stream";
    case K::ChatConnect:
      return "chat connect";
    case K::ChatSubscribe:
      return "chat subscribe";
    case K::ChatStatus:
      return "chat status";
    case K::ChatPublish:
      return "chat publish";
    case K::ChatDisconnect:
      return "chat disconnect";
  }
  return "?";
}

// The order events reach a device in: due time, then the order the hub made them in (which is the
// order it processed their operations in).
bool deliveredBefore(const InProcessHub::Event& a, const InProcessHub::Event& b) {
  if (a.due != b.due) return a.due < b.due;
  return a.order < b.order;
}

// Keys absent from changes keep their value; nothing is ever removed this way.
void merge(Properties& into, const Properties& changes) {
  for (const auto& [key, value] : changes) into[key] = value;
}

// A maxPlayers of 0 or less means no limit; with 2, the room is full from its second player on.
bool full(const RoomState& room) {
  return room.maxPlayers > 0 && static_cast<int>(room.players.size()) >= room.maxPlayers;
}
}  // namespace

InProcessHub::InProcessHub() : InProcessHub(Settings()) {}

// The seed feeds both generated room names and the choice of random rooms, so the same operations
// in the same order give the same rooms.
InProcessHub::InProcessHub(Settings settings)
    : lockstep_(settings.lockstep),
      waitLimit_(settings.waitLimit),
      keepLog_(settings.keepLog),
      delay_(settings.delay),
      tickRate_(settings.tickRate),
      refuse_(settings.refuseConnections),
      random_(settings.seed) {}

InProcessHub::~InProcessHub() = default;

std::unique_ptr<InProcessServices> InProcessHub::connectDevice(const ServiceSettings& settings) {
  int index;
  double start;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    index = deviceCount();
    if (index >= kMaxDevices) throw std::length_error("InProcessHub: too many devices");
    // A new device starts level with the slowest one that counts. Starting at 0 in a running match
    // would make the others wait while it catches up, and would stamp its first operations earlier
    // than ones already applied.
    start = lowestClock();
    if (start == kNever) start = 0;
    auto d = std::make_unique<Device>();
    d->index = index;
    d->clock.store(start);
    d->firstDue.store(kNever);
    devices_[static_cast<size_t>(index)] = std::move(d);
    // Raised only after the slot is filled: othersCaughtUp walks devices_ up to this count without
    // holding mutex_, and must not meet an empty slot.
    deviceCount_.store(index + 1, std::memory_order_release);
  }
  return std::make_unique<InProcessServices>(*this, index, settings, start);
}

// Negative values become 0, since an event due before its own operation's stamp would break the
// reasoning in behind.
void InProcessHub::setDelay(double seconds) {
  delay_.store(std::max(0.0, seconds));
}

void InProcessHub::setTickRate(double perSecond) {
  tickRate_.store(std::max(0.0, perSecond));
}

void InProcessHub::setRefuseConnections(bool refuse) {
  refuse_.store(refuse);
}

// Only sets a flag; the device's own next advance turns it into a Drop operation, so the drop gets
// a stamp and a place in the order like any other. Several calls before that advance make one
// drop, and an unknown index is ignored.
void InProcessHub::dropConnection(int device) {
  if (device >= 0 && device < deviceCount()) devices_[static_cast<size_t>(device)]->dropRequested.store(true);
}

InProcessHub::Counters InProcessHub::counters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Counters c = counters_;
  // These two are kept apart from counters_ because waitForOthers raises them without holding
  // mutex_.
  c.waits = waits_.load();
  c.timeouts = timeouts_.load();
  return c;
}

std::vector<std::string> InProcessHub::log() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

// Returns copies, so the list stays valid after the lock is released while the rooms go on
// changing.
std::vector<RoomState> InProcessHub::roomList() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<RoomState> list;
  list.reserve(rooms_.size());
  for (const auto& entry : rooms_) list.push_back(entry.second.state);
  return list;
}

void InProcessHub::submit(int device, Operation op) {
  std::lock_guard<std::mutex> lock(mutex_);
  Device& d = *devices_[static_cast<size_t>(device)];
  if (!d.attached.load()) return;
  // The sequence number separates operations made at the same clock: two requests within one frame
  // share clock and device, and keep their order through seq.
  op.stamp = Stamp{d.clock.load(), device, d.seq++};
  if (!lockstep_) {
    apply(op);
    return;
  }
  // Lets advance see, without taking the lock, that there is work. It is lowered only in
  // processReady.
  ++pendingOps_;
  d.ops.push_back(std::move(op));
}

// Moves a device to its new clock and appends to due the events that fall before it. The events
// are handed back rather than delivered here, so no listener runs while mutex_ is held.
void InProcessHub::advance(int device, double clock, std::vector<Event>& due) {
  Device& d = *devices_[static_cast<size_t>(device)];
  // The clock is stored before wakeWaiters reads waiters_, while a waiter raises waiters_ before
  // it reads the clocks. One of the two therefore sees the other, and no wake-up is lost. Clearing
  // stalled makes the others wait for this device again.
  d.clock.store(clock);
  d.stalled.store(false);
  wakeWaiters();
  // The Drop is stamped with the clock just set. In lockstep it is therefore not applied in this
  // call, as processReady takes only stamps below the lowest clock.
  if (d.dropRequested.exchange(false)) {
    Operation op;
    op.kind = OpKind::Drop;
    submit(device, std::move(op));
  }
  // Must run before mutex_ is taken: the devices waited for need that lock to submit and to
  // advance.
  if (lockstep_) waitForOthers(device, clock);
  // Nothing queued and nothing due: the frame costs no lock.
  if (pendingOps_.load() == 0 && !(d.firstDue.load() < clock)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Applied before the inbox is read, so that events due in this frame are already there. With a
  // delay of 0.05 and clock 1.00, those come from operations stamped before 0.95, and every device
  // that counts has reached 0.95 by now.
  if (lockstep_) processReady();
  auto end = d.inbox.begin();
  while (end != d.inbox.end() && end->due < clock) ++end;
  for (auto it = d.inbox.begin(); it != end; ++it) due.push_back(std::move(*it));
  d.inbox.erase(d.inbox.begin(), end);
  // Mirrors the front of the inbox for the check above that runs without the lock; it has to
  // follow every change of the inbox.
  d.firstDue.store(d.inbox.empty() ? kNever : d.inbox.front().due);
}

void InProcessHub::detach(int device) {
  Device& d = *devices_[static_cast<size_t>(device)];
  Operation op;
  op.kind = OpKind::Detach;
  // Submitted while the device is still attached, since submit ignores detached ones. Clearing
  // attached afterwards stops its clock from holding back the others, and wakes those already
  // waiting for it.
  submit(device, std::move(op));
  d.attached.store(false);
  wakeWaiters();
}

// Detached and stalled devices do not count; with none left the result is kNever, which makes
// every queued operation ready.
double InProcessHub::lowestClock() const {
  double lowest = kNever;
  int n = deviceCount();
  for (int i = 0; i < n; ++i) {
    const Device& d = *devices_[static_cast<size_t>(i)];
    if (d.attached.load() && !d.stalled.load()) lowest = std::min(lowest, d.clock.load());
  }
  return lowest;
}

// With a delay of 0.05 and clock 1.00, a device at 0.94 is behind (0.99), while one at 0.96 is not
// (1.01): whatever it sends from now on is due at 1.01 or later.
bool InProcessHub::behind(const Device& d, double clock) const {
  // An operation stamped s reaches others at s + delay; every one due before clock exists once
  // d's clock + delay has reached clock.
  return d.attached.load() && !d.stalled.load() && d.clock.load() + delay_.load() < clock;
}

bool InProcessHub::othersCaughtUp(int self, double clock) const {
  int n = deviceCount();
  for (int i = 0; i < n; ++i)
    if (i != self && behind(*devices_[static_cast<size_t>(i)], clock)) return false;
  return true;
}

// Spins, then yields, then blocks until the others are close enough. With a delay of 0 or more,
// the device with the lowest clock finds nobody behind it, so the devices cannot all wait for each
// other.
void InProcessHub::waitForOthers(int self, double clock) {
  for (int i = 0; i < kSpins; ++i) {
    if (othersCaughtUp(self, clock)) return;
    cpuRelax();
  }
  for (int i = 0; i < kYields; ++i) {
    std::this_thread::yield();
    if (othersCaughtUp(self, clock)) return;
  }
  // Counts only waits that go as far as blocking; those ended by spinning or yielding are not
  // included.
  ++waits_;
  std::unique_lock<std::mutex> lock(waitMutex_);
  ++waiters_;
  // One deadline for the whole wait: a wake-up that does not help does not extend it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitLimit_);
  while (!othersCaughtUp(self, clock)) {
    // The clocks are looked at once more after a timeout, as the last device may have stepped just
    // at the deadline.
    if (woken_.wait_until(lock, deadline) == std::cv_status::timeout && !othersCaughtUp(self, clock)) {
      // The devices still behind have stopped stepping: nobody waits for them again until they
      // step once more, so a forgotten device costs one wait limit, not one per frame.
      ++timeouts_;
      int n = deviceCount();
      for (int i = 0; i < n; ++i) {
        Device& d = *devices_[static_cast<size_t>(i)];
        if (i == self || !behind(d, clock)) continue;
        d.stalled.store(true);
        std::cerr << "InProcessHub: device " << self << " waited " << waitLimit_ << " s for device " << i
                  << " to step and goes on without it; a device that no longer steps must be detached\n";
      }
      break;
    }
  }
  --waiters_;
}

// Costs one atomic read when nobody waits. Taking waitMutex_ before notifying matters because a
// waiter holds it from its check of the clocks until it sleeps; without it the notification could
// fall in between and be missed.
void InProcessHub::wakeWaiters() {
  if (waiters_.load() == 0) return;
  std::lock_guard<std::mutex> lock(waitMutex_);
  woken_.notify_all();
}

// Merges the devices' queues by stamp. Each queue is already in order, so comparing the fronts is
// enough. Needs mutex_ held.
void InProcessHub::processReady() {
  // Every operation stamped before the lowest clock of the attached devices is final: no device
  // can make an earlier one any more.
  double horizon = lowestClock();
  int n = deviceCount();
  for (;;) {
    Device* next = nullptr;
    for (int i = 0; i < n; ++i) {
      Device& d = *devices_[static_cast<size_t>(i)];
      // Strictly below the horizon: a device whose clock equals it can still submit operations
      // with that same clock.
      if (d.ops.empty() || !(d.ops.front().stamp.clock < horizon)) continue;
      if (!next || d.ops.front().stamp < next->ops.front().stamp) next = &d;
    }
    if (!next) return;
    Operation op = std::move(next->ops.front());
    next->ops.pop_front();
    apply(op);
    // Lowered after apply, not before: advance reads pendingOps_ first and firstDue second without
    // the lock, so once it sees 0 here it also sees the due time that emit stored. The other way
    // round, a device could skip an event of this frame.
    --pendingOps_;
  }
}

// Carries out one operation with mutex_ held. Operations of a device whose Detach has been applied
// are skipped and not counted.
void InProcessHub::apply(Operation& op) {
  Device& d = *devices_[static_cast<size_t>(op.stamp.device)];
  if (d.gone) return;
  ++counters_.operations;
  // Set for the length of the operation: emit takes the due time from its stamp, and handlers that
  // get no op, such as drop and depart's callers, log through it.
  current_ = &op;
  switch (op.kind) {
    case OpKind::Connect:
      connect(d, op);
      break;
    case OpKind::Disconnect:
      disconnect(d, op);
      break;
    case OpKind::Drop:
      drop(d);
      break;
    case OpKind::Detach:
      detachNow(d);
      break;
    case OpKind::Nickname:
    case OpKind::PlayerProperties:
      playerChanged(d, op);
      break;
    case OpKind::CreateRoom:
      createRoom(d, op);
      break;
    case OpKind::JoinRoom:
      joinRoom(d, op);
      break;
    case OpKind::JoinRandom:
      joinRandom(d, op);
      break;
    case OpKind::LeaveRoom:
      leaveRoom(d);
      break;
    case OpKind::RoomOpen:
    case OpKind::RoomVisible:
    case OpKind::RoomProperties:
      roomChanged(d, op);
      break;
    case OpKind::MasterClient:
      masterClient(d, op);
      break;
    case OpKind::Stream:
      stream(d, op);
      break;
    case OpKind::ChatConnect:
      chatConnect(d, op);
      break;
    case OpKind::ChatSubscribe:
      chatSubscribe(d, op);
      break;
    case OpKind::ChatStatus:
      // The status is only stored with the connection; no one is sent an event. An unknown chat
      // number is ignored.
      if (auto it = d.chats.find(op.chat); it != d.chats.end()) it->second.status = op.number;
      note(op, "");
      break;
    case OpKind::ChatPublish:
      chatPublish(d, op);
      break;
    case OpKind::ChatDisconnect:
      chatClose(d, op.chat, false);
      note(op, "");
      break;
  }
  current_ = nullptr;
}

// Files an event for a device. Works only inside apply, as it reads current_.
void InProcessHub::emit(int device, Event ev) {
  Device& to = *devices_[static_cast<size_t>(device)];
  if (to.gone) return;
  // The running event count doubles as the tie-breaker in deliveredBefore, so events with the same
  // due time arrive in the order they were made.
  ev.order = counters_.events;
  ev.due = current_->stamp.clock + delay_.load();
  ++counters_.events;
  // Usually the new event goes last, but not always: if the delay falls from 0.5 to 0.1, an
  // operation at 1.0 is due at 1.5 and a later one at 1.2 is due at 1.3, which must go in front.
  if (to.inbox.empty() || !deliveredBefore(ev, to.inbox.back()))
    to.inbox.push_back(std::move(ev));
  else
    to.inbox.insert(std::upper_bound(to.inbox.begin(), to.inbox.end(), ev, deliveredBefore), std::move(ev));
  to.firstDue.store(to.inbox.front().due);
}

// Writes clock, device, sequence number, operation and outcome, for example "1.2500 d0 #7 create
// room: ABCDE created". Does nothing unless the log is kept.
void InProcessHub::note(const Operation& op, const std::string& what) {
  if (!keepLog_) return;
  char head[64];
  std::snprintf(head, sizeof head, "%.4f d%d #%llu ", op.stamp.clock, op.stamp.device,
                static_cast<unsigned long long>(op.stamp.seq));
  std::string line = head;
  line += opName(op.kind);
  if (!what.empty()) line += ": " + what;
  log_.push_back(std::move(line));
}

InProcessHub::Event InProcessHub::event(EventKind kind) {
  Event ev;
  ev.kind = kind;
  return ev;
}

InProcessHub::Event InProcessHub::failure(EventKind kind, RoomError error, const std::string& message) {
  Event ev = event(kind);
  ev.error = error;
  ev.text = message;
  return ev;
}

// The partition given here becomes part of every room key, so devices of different partitions
// cannot meet in a room. A refused device gets a Disconnected event although it was never
// connected; a second connect gets no event.
void InProcessHub::connect(Device& d, const Operation& op) {
  if (d.connected) {
    note(op, "already connected");
    return;
  }
  if (refuse_.load()) {
    Event ev = event(EventKind::Disconnected);
    ev.text = "connection refused";
    emit(d.index, std::move(ev));
    note(op, "refused");
    return;
  }
  d.connected = true;
  d.partition = op.name;
  emit(d.index, event(EventKind::ConnectedToMaster));
  note(op, "connected");
}

void InProcessHub::disconnect(Device& d, const Operation& op) {
  if (!d.connected) {
    note(op, "not connected");
    return;
  }
  // Leaves the room first, so the remaining players hear of it. Chat connections are separate and
  // stay open here, unlike in drop.
  depart(d);
  d.connected = false;
  Event ev = event(EventKind::Disconnected);
  ev.text = "disconnected by the client";
  emit(d.index, std::move(ev));
  note(op, "disconnected");
}

// A lost connection takes the chats down as well, and each one's closing is reported. The loop
// always takes the first entry because chatClose erases it.
void InProcessHub::drop(Device& d) {
  if (d.connected) {
    depart(d);
    d.connected = false;
    Event ev = event(EventKind::Disconnected);
    ev.text = "connection lost";
    emit(d.index, std::move(ev));
  }
  while (!d.chats.empty()) chatClose(d, d.chats.begin()->first, true);
  note(*current_, "dropped");
}

// The other players still get their PlayerLeft events, but the device itself is told nothing: its
// chats close silently and its inbox is emptied. Once gone is set, emit and apply pass it over.
void InProcessHub::detachNow(Device& d) {
  depart(d);
  d.connected = false;
  while (!d.chats.empty()) chatClose(d, d.chats.begin()->first, false);
  d.gone = true;
  d.inbox.clear();
  d.firstDue.store(kNever);
  note(*current_, "gone");
}

void InProcessHub::createRoom(Device& d, const Operation& op) {
  if (!d.connected) {
    emit(d.index, failure(EventKind::CreateRoomFailed, RoomError::NotConnected, "not connected"));
    note(op, "not connected");
    return;
  }
  if (d.room) {
    emit(d.index, failure(EventKind::CreateRoomFailed, RoomError::Refused, "already in a room"));
    note(op, "already in a room");
    return;
  }
  // A request without a name gets a generated one that is free in this partition.
  std::string name = op.name.empty() ? freeRoomName(d.partition) : op.name;
  Key key{d.partition, name};
  if (rooms_.count(key)) {
    emit(d.index,
         failure(EventKind::CreateRoomFailed, RoomError::NameTaken, "a room called " + name + " exists"));
    note(op, name + " taken");
    return;
  }
  Room& room = rooms_[key];
  room.partition = d.partition;
  room.state.name = name;
  room.state.maxPlayers = op.options.maxPlayers;
  room.state.isOpen = op.options.isOpen;
  room.state.isVisible = op.options.isVisible;
  room.state.properties = op.options.customProperties;
  // Comes before the JoinedRoom that enter emits; both have the same due time, so the creator
  // hears of them in this order.
  emit(d.index, event(EventKind::CreatedRoom));
  enter(d, room, op);
  note(op, name + " created");
}

// Joins by name. An invisible room can be joined this way, while joinRandom passes it over; a room
// both closed and full is reported as closed.
void InProcessHub::joinRoom(Device& d, const Operation& op) {
  auto refuse = [&](RoomError error, const std::string& message) {
    emit(d.index, failure(EventKind::JoinRoomFailed, error, message));
    note(op, op.name + ": " + message);
  };
  if (!d.connected) return refuse(RoomError::NotConnected, "not connected");
  if (d.room) return refuse(RoomError::Refused, "already in a room");
  auto it = rooms_.find(Key{d.partition, op.name});
  if (it == rooms_.end()) return refuse(RoomError::NoSuchRoom, "no room called " + op.name);
  if (!it->second.state.isOpen) return refuse(RoomError::RoomClosed, "the room is closed");
  if (full(it->second.state)) return refuse(RoomError::RoomFull, "the room is full");
  enter(d, it->second, op);
  note(op, op.name + " joined");
}

void InProcessHub::joinRandom(Device& d, const Operation& op) {
  auto refuse = [&](RoomError error, const std::string& message) {
    emit(d.index, failure(EventKind::JoinRandomFailed, error, message));
    note(op, message);
  };
  if (!d.connected) return refuse(RoomError::NotConnected, "not connected");
  if (d.room) return refuse(RoomError::Refused, "already in a room");
  std::vector<Room*> open;
  // Keys are ordered by partition, then name, so a partition's rooms lie side by side and the walk
  // stops at the first key of another.
  for (auto it = rooms_.lower_bound(Key{d.partition, std::string()});
       it != rooms_.end() && it->first.first == d.partition; ++it) {
    const RoomState& s = it->second.state;
    if (s.isOpen && s.isVisible && !full(s)) open.push_back(&it->second);
  }
  if (open.empty()) return refuse(RoomError::NoOpenRoom, "no open room");
  Room& room = *open[static_cast<size_t>(random_.range(0, static_cast<int>(open.size())))];
  enter(d, room, op);
  note(op, room.state.name + " joined");
}

// Adds the device to the room. The checks for a connection, an open room and a free place are the
// caller's.
void InProcessHub::enter(Device& d, Room& room, const Operation& op) {
  RoomPlayer player;
  // Numbers only go up within a room, so one who leaves and returns gets a new number.
  player.actor = room.nextActor++;
  player.nickname = op.text;
  player.properties = op.properties;
  // Runs before the newcomer is added to room.devices, so it gets no PlayerEntered about itself.
  for (int other : room.devices) {
    Event ev = event(EventKind::PlayerEntered);
    ev.player = player;
    emit(other, std::move(ev));
  }
  // players and devices are parallel lists: the same position in both means the same device.
  // depart and playerChanged find a player by this, so both must change together.
  room.state.players.push_back(std::move(player));
  room.devices.push_back(d.index);
  int actor = room.state.players.back().actor;
  // 0 means no master yet, so the first to enter becomes master.
  if (room.state.masterActor == 0) room.state.masterActor = actor;
  d.room = &room;
  d.actor = actor;
  Event ev = event(EventKind::JoinedRoom);
  ev.actor = actor;
  // A copy of the room as it is now, the newcomer included; changes made before the event is
  // delivered come as events of their own.
  ev.room = std::make_shared<const RoomState>(room.state);
  emit(d.index, std::move(ev));
}

void InProcessHub::leaveRoom(Device& d) {
  if (!d.room) {
    note(*current_, "not in a room");
    return;
  }
  // Copied first, because depart erases the room when its last player leaves.
  std::string name = d.room->state.name;
  depart(d);
  emit(d.index, event(EventKind::LeftRoom));
  emit(d.index, event(EventKind::ConnectedToMaster));
  note(*current_, name + " left");
}

// Takes the device out of its room, if it is in one, and tells those who stay. The leaver gets no
// event from here; its callers decide what it hears.
void InProcessHub::depart(Device& d) {
  if (!d.room) return;
  Room& room = *d.room;
  auto at = std::find(room.devices.begin(), room.devices.end(), d.index) - room.devices.begin();
  int actor = room.state.players[static_cast<size_t>(at)].actor;
  room.devices.erase(room.devices.begin() + at);
  room.state.players.erase(room.state.players.begin() + at);
  d.room = nullptr;
  d.actor = 0;
  // The room ends with its last player. The reference is dead after the erase, hence the return.
  if (room.state.players.empty()) {
    rooms_.erase(Key{room.partition, room.state.name});
    return;
  }
  for (int other : room.devices) {
    Event ev = event(EventKind::PlayerLeft);
    ev.actor = actor;
    emit(other, std::move(ev));
  }
  // Only a leaving master brings a switch: of players 1, 2 and 3 with master 1, player 2 takes
  // over. The others get PlayerLeft before MasterSwitched.
  if (room.state.masterActor != actor) return;
  int master = room.state.players.front().actor;
  for (const RoomPlayer& p : room.state.players) master = std::min(master, p.actor);
  room.state.masterActor = master;
  for (int other : room.devices) {
    Event ev = event(EventKind::MasterSwitched);
    ev.actor = master;
    emit(other, std::move(ev));
  }
}

// Outside a room the hub stores nothing: nickname and properties come again with the operation
// that enters the next one.
void InProcessHub::playerChanged(Device& d, const Operation& op) {
  if (!d.room) {
    note(op, "kept for the next room");
    return;
  }
  Room& room = *d.room;
  auto at = static_cast<size_t>(std::find(room.devices.begin(), room.devices.end(), d.index) -
                                room.devices.begin());
  RoomPlayer& player = room.state.players[at];
  if (op.kind == OpKind::Nickname)
    player.nickname = op.text;
  else
    merge(player.properties, op.properties);
  for (int other : room.devices) {
    if (other == d.index) continue;
    Event ev = event(EventKind::PlayerChanged);
    // Carries the whole player as it now stands, along with just the properties that were changed.
    ev.player = player;
    ev.properties = op.properties;
    emit(other, std::move(ev));
  }
  note(op, room.state.name);
}

void InProcessHub::roomChanged(Device& d, const Operation& op) {
  if (!d.room) {
    note(op, "not in a room");
    return;
  }
  RoomState& state = d.room->state;
  EventKind kind = EventKind::RoomChanged;
  if (op.kind == OpKind::RoomOpen) {
    state.isOpen = op.flag;
    kind = EventKind::RoomOpen;
  } else if (op.kind == OpKind::RoomVisible) {
    state.isVisible = op.flag;
    kind = EventKind::RoomVisible;
  } else {
    merge(state.properties, op.properties);
  }
  // The sender is left out and gets no event about its own change. Flag and properties are both
  // copied; the event's kind tells which one applies.
  for (int other : d.room->devices) {
    if (other == d.index) continue;
    Event ev = event(kind);
    ev.flag = op.flag;
    ev.properties = op.properties;
    emit(other, std::move(ev));
  }
  note(op, state.name);
}

// Appoints a player as master. A number that is not in the room, or is master already, changes
// nothing and sends no event.
void InProcessHub::masterClient(Device& d, const Operation& op) {
  if (!d.room) {
    note(op, "not in a room");
    return;
  }
  RoomState& state = d.room->state;
  bool member = std::any_of(state.players.begin(), state.players.end(),
                            [&](const RoomPlayer& p) { return p.actor == op.number; });
  if (!member || state.masterActor == op.number) {
    note(op, member ? "already master" : "no such player");
    return;
  }
  state.masterActor = op.number;
  // Unlike in roomChanged, the sender is told too.
  for (int other : d.room->devices) {
    Event ev = event(EventKind::MasterSwitched);
    ev.actor = op.number;
    emit(other, std::move(ev));
  }
  note(op, "actor " + std::to_string(op.number));
}

void InProcessHub::stream(Device& d, const Operation& op) {
  // A tick counts only if its sender is the master client when the hub gets it.
  if (!d.room || d.room->state.masterActor != d.actor) {
    ++counters_.streamDropped;
    note(op, "dropped");
    return;
  }
  // Counts ticks, not copies: one tick relayed to three players adds 1.
  ++counters_.streamRelayed;
  for (int other : d.room->devices) {
    if (other == d.index) continue;
    Event ev = event(EventKind::StreamRead);
    ev.values = op.values;
    emit(other, std::move(ev));
  }
  note(op, "relayed");
}

// Needs no room connection. A refusal is only logged, with no event, unlike in connect.
void InProcessHub::chatConnect(Device& d, const Operation& op) {
  if (refuse_.load()) {
    note(op, "refused");
    return;
  }
  // Connecting again under the same chat number replaces the old connection and drops its
  // subscriptions. The session number travels with each event, so that those of the old connection
  // can be told from the new one's.
  chatClose(d, op.chat, false);
  d.chats[op.chat] = ChatConnection{op.number, op.name, op.text, 0};
  Event ev = event(EventKind::ChatConnected);
  ev.chat = op.chat;
  ev.session = op.number;
  emit(d.index, std::move(ev));
  note(op, op.text);
}

void InProcessHub::chatSubscribe(Device& d, const Operation& op) {
  auto it = d.chats.find(op.chat);
  if (it == d.chats.end()) {
    note(op, "not connected");
    return;
  }
  for (const std::string& channel : op.channels) {
    std::vector<Subscriber>& subs = channels_[Key{it->second.partition, channel}];
    // Subscribing twice must not add a second entry, or each message would arrive twice.
    bool there = std::any_of(subs.begin(), subs.end(),
                             [&](const Subscriber& s) { return s.device == d.index && s.chat == op.chat; });
    if (!there) subs.push_back(Subscriber{d.index, op.chat});
  }
  Event ev = event(EventKind::ChatSubscribed);
  ev.chat = op.chat;
  ev.session = it->second.session;
  ev.channels = op.channels;
  emit(d.index, std::move(ev));
  note(op, "");
}

// Sends a text to the channel's subscribers in the sender's partition. The sender need not
// subscribe, and gets its own message if it does.
void InProcessHub::chatPublish(Device& d, const Operation& op) {
  auto it = d.chats.find(op.chat);
  if (it == d.chats.end()) {
    note(op, "not connected");
    return;
  }
  const ChatConnection& from = it->second;
  auto subs = channels_.find(Key{from.partition, op.name});
  if (subs == channels_.end()) {
    note(op, "no subscribers");
    return;
  }
  for (const Subscriber& s : subs->second) {
    // Within a room, chat reaches the players of that room only, as on a server.
    if (d.room && devices_[static_cast<size_t>(s.device)]->room != d.room) continue;
    // at() relies on every subscriber having an open chat; chatClose keeps this true by removing
    // the subscriptions together with the connection.
    const ChatConnection& to = devices_[static_cast<size_t>(s.device)]->chats.at(s.chat);
    Event ev = event(EventKind::ChatMessage);
    ev.chat = s.chat;
    ev.session = to.session;
    ev.text = op.name;
    // The sender's player number in his room, as a server stamps it (his user id outside rooms).
    ev.sender = d.room ? std::to_string(d.actor) : from.userId;
    ev.message = op.text;
    emit(s.device, std::move(ev));
    // Counts copies, so one text to three subscribers adds 3.
    ++counters_.chatMessages;
  }
  note(op, from.userId + " on " + op.name);
}

// Closes one chat connection; with tell set, its device gets a ChatDisconnected event. An unknown
// chat number does nothing.
void InProcessHub::chatClose(Device& d, int chat, bool tell) {
  auto it = d.chats.find(chat);
  if (it == d.chats.end()) return;
  for (auto ch = channels_.begin(); ch != channels_.end();) {
    std::vector<Subscriber>& subs = ch->second;
    subs.erase(std::remove_if(subs.begin(), subs.end(),
                              [&](const Subscriber& s) { return s.device == d.index && s.chat == chat; }),
               subs.end());
    // Channels left without subscribers are removed, so chatPublish logs them as having none.
    ch = subs.empty() ? channels_.erase(ch) : std::next(ch);
  }
  if (tell) {
    Event ev = event(EventKind::ChatDisconnected);
    ev.chat = chat;
    ev.session = it->second.session;
    emit(d.index, std::move(ev));
  }
  // Comes last, as the event above still reads the session from this entry.
  d.chats.erase(it);
}

std::string InProcessHub::freeRoomName(const std::string& partition) {
  // The array's size includes its terminating zero, so 33 - 1 = 32 letters.
  constexpr int letters = static_cast<int>(sizeof kNameLetters) - 1;
  for (;;) {
    std::string name;
    for (int i = 0; i < kNameLength; ++i) name += kNameLetters[random_.range(0, letters)];
    // Only rooms of the same partition count as taken; another partition may use the same name.
    if (!rooms_.count(Key{partition, name})) return name;
  }
}

}  // namespace eng
