/*
 * Checks the in-process hub that gives several devices of one program their rooms, value stream
 * and chat. Calls on a device's services go to the hub, and the answers come back as listener
 * callbacks while that device is pumped, so a test asks, steps some frames and then compares what
 * a Recorder wrote down. The fixture tests step their devices in turn on one thread with lockstep
 * off, while the later ones give devices threads of their own and count the hub's timeouts. The
 * last test repeats a whole exchange under different thread timing and wants identical logs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/InProcessHub.h"
#include "platform/InProcessServices.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"

namespace {

// Frame counts below become seconds through this step: 30 frames are half a second of a device's
// clock.
constexpr double kDt = 1.0 / 60;

// A value holds one alternative at a time, so at most one of the three branches appends to the
// text. The values "Red" and true come out as "Red,true".
std::string text(const std::vector<eng::StreamValue>& values) {
  std::string s;
  for (const eng::StreamValue& v : values) {
    if (!s.empty()) s += ",";
    if (auto* t = std::get_if<std::string>(&v)) s += *t;
    if (auto* b = std::get_if<bool>(&v)) s += *b ? "true" : "false";
    if (auto* i = std::get_if<int>(&v)) s += std::to_string(*i);
  }
  return s;
}

// Writes down every event of both services as a line; writes `toWrite` at each stream tick.
class Recorder : public eng::RoomListener, public eng::ChatListener {
 public:
  // One line for each callback, in the order of arrival; take() empties it, while read and writes
  // keep growing until a test resets them.
  std::vector<std::string> events;
  // Stays in place between ticks, so the same values are offered again at each tick until the test
  // assigns new ones.
  std::vector<eng::StreamValue> toWrite;
  // The stream values alone, kept apart from events so that take() and clearEvents() leave them
  // standing.
  std::vector<std::string> read;
  // Counts the ticks at which this device was asked for values, whether or not the hub then
  // relayed them.
  int writes = 0;
  // Borrowed, not owned: the services must still exist whenever an event is written down.
  const eng::InProcessServices* clockOf = nullptr;  // stamps each line with this device's clock when set

  bool has(const std::string& line) const {
    return std::find(events.begin(), events.end(), line) != events.end();
  }
  // The events since the last call.
  std::vector<std::string> take() {
    // The swap leaves events empty, so two successive calls split the log into what came before
    // and after a step.
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }

  void OnConnectedToMaster() override { add("connected"); }
  void OnDisconnected(const std::string& cause) override { add("disconnected: " + cause); }
  void OnCreatedRoom() override { add("created"); }
  // Only the error's name is logged; the message is left out, so the expectations do not hang on
  // its wording.
  void OnCreateRoomFailed(eng::RoomError e, const std::string&) override {
    add(std::string("create failed ") + eng::RoomErrorName(e));
  }
  void OnJoinedRoom() override { add("joined"); }
  void OnJoinRoomFailed(eng::RoomError e, const std::string&) override {
    add(std::string("join failed ") + eng::RoomErrorName(e));
  }
  void OnJoinRandomFailed(eng::RoomError e, const std::string&) override {
    add(std::string("random failed ") + eng::RoomErrorName(e));
  }
  void OnLeftRoom() override { add("left"); }
  void OnPlayerEnteredRoom(const eng::RoomPlayer& p) override {
    add("entered " + std::to_string(p.actor) + " " + p.nickname);
  }
  void OnPlayerLeftRoom(const eng::RoomPlayer& p) override { add("player left " + std::to_string(p.actor)); }
  void OnMasterClientSwitched(int actor) override { add("master " + std::to_string(actor)); }
  // Logs how many properties changed, not which; a test that cares about the values reads them
  // from the room view.
  void OnPlayerPropertiesUpdate(const eng::RoomPlayer& p, const eng::Properties& changed) override {
    add("player " + std::to_string(p.actor) + " changed " + std::to_string(changed.size()));
  }
  void OnRoomPropertiesUpdate(const eng::Properties& changed) override {
    add("room changed " + std::to_string(changed.size()));
  }
  // Appends to what the caller passes in and leaves toWrite untouched for the next tick.
  void OnStreamWrite(std::vector<eng::StreamValue>& out) override {
    ++writes;
    out.insert(out.end(), toWrite.begin(), toWrite.end());
  }
  // Recorded twice: in read for checks of the stream alone, and in events to show its place among
  // the other callbacks.
  void OnStreamRead(const std::vector<eng::StreamValue>& in) override {
    read.push_back(text(in));
    add("read " + text(in));
  }

  void OnConnected() override { add("chat connected"); }
  // An overload of the room service's OnDisconnected, told apart by the missing cause. The word
  // "chat" in the line keeps the two distinct when one Recorder listens to both services.
  void OnDisconnected() override { add("chat disconnected"); }
  // Logs the first channel only, which is enough because the tests subscribe to one channel per
  // call; at() throws on an empty list.
  void OnSubscribed(const std::vector<std::string>& channels) override {
    add("subscribed " + channels.at(0));
  }
  // Senders and messages are parallel lists: entry i of one belongs to entry i of the other. Each
  // message gets its own line, so the log looks the same however messages were batched.
  void OnGetMessages(const std::string& channel, const std::vector<std::string>& senders,
                     const std::vector<std::string>& messages) override {
    for (size_t i = 0; i < senders.size(); ++i)
      add("message " + channel + " " + senders[i] + ": " + messages[i]);
  }

 private:
  // With clockOf set, a line starts with the device's time, as in "0.0333 connected". Frames of a
  // sixtieth of a second lie about 0.0167 apart, so four decimals tell neighbouring frames apart.
  void add(const std::string& line) {
    if (!clockOf) {
      events.push_back(line);
      return;
    }
    char at[32];
    std::snprintf(at, sizeof at, "%.4f ", clockOf->clock());
    events.push_back(at + line);
  }
};

// One device: its services and a recorder listening to its room service.
struct Device {
  // Holds a plain pointer to rec once the listener is set, so a Device must stay at its address
  // from then on.
  std::unique_ptr<eng::InProcessServices> services;
  Recorder rec;

  eng::RoomService& rooms() { return services->rooms(); }
  // Delivers what is due and moves this device's clock on by dt; other devices' clocks are not
  // touched.
  void frame(double dt = kDt) { services->pump(dt); }
};

// Lockstep makes a device wait for the others' frames. With all devices on one thread those frames
// could not come during the wait, so the fixture turns it off.
eng::InProcessHub::Settings quick() {
  eng::InProcessHub::Settings s;
  s.lockstep = false;
  return s;
}

// Devices on one thread, stepped one after another, with operations processed at once.
class HubTest : public ::testing::Test {
 protected:
  // The default argument doubles as the default constructor that TEST_F needs to build the
  // fixture.
  explicit HubTest(eng::InProcessHub::Settings settings = quick()) : hub_(settings) {}

  // A connected device with the nickname name.
  Device& device(const std::string& name, const std::string& version = "1") {
    auto d = std::make_unique<Device>();
    eng::ServiceSettings s{"ludo", "ludo-chat", version, ""};
    d->services = hub_.connectDevice(s);
    // The listener goes in before connect(), so that the "connected" answer is already written
    // down.
    d->rooms().setListener(&d->rec);
    d->rooms().setNickname(name);
    d->rooms().connect(s);
    // Must come before frames(), which steps only the devices in this list; otherwise the new
    // device would not get its answer.
    devices_.push_back(std::move(d));
    // Steps the earlier devices too, so events waiting for them may arrive during this call.
    frames(1);
    // Checks the connection and also empties the log, so a test starts with nothing recorded for
    // its new device.
    EXPECT_EQ(devices_.back()->rec.take(), std::vector<std::string>{"connected"});
    return *devices_.back();
  }
  // Steps every device n frames.
  void frames(int n = 2) {
    // Goes round by round. A device stepped early sees what a later one did in the same round only
    // in the next, which the default of two rounds covers.
    for (int i = 0; i < n; ++i)
      for (auto& d : devices_) d->frame();
  }
  // Forgets every device's events so far.
  void clearEvents() {
    // Clears events only; read and writes keep their contents.
    for (auto& d : devices_) d->rec.events.clear();
  }
  // Creates a room called name for d and lets it arrive.
  void create(Device& d, const std::string& name, eng::RoomOptions options = eng::RoomOptions()) {
    // Does not check the outcome, so tests also use it for creations that are meant to fail.
    d.rooms().createRoom(name, options);
    frames();
  }

  // Declared before devices_, so that it is destroyed after them and the services still have their
  // hub while they go away.
  eng::InProcessHub hub_;
  // Held by pointer so that a growing vector does not move a Device: tests keep references to
  // them, and the services point at their recorders.
  std::vector<std::unique_ptr<Device>> devices_;
};

using Rooms = HubTest;

TEST_F(Rooms, CreatorJoinsFirstAsMasterAndNamesAreUnique) {
  Device& a = device("ann");
  Device& b = device("bob");
  create(a, "Alpha");
  EXPECT_EQ(a.rec.take(), (std::vector<std::string>{"created", "joined"}));
  const eng::RoomState* room = a.rooms().room();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->name, "Alpha");
  // The options were left at their defaults, so two players is the default size; the tests with a
  // third player raise it or expect RoomFull.
  EXPECT_EQ(room->maxPlayers, 2);
  ASSERT_EQ(room->players.size(), 1u);
  EXPECT_TRUE(room->players[0].isLocal);
  EXPECT_EQ(room->players[0].nickname, "ann");
  EXPECT_EQ(a.rooms().localActor(), room->players[0].actor);
  EXPECT_TRUE(a.rooms().isMasterClient());

  // The failed creation must leave b outside any room, not in the existing Alpha.
  create(b, "Alpha");
  EXPECT_EQ(b.rec.take(), std::vector<std::string>{"create failed NameTaken"});
  EXPECT_EQ(b.rooms().room(), nullptr);

  create(b, "");
  // The first unnamed creation succeeds; this one is asked from inside that room and is refused,
  // leaving the first room in place.
  create(b, "");
  EXPECT_EQ(b.rec.take(), (std::vector<std::string>{"created", "joined", "create failed Refused"}));
  ASSERT_NE(b.rooms().room(), nullptr);
  std::string picked = b.rooms().room()->name;
  EXPECT_FALSE(picked.empty());
  EXPECT_LE(picked.size(), 8u);

  // Names the hub picks never repeat one in use.
  std::set<std::string> names{"Alpha", picked};
  // The twenty devices stay in their rooms, so with Alpha and b's room 22 names are in use at the
  // end. insert() reports false in second if a name was seen before.
  for (int i = 0; i < 20; ++i) {
    Device& c = device("c" + std::to_string(i));
    create(c, "");
    ASSERT_NE(c.rooms().room(), nullptr);
    EXPECT_TRUE(names.insert(c.rooms().room()->name).second);
  }
}

TEST_F(Rooms, JoinByNameRefusesMissingFullAndClosedRoomsButNotHiddenOnes) {
  Device& a = device("ann");
  Device& b = device("bob");
  Device& c = device("cid");
  eng::RoomOptions hidden;
  // Hidden rooms are left out of random joins, but whoever knows the name can still join.
  hidden.isVisible = false;
  create(a, "Alpha", hidden);
  clearEvents();

  b.rooms().joinRoom("Nowhere");
  frames();
  EXPECT_EQ(b.rec.take(), std::vector<std::string>{"join failed NoSuchRoom"});

  b.rooms().joinRoom("Alpha");
  frames();
  EXPECT_EQ(b.rec.take(), std::vector<std::string>{"joined"});
  // The newcomer hears only "joined", while the player already there hears who entered; neither
  // gets both lines.
  EXPECT_EQ(a.rec.take(), std::vector<std::string>{"entered 2 bob"});
  const eng::RoomState& seen = *b.rooms().room();
  ASSERT_EQ(seen.players.size(), 2u);
  EXPECT_EQ(seen.players[0].nickname, "ann");
  EXPECT_EQ(seen.players[0].actor, 1);
  EXPECT_FALSE(seen.players[0].isLocal);
  EXPECT_EQ(seen.players[1].actor, 2);
  EXPECT_TRUE(seen.players[1].isLocal);
  EXPECT_EQ(seen.masterActor, 1);
  EXPECT_FALSE(b.rooms().isMasterClient());

  // Alpha already holds its two players, so the third device is turned away.
  c.rooms().joinRoom("Alpha");
  frames();
  EXPECT_EQ(c.rec.take(), std::vector<std::string>{"join failed RoomFull"});

  create(c, "Beta");
  c.rooms().setRoomOpen(false);
  EXPECT_FALSE(c.rooms().room()->isOpen);  // the own view changes at once
  frames();
  // Leaves Alpha first, so that the refusal below can come only from Beta being closed.
  a.rooms().leaveRoom();
  frames();
  a.rooms().joinRoom("Beta");
  frames();
  // Uses has() instead of take() because leaving has put further lines in the log.
  EXPECT_TRUE(a.rec.has("join failed RoomClosed"));
}

TEST_F(Rooms, NotConnectedOperationsAreRefused) {
  // Connects to the hub as a device but never calls connect() on the room service. It is not in
  // devices_ either, so the test pumps it by hand.
  auto services = hub_.connectDevice();
  Recorder rec;
  services->rooms().setListener(&rec);
  services->rooms().createRoom("Alpha", eng::RoomOptions());
  services->rooms().joinRoom("Alpha");
  services->rooms().joinRandomRoom();
  // Refusals come through the listener too, in the order in which the operations were asked.
  services->pump(kDt);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"create failed NotConnected", "join failed NotConnected",
                                                  "random failed NotConnected"}));
  EXPECT_FALSE(services->rooms().isConnected());
}

TEST_F(Rooms, OtherVersionsNeverMeet) {
  Device& a = device("ann", "1");
  Device& b = device("bob", "2");
  create(a, "Alpha");
  // The room exists under this very name, but for a device of another version it counts as
  // missing, both by name and at random.
  b.rooms().joinRoom("Alpha");
  b.rooms().joinRandomRoom();
  frames();
  EXPECT_EQ(b.rec.take(), (std::vector<std::string>{"join failed NoSuchRoom", "random failed NoOpenRoom"}));
}

TEST_F(Rooms, RandomJoinPicksOnlyOpenVisibleRoomsWithRoom) {
  Device& seeker = device("seeker");
  seeker.rooms().joinRandomRoom();
  frames();
  EXPECT_EQ(seeker.rec.take(), std::vector<std::string>{"random failed NoOpenRoom"});

  eng::RoomOptions hidden;
  hidden.isVisible = false;
  // The fixture owns the device, so it stays in its room after this line and keeps that room
  // alive.
  create(device("h"), "Hidden", hidden);
  Device& closer = device("c");
  create(closer, "Closed");
  closer.rooms().setRoomOpen(false);
  create(device("f1"), "Full");
  // Fills the second and last place of Full; the frames stepped by the following calls let the
  // join arrive.
  device("f2").rooms().joinRoom("Full");
  create(device("o1"), "Open1");
  create(device("o2"), "Open2");
  frames();

  // Of the five rooms only Open1 and Open2 qualify, so a landing anywhere else makes a third entry
  // in the map.
  std::map<std::string, int> landed;
  for (int i = 0; i < 40; ++i) {
    seeker.rooms().joinRandomRoom();
    frames();
    ASSERT_NE(seeker.rooms().room(), nullptr) << i;
    ++landed[seeker.rooms().room()->name];
    // Each round ends outside any room, so the next random join starts from the same state.
    seeker.rooms().leaveRoom();
    frames();
  }
  // Must be read before the lines below, since operator[] would add a missing name and raise the
  // size.
  EXPECT_EQ(landed.size(), 2u);
  // Even picks would give about 20 of the 40 joins to each room; more than five is a loose bound
  // that still catches a choice stuck on one.
  EXPECT_GT(landed["Open1"], 5);
  EXPECT_GT(landed["Open2"], 5);
}

TEST_F(Rooms, LeavingHandsTheMasterToTheLowestActorAndAnEmptyRoomGoes) {
  eng::RoomOptions three;
  three.maxPlayers = 3;
  Device& a = device("ann");
  Device& b = device("bob");
  Device& c = device("cid");
  create(a, "Alpha", three);
  b.rooms().joinRoom("Alpha");
  frames();
  // Asked only after bob's join has settled, which fixes the actor numbers: ann 1, bob 2, cid 3.
  c.rooms().joinRoom("Alpha");
  frames();
  clearEvents();

  a.rooms().leaveRoom();
  frames();
  // After "left" the leaver is connected again outside any room, and so can join or create at
  // once.
  EXPECT_EQ(a.rec.take(), (std::vector<std::string>{"left", "connected"}));
  EXPECT_EQ(a.rooms().room(), nullptr);
  // Zero is the local actor outside a room; numbers inside a room start at 1.
  EXPECT_EQ(a.rooms().localActor(), 0);
  EXPECT_EQ(b.rec.take(), (std::vector<std::string>{"player left 1", "master 2"}));
  EXPECT_EQ(c.rec.take(), (std::vector<std::string>{"player left 1", "master 2"}));
  EXPECT_TRUE(b.rooms().isMasterClient());
  ASSERT_EQ(c.rooms().room()->players.size(), 2u);
  EXPECT_EQ(c.rooms().room()->players[0].nickname, "bob");

  // A player who is not the master leaves: no hand-over.
  c.rooms().leaveRoom();
  frames();
  EXPECT_EQ(b.rec.take(), std::vector<std::string>{"player left 3"});

  // Actors keep counting up in a room.
  a.rooms().joinRoom("Alpha");
  frames();
  // Ann was actor 1 and comes back as 4, since 1 to 3 have been given out and are not used again.
  EXPECT_EQ(a.rooms().localActor(), 4);

  b.rooms().leaveRoom();
  a.rooms().leaveRoom();
  frames();
  EXPECT_TRUE(hub_.roomList().empty());
  // The name is free again once the last player has left, so cid can create a new Alpha.
  create(c, "Alpha");
  EXPECT_TRUE(c.rec.has("created"));
}

TEST_F(Rooms, PropertiesChangeTheOwnViewAtOnceAndOthersAfterDelivery) {
  Device& a = device("ann");
  Device& b = device("bob");
  // Set before there is a room: the properties go with the player into it, and bob finds them
  // there when he joins.
  a.rooms().setLocalProperties({{"col", std::string("Red")}, {"Avatar", 3}});
  eng::RoomOptions options;
  options.customProperties = {{"Type", std::string("Ludo")}};
  create(a, "Alpha", options);
  b.rooms().joinRoom("Alpha");
  frames();
  const eng::RoomState& seen = *b.rooms().room();
  EXPECT_EQ(eng::PropertyText(seen.properties, "Type"), "Ludo");
  EXPECT_EQ(eng::PropertyText(seen.players[0].properties, "col"), "Red");
  clearEvents();

  b.rooms().setLocalProperties({{"col", std::string("Blue")}});
  // Bob is not the master, yet his changes to the room's properties and visibility take effect.
  b.rooms().setRoomProperties({{"Type", std::string("Snake")}});
  b.rooms().setRoomVisible(false);
  EXPECT_EQ(eng::PropertyText(b.rooms().localProperties(), "col"), "Blue");
  EXPECT_EQ(eng::PropertyText(b.rooms().room()->players[1].properties, "col"), "Blue");
  EXPECT_EQ(eng::PropertyText(b.rooms().room()->properties, "Type"), "Snake");
  // No frame has been stepped since the changes, so ann's view still shows the old values while
  // bob's shows the new ones.
  EXPECT_EQ(eng::PropertyText(a.rooms().room()->players[1].properties, "col"), "");
  EXPECT_EQ(eng::PropertyText(a.rooms().room()->properties, "Type"), "Ludo");

  frames();
  EXPECT_EQ(eng::PropertyText(a.rooms().room()->players[1].properties, "col"), "Blue");
  EXPECT_EQ(eng::PropertyText(a.rooms().room()->properties, "Type"), "Snake");
  EXPECT_FALSE(a.rooms().room()->isVisible);
  // The visibility change reaches ann's view without a callback; only the two property changes are
  // logged.
  EXPECT_EQ(a.rec.take(), (std::vector<std::string>{"player 2 changed 1", "room changed 1"}));
  // The device that made the changes gets no callback for them, so its own code must not wait for
  // one.
  EXPECT_TRUE(b.rec.take().empty());
  for (const eng::RoomState& r : hub_.roomList()) EXPECT_FALSE(r.isVisible);
}

TEST_F(Rooms, ANullListenerGetsNothingButTheViewFollows) {
  Device& a = device("ann");
  Device& b = device("bob");
  create(a, "Alpha");
  // Removed before the join, so the view below must have been filled without any callback.
  b.rooms().setListener(nullptr);
  b.rooms().joinRoom("Alpha");
  frames();
  EXPECT_TRUE(b.rec.events.empty());
  ASSERT_NE(b.rooms().room(), nullptr);
  EXPECT_EQ(b.rooms().room()->players.size(), 2u);
}

TEST_F(Rooms, TheRoomServiceReachesTheGameInsideTheWorldsFrame) {
  eng::World world("", std::make_unique<eng::SeededRandom>(1));
  Recorder rec;
  world.setServices(hub_.connectDevice());
  eng::RoomService& rooms = world.services()->rooms();
  rooms.setListener(&rec);
  rooms.connect(world.services()->settings());
  // connect() does not call the listener from within itself; the answer waits for the world's next
  // step, which pumps the services.
  EXPECT_TRUE(rec.events.empty());
  world.step(kDt);
  EXPECT_EQ(rec.events, std::vector<std::string>{"connected"});
  EXPECT_TRUE(rooms.isConnected());
}

using Stream = HubTest;

TEST_F(Stream, TheMasterSendsChangedValuesAndTheOthersReadThemInOrder) {
  Device& a = device("ann");
  Device& b = device("bob");
  create(a, "Alpha");
  b.rooms().joinRoom("Alpha");
  frames();
  a.rec.toWrite = {std::string("Red"), true};
  b.rec.toWrite = {std::string("Blue"), false};  // not the master: never written
  // Ticks during the set-up have already been counted, so the count starts afresh here.
  a.rec.writes = 0;
  frames(60);  // one second: ten ticks
  EXPECT_EQ(a.rec.writes, 10);
  EXPECT_EQ(b.rec.writes, 0);
  // Ten ticks were written but one was read: values equal to the last ones sent are not sent
  // again.
  EXPECT_EQ(b.rec.read, std::vector<std::string>{"Red,true"});
  EXPECT_TRUE(a.rec.read.empty());

  a.rec.toWrite = {std::string("r,3,1")};
  // Twelve frames are 0.2 seconds, two ticks at ten a second, so the new values meet at least one
  // tick.
  frames(12);
  a.rec.toWrite = {std::string("r,5,0")};
  frames(12);
  // These values were sent before, but the comparison is with the last ones sent, so they go out
  // again.
  a.rec.toWrite = {std::string("r,3,1")};
  frames(12);
  EXPECT_EQ(b.rec.read, (std::vector<std::string>{"Red,true", "r,3,1", "r,5,0", "r,3,1"}));
  EXPECT_EQ(hub_.counters().streamRelayed, 4u);

  // Every tick is sent once unchanged values count; each is read a frame after it was sent.
  a.rooms().setStreamSettings({10, false});
  b.rec.read.clear();
  uint64_t relayed = hub_.counters().streamRelayed;
  frames(30);
  // Thirty frames are half a second, which makes five ticks at the rate of ten.
  EXPECT_EQ(hub_.counters().streamRelayed - relayed, 5u);
  frames(1);
  EXPECT_EQ(b.rec.read, std::vector<std::string>(5, "r,3,1"));
}

TEST_F(Stream, TheHubTickRateOverridesTheDevices) {
  Device& a = device("ann");
  create(a, "Alpha");
  hub_.setTickRate(4);
  a.rec.writes = 0;
  // Two seconds at the hub's four ticks a second give 8 writes; the usual ten a second would give
  // 20.
  frames(120);
  EXPECT_EQ(a.rec.writes, 8);
}

TEST(StreamHandOver, OnlyTheCurrentMastersTicksAreRelayed) {
  eng::InProcessHub::Settings s = quick();
  // Half a second is 30 frames, which leaves a long stretch in which the old master has not yet
  // heard of the switch.
  s.delay = 0.5;
  eng::InProcessHub hub(s);
  Device a, b;
  for (Device* d : {&a, &b}) {
    d->services = hub.connectDevice();
    d->rooms().setListener(&d->rec);
    d->rooms().connect(eng::ServiceSettings());
  }
  auto step = [&](int n) {
    for (int i = 0; i < n; ++i) {
      a.frame();
      b.frame();
    }
  };
  // Forty frames outlast the delay of 30, so the connections are answered before the next
  // operation is asked.
  step(40);
  a.rooms().createRoom("Alpha", eng::RoomOptions());
  step(40);
  b.rooms().joinRoom("Alpha");
  step(70);
  ASSERT_TRUE(a.rooms().isMasterClient());

  // A hands the master to B and goes on writing new values until it hears of the switch.
  a.rooms().setMasterClient(2);
  int value = 0;
  // Device a still believes it is the master and goes on being asked for values, a new one each
  // frame so that none is held back as unchanged.
  while (a.rooms().isMasterClient()) {
    a.rec.toWrite = {++value};
    step(1);
  }
  step(40);
  // Shows that the stretch was long enough to matter: the switch took at least 25 of the roughly
  // 30 frames expected.
  EXPECT_GE(value, 25);
  EXPECT_TRUE(b.rooms().isMasterClient());
  EXPECT_TRUE(b.rec.read.empty());
  // About half a second of ticks at ten a second ran into the hand-over; at least four of them
  // must have been dropped instead of reaching b.
  EXPECT_GE(hub.counters().streamDropped, 4u);

  b.rec.toWrite = {std::string("mine")};
  step(40);
  EXPECT_EQ(a.rec.read, std::vector<std::string>{"mine"});
}

using Knobs = HubTest;

TEST_F(Knobs, DroppingADeviceDisconnectsItsRoomAndChatAndTheOthersSeeItLeave) {
  Device& a = device("ann");
  Device& b = device("bob");
  // Bob creates the room, so he is actor 1 and its master although his device is the second one.
  create(b, "Alpha");
  a.rooms().joinRoom("Alpha");
  Recorder chatRec;
  std::unique_ptr<eng::ChatService> chat = b.services->newChatClient(chatRec);
  chat->connect("ludo-chat", "1", "bob");
  frames();
  clearEvents();

  hub_.dropConnection(b.services->device());
  frames();
  EXPECT_EQ(b.rec.take(), std::vector<std::string>{"disconnected: connection lost"});
  EXPECT_FALSE(b.rooms().isConnected());
  EXPECT_EQ(b.rooms().room(), nullptr);
  // This recorder belongs to no Device, so clearEvents() passed it by and the earlier "chat
  // connected" is still in it.
  EXPECT_EQ(chatRec.take(), (std::vector<std::string>{"chat connected", "chat disconnected"}));
  EXPECT_FALSE(chat->isConnected());
  // The others see a dropped connection just as they see a player leaving, hand-over included.
  EXPECT_EQ(a.rec.take(), (std::vector<std::string>{"player left 1", "master 2"}));

  b.rooms().connect(eng::ServiceSettings{"ludo", "ludo-chat", "1", ""});
  frames();
  // The same services connect again, but do not return to the old room by themselves: no "joined"
  // follows.
  EXPECT_EQ(b.rec.take(), std::vector<std::string>{"connected"});
}

TEST_F(Knobs, RefusedConnectionsAnswerDisconnectedAndChatStaysSilent) {
  hub_.setRefuseConnections(true);
  auto services = hub_.connectDevice();
  Recorder rec;
  services->rooms().setListener(&rec);
  services->rooms().connect(eng::ServiceSettings());
  std::unique_ptr<eng::ChatService> chat = services->newChatClient(rec);
  chat->connect("chat", "1", "me");
  services->pump(kDt);
  // A second frame gives a late chat callback the chance to show up; the refusal is told by the
  // room service alone.
  services->pump(kDt);
  EXPECT_EQ(rec.take(), std::vector<std::string>{"disconnected: connection refused"});
  EXPECT_FALSE(chat->isConnected());

  hub_.setRefuseConnections(false);
  services->rooms().connect(eng::ServiceSettings());
  // A refused chat client is not used up: the same object connects once connections are allowed.
  chat->connect("chat", "1", "me");
  services->pump(kDt);
  EXPECT_EQ(rec.take(), (std::vector<std::string>{"connected", "chat connected"}));
}

TEST_F(Knobs, TheDelayHoldsEffectsBackBySecondsOfTheDevicesClock) {
  Device& a = device("ann");
  device("bob");
  // Set only after both devices are connected, because device() expects its answer within one
  // frame.
  hub_.setDelay(0.25);
  a.rec.clockOf = a.services.get();
  a.rooms().createRoom("Alpha", eng::RoomOptions());
  double asked = a.services->clock();
  frames(20);
  ASSERT_EQ(a.rec.events.size(), 2u);
  // stod() stops at the space after the time stamp, so "0.3000 created" reads as 0.3.
  double answered = std::stod(a.rec.events[0]);
  EXPECT_GT(answered, asked + 0.25);
  // The answer comes in the first frame past the due time. Asked at 2/60, it is due at 17/60; the
  // frame at exactly that time is too early, and the one at 18/60 delivers it, stamped 0.3000.
  EXPECT_LE(answered, asked + 0.25 + kDt + 1e-9);
}

using Chat = HubTest;

TEST_F(Chat, MessagesReachEverySubscriberWithTheSenderStampedByTheHub) {
  Device& a = device("ann");
  Device& b = device("bob");
  Recorder ra, rb, rc;
  auto ca = a.services->newChatClient(ra);
  auto cb = b.services->newChatClient(rb);
  // A second client on bob's services: one device may carry several, each with its own
  // subscriptions.
  auto cc = b.services->newChatClient(rc);  // connected, never subscribed
  EXPECT_FALSE(ca->publish("Quorvane", "too early"));
  ca->connect("ludo-chat", "1", "ann");
  cb->connect("ludo-chat", "1", "bob");
  cc->connect("ludo-chat", "1", "cid");
  frames();
  ASSERT_TRUE(ca->isConnected());
  EXPECT_TRUE(ca->subscribe({"Quorvane"}));
  EXPECT_TRUE(cb->subscribe({"Quorvane"}));
  EXPECT_TRUE(ca->setOnlineStatus(eng::ChatService::kOnline));
  frames();
  EXPECT_TRUE(ca->publish("Quorvane", "Hi~RedPanel"));
  // The text opens with another player's name, yet the line below must still name bob: the sender
  // comes from the connection, not from the message.
  EXPECT_TRUE(cb->publish("Quorvane", "ann: I am ann"));
  frames();
  std::vector<std::string> both{"chat connected", "subscribed Quorvane", "message Quorvane ann: Hi~RedPanel",
                                "message Quorvane bob: ann: I am ann"};
  // Publishers get their own messages back, and both subscribers see the same order.
  EXPECT_EQ(ra.take(), both);
  EXPECT_EQ(rb.take(), both);
  EXPECT_EQ(rc.take(), std::vector<std::string>{"chat connected"});

  // A closed or destroyed client hears nothing more; the others go on.
  cb->disconnect();
  EXPECT_FALSE(cb->publish("Quorvane", "gone"));
  cc->subscribe({"Quorvane"});
  ca->publish("Quorvane", "one");
  frames();
  // Destroyed between the two messages, so its recorder holds "one" and not "two". The recorder is
  // declared before the client and outlives it.
  cc.reset();
  ca->publish("Quorvane", "two");
  frames();
  EXPECT_TRUE(rb.take().empty());
  EXPECT_EQ(rc.take(), (std::vector<std::string>{"subscribed Quorvane", "message Quorvane ann: one"}));
  EXPECT_EQ(ra.take(), (std::vector<std::string>{"message Quorvane ann: one", "message Quorvane ann: two"}));
}

TEST_F(Chat, AClientOutlivingItsServicesStaysQuiet) {
  Recorder rec;
  // Declared outside the block so that the client is still there when the services it came from
  // are destroyed.
  std::unique_ptr<eng::ChatService> chat;
  {
    auto services = hub_.connectDevice();
    chat = services->newChatClient(rec);
    chat->connect("c", "1", "me");
    services->pump(kDt);
    EXPECT_TRUE(chat->isConnected());
  }
  // The client must notice by itself that its services are gone and answer false instead of
  // reaching for them.
  EXPECT_FALSE(chat->isConnected());
  EXPECT_FALSE(chat->publish("Quorvane", "x"));
}

// Two or more devices stepped at once, each on its own thread, as tests and the simulator do.
struct ThreadedRun {
  // What a device does in frame f, after its services were pumped.
  using Script = std::function<void(int device, int frame, Device& d)>;

  // The script runs on the device's own thread after the pump, so what it asks in frame f is
  // answered in frame f + 1 at the earliest. It is shared by the threads and must touch only state
  // of its own device. When dts is given, it needs one entry per device.
  static void run(std::vector<Device*> devices, int frames, const Script& script,
                  std::vector<double> dts = {}) {
    std::vector<std::thread> threads;
    for (size_t i = 0; i < devices.size(); ++i)
      threads.emplace_back([&, i] {
        double dt = dts.empty() ? kDt : dts[i];
        for (int f = 0; f < frames; ++f) {
          devices[i]->frame(dt);
          script(static_cast<int>(i), f, *devices[i]);
        }
        // A device that stops stepping leaves the hub, so the others need not wait for it.
        devices[i]->services->detach();
      });
    // Once all threads have joined, the test may read the recorders without locking.
    for (std::thread& t : threads) t.join();
  }
};

TEST(Lockstep, AnOperationOfFrameKIsAnsweredInFrameKPlusOne) {
  // Default settings, so lockstep is on, unlike in the fixture.
  eng::InProcessHub hub;
  Device a, b;
  for (Device* d : {&a, &b}) {
    d->services = hub.connectDevice();
    d->rooms().setListener(&d->rec);
    d->rec.clockOf = d->services.get();
  }
  ThreadedRun::run({&a, &b}, 8, [](int device, int frame, Device& d) {
    if (frame == 0) d.rooms().connect(eng::ServiceSettings());
    if (device == 0 && frame == 1) d.rooms().createRoom("Alpha", eng::RoomOptions());
    if (device == 1 && frame == 2) d.rooms().joinRoom("Alpha");
  });
  // The clock stands at (frame + 1) steps once a frame is pumped: "connected", asked in frame 0,
  // arrives in frame 1 and is stamped 0.0333.
  auto at = [](int frame, const std::string& what) {
    char s[32];
    std::snprintf(s, sizeof s, "%.4f ", (frame + 1) * kDt);
    return s + what;
  };
  // Neither device sets a nickname, so the line for the newcomer ends in a space.
  EXPECT_EQ(a.rec.events, (std::vector<std::string>{at(1, "connected"), at(2, "created"), at(2, "joined"),
                                                    at(3, "entered 2 ")}));
  EXPECT_EQ(b.rec.events, (std::vector<std::string>{at(1, "connected"), at(3, "joined")}));
  EXPECT_EQ(hub.counters().timeouts, 0u);
}

TEST(Lockstep, ADeviceThatGoesAwayHoldsNobodyBack) {
  eng::InProcessHub hub;
  Device a, b;
  for (Device* d : {&a, &b}) {
    d->services = hub.connectDevice();
    d->rooms().setListener(&d->rec);
  }
  std::thread other([&] {
    for (int f = 0; f < 30; ++f) {
      b.frame();
      if (f == 0) b.rooms().connect(eng::ServiceSettings());
      if (f == 5) b.rooms().joinRoom("Alpha");
    }
    // Destroying the services takes the device out of the lockstep, as detach() does; the other
    // device goes on for 270 frames without a timeout.
    b.services.reset();
  });
  for (int f = 0; f < 300; ++f) {
    a.frame();
    if (f == 0) a.rooms().connect(eng::ServiceSettings());
    if (f == 2) a.rooms().createRoom("Alpha", eng::RoomOptions());
  }
  other.join();
  EXPECT_EQ(hub.counters().timeouts, 0u);
  EXPECT_TRUE(a.rec.has("entered 2 "));
  EXPECT_TRUE(a.rec.has("player left 2"));
  EXPECT_EQ(a.rooms().room()->players.size(), 1u);
}

TEST(Lockstep, ADeviceThatStopsSteppingWithoutLeavingCostsOneWaitLimit) {
  eng::InProcessHub::Settings s;
  // Keeps the test short, since device a really waits this long once.
  s.waitLimit = 0.2;
  eng::InProcessHub hub(s);
  Device a, b;
  for (Device* d : {&a, &b}) {
    d->services = hub.connectDevice();
    d->rooms().setListener(&d->rec);
    d->rooms().connect(eng::ServiceSettings());
  }
  std::thread other([&] {
    for (int f = 0; f < 5; ++f) b.frame();
  });
  // Device b stops after 5 of these 60 frames. The first frame it misses costs a wait; after that
  // it is no longer waited for, so there is one timeout and not 55.
  for (int f = 0; f < 60; ++f) a.frame();
  other.join();
  EXPECT_EQ(hub.counters().timeouts, 1u);
  EXPECT_TRUE(a.rec.has("connected"));

  // Stepping again, it is in the lockstep again, and both end together without a timeout.
  std::thread again([&] {
    for (int f = 0; f < 75; ++f) b.frame();  // both end at the same clock
  });
  // Device a comes to 60 + 20 frames and b to 5 + 75, so both stop at 80 and neither is left
  // waiting for the other.
  for (int f = 0; f < 20; ++f) a.frame();
  again.join();
  EXPECT_EQ(hub.counters().timeouts, 1u);
}

// A scripted exchange between two devices with rooms, hand-overs, the stream and chat; every
// device's events, stamped with its clock, and the hub's own log.
std::vector<std::string> scriptedExchange(double delay, std::vector<double> dts, int jitterDevice) {
  eng::InProcessHub::Settings s;
  // A fixed seed makes the hub's own choices, such as picked names and random rooms, repeat from
  // run to run.
  s.seed = 9;
  s.delay = delay;
  s.keepLog = true;
  eng::InProcessHub hub(s);
  Device a, b;
  Recorder chatA, chatB;
  // Each thread fills and uses only its own entry, so the array needs no lock.
  std::unique_ptr<eng::ChatService> chats[2];
  Recorder* chatRecs[2] = {&chatA, &chatB};
  for (Device* d : {&a, &b}) {
    d->services = hub.connectDevice();
    d->rooms().setListener(&d->rec);
    d->rec.clockOf = d->services.get();
  }
  chatA.clockOf = a.services.get();
  chatB.clockOf = b.services.get();
  ThreadedRun::run(
      {&a, &b}, 400,
      [&](int device, int frame, Device& d) {
        // Each run disturbs another thread's timing; the events must not care.
        if (device == jitterDevice && frame % 7 == 0)
          for (int i = 0; i < 200; ++i) std::this_thread::yield();
        eng::RoomService& rooms = d.rooms();
        if (frame == 0) {
          rooms.setNickname(device == 0 ? "ann" : "bob");
          rooms.connect(eng::ServiceSettings());
          chats[device] = d.services->newChatClient(*chatRecs[device]);
          chats[device]->connect("chat", "1", device == 0 ? "ann" : "bob");
        }
        // Both devices create a room at first. Device 1 gives up its own at frame 30 and from
        // frame 40 looks for a random one every ten frames until it is in a room.
        if (frame == 3) rooms.createRoom(device == 0 ? "" : "Spare", eng::RoomOptions());
        if (frame == 30 && device == 1) rooms.leaveRoom();
        if (frame >= 40 && frame < 200 && frame % 10 == 0 && device == 1 && !rooms.room())
          rooms.joinRandomRoom();
        if (chats[device]->isConnected() && frame == 50) chats[device]->subscribe({"Quorvane"});
        if (frame % 25 == 0 && rooms.room()) {
          rooms.setLocalProperties({{"col", std::string(device == 0 ? "Red" : "Blue")}, {"n", frame}});
          // The one whose turn it is takes the master and writes a new record.
          bool myTurn = (frame / 25) % 2 == device;
          // Turns change every 25 frames: frame 50 gives 2 % 2 = 0, device 0, and frame 75 gives 3
          // % 2 = 1, device 1. The frame number in the record makes each one new, so it is not
          // held back as unchanged.
          if (myTurn && !rooms.isMasterClient()) rooms.setMasterClient(rooms.localActor());
          if (myTurn) d.rec.toWrite = {std::string(device == 0 ? "Red" : "Blue"), frame};
          if (chats[device]->isConnected()) chats[device]->publish("Quorvane", "f" + std::to_string(frame));
        }
        if (frame == 300 && device == 0) rooms.leaveRoom();
      },
      dts);
  std::vector<std::string> all;
  for (Recorder* r : {&a.rec, &b.rec, &chatA, &chatB}) {
    // Joined recorder by recorder in a fixed order, not as the threads happened to run, so that
    // two runs can be compared line by line.
    all.insert(all.end(), r->events.begin(), r->events.end());
    all.push_back("--");
  }
  for (const std::string& line : hub.log()) all.push_back(line);
  // A timeout would let real time decide the order of events, and the comparison would then mean
  // nothing.
  EXPECT_EQ(hub.counters().timeouts, 0u);
  return all;
}

TEST(Determinism, TwoDevicesOnTwoThreadsGiveTheSameEventsEveryRun) {
  struct Case {
    double delay;
    std::vector<double> dts;
  };
  // Covers no delay, a delay with equal frames, and a delay with unequal ones. In the last, 400
  // frames are about 6.7 seconds for one device and 13.3 for the other, which runs on alone after
  // the first detaches.
  for (const Case& c : {Case{0, {kDt, kDt}}, Case{0.1, {kDt, kDt}}, Case{0.05, {kDt, 1.0 / 30}}}) {
    std::vector<std::string> first = scriptedExchange(c.delay, c.dts, 0);
    // The exchange happened: a room shared, the stream read, chat delivered both ways.
    EXPECT_NE(std::find(first.begin(), first.end(), "--"), first.end());
    // Looks for a part of a line, because the events start with a time stamp.
    auto contains = [&](const std::string& part) {
      return std::any_of(first.begin(), first.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(contains("read Red,"));
    EXPECT_TRUE(contains("read Blue,"));
    EXPECT_TRUE(contains("message Quorvane 2: f"));
    EXPECT_TRUE(contains("master 2"));
    // The first exchange disturbed device 0 and run 1 disturbs device 1. Run 2 names a device that
    // does not exist, so nothing is disturbed, and all three must still agree.
    for (int run = 1; run <= 2; ++run) EXPECT_EQ(scriptedExchange(c.delay, c.dts, run), first) << c.delay;
  }
}

}  // namespace
