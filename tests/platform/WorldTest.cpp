/*
 * Drives the object world through its public calls: scenes, finds, tags, handles, templates,
 * sleeping and waking, routines, timers, fades, taps, layout, text fields and random sources.
 * Tests on the shared fixture each get a world of their own, create objects in it, attach small
 * recording components and advance time with step(), whose argument is the frame's length in
 * seconds. The components write to plain counters and lists that the test body reads between
 * steps. Destruction and requested scene loads take effect only at the end of a step, so those
 * tests look both before and after one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ScriptedRandom.h"
#include "platform/SeededRandom.h"
#include "platform/SerialIndex.h"
#include "platform/World.h"

namespace {

// A component that records its lifecycle and runs a routine on demand.
class Probe : public eng::ComponentOf<Probe> {
 public:
  // The lifecycle calls share one list, so comparing it whole checks their order and that none ran
  // twice. Updates are only counted, which keeps that list short.
  void Awake() override { events.push_back("awake"); }
  void Start() override { events.push_back("start"); }
  void Update() override { ++updates; }
  void OnDestroy() override { events.push_back("destroy"); }

  // The mark is the world's time at resumption, so a routine that is stopped while waiting leaves
  // the list as it was.
  eng::Routine WaitThenMark(double seconds) {
    co_await eng::WaitSeconds{seconds};
    marks.push_back(world().time());
  }
  // The wait comes before the count, so n ticks need n frames.
  eng::Routine EveryFrame(int n) {
    for (int i = 0; i < n; ++i) {
      co_await eng::NextFrame{};
      ++frameTicks;
    }
  }
  // Takes a pointer because the coroutine is created before startRoutine returns its handle. The
  // first wait gives the caller time to store the handle, so the pointer must not be read before
  // it.
  eng::Routine StopsItself(eng::RoutineHandle* self) {
    co_await eng::NextFrame{};
    stopRoutine(*self);
    ++frameTicks;  // runs: a routine stopped from inside ends at its next wait
    co_await eng::NextFrame{};
    ++frameTicks;  // never runs
  }

  std::vector<std::string> events;
  std::vector<double> marks;
  int updates = 0;
  int frameTicks = 0;
};

// GoogleTest builds a new fixture for each test, so objects, registered scenes and elapsed time
// never pass from one to the next. The fixed seed keeps runs repeatable.
struct WorldFixture : ::testing::Test {
  eng::World w{"", std::make_unique<eng::SeededRandom>(7)};
};

TEST_F(WorldFixture, SceneLoadRunsAwakeOnAllThenStartOnAllThenUpdatesEachFrame) {
  std::vector<Probe*> probes;
  w.registerScene("A", [&](eng::World& world) {
    for (int i = 0; i < 2; ++i)
      probes.push_back(&world.create("p" + std::to_string(i)).addComponent<Probe>());
  });
  w.loadSceneNow("A");
  // No step has run yet: loading the scene directly runs both Awake and Start before it returns.
  EXPECT_EQ(probes[0]->events, (std::vector<std::string>{"awake", "start"}));
  w.step(0.1);
  w.step(0.1);
  EXPECT_EQ(probes[1]->updates, 2);
  w.find("p1")->setActive(false);
  w.step(0.1);
  EXPECT_EQ(probes[1]->updates, 2) << "hidden objects are not updated";
}

TEST_F(WorldFixture, FindByNameAndTagUsesIndexesThatFollowRenamesAndRetags) {
  eng::Object& a = w.create("cell");
  eng::Object& b = w.create("cell");
  b.setTag("Safe");
  EXPECT_EQ(w.find("cell"), &a) << "first in creation order";
  // The rename must take the first match out of the index entry for the old name, which leaves b
  // as the first "cell".
  a.setName("other");
  EXPECT_EQ(w.find("cell"), &b);
  EXPECT_EQ(w.findAllWithTag("Safe").size(), 1u);
  // An object has one tag at a time, so the new one must also remove it from the list of the old
  // one.
  b.setTag("InPairMode");
  EXPECT_TRUE(w.findAllWithTag("Safe").empty());
  EXPECT_EQ(w.findWithTag("InPairMode"), &b);
  a.setActive(false);
  EXPECT_EQ(w.find("other"), &a) << "hidden objects are still found";
}

TEST_F(WorldFixture, AResolvedTagRetagsAsItsTextWouldAndOneOfAnotherWorldStillDoes) {
  eng::World other{"", std::make_unique<eng::SeededRandom>(7)};
  eng::Object& a = w.create("a");
  eng::Object& b = w.create("b");
  const eng::ResolvedTag safe = w.resolveTag("Safe");
  // Resolved by another world, so it belongs to that world's index and has to be matched here by
  // its text.
  const eng::ResolvedTag foreign = other.resolveTag("Pair");
  // The later object is tagged first, so a list kept in order of tagging would give b before a and
  // fail the check below.
  b.setTag(safe);
  a.setTag(safe);
  EXPECT_EQ(w.findAllWithTag("Safe"), (std::vector<eng::Object*>{&a, &b})) << "in creation order";
  uint32_t changes = a.tagChanges();
  a.setTag(safe);
  EXPECT_EQ(a.tagChanges(), changes) << "the same tag again changes nothing";
  a.setTag(foreign);
  EXPECT_EQ(a.tag(), "Pair");
  EXPECT_EQ(w.findAllWithTag("Safe"), (std::vector<eng::Object*>{&b}));
  EXPECT_EQ(w.findWithTag("Pair"), &a);
  EXPECT_TRUE(other.findAllWithTag("Pair").empty()) << "the other world's index is left alone";
  a.setTag("Safe");
  b.setTag(w.resolveTag("Untagged"));
  EXPECT_EQ(w.findAllWithTag("Safe"), (std::vector<eng::Object*>{&a}));
  // Two changes: from untagged to "Safe", and back to untagged.
  EXPECT_EQ(b.tagChanges(), 2u);
}

TEST_F(WorldFixture, AnObjectMovedToTheEndOfItsSiblingsKeepsItsParentAndPlace) {
  eng::Object& parent = w.create("parent");
  eng::Object& a = w.create("a", &parent);
  eng::Object& b = w.create("b", &parent);
  eng::Object& c = w.create("c", &parent);
  // A position other than the default, so that losing it in the move would show.
  a.transform.position = {3, 4, 0};
  a.setAsLastSibling();
  EXPECT_EQ(parent.children(), (std::vector<eng::Object*>{&b, &c, &a}));
  EXPECT_EQ(a.parent(), &parent);
  EXPECT_EQ(a.transform.position, (eng::Vec3{3, 4, 0}));
  // Moving an object that is already last must leave the order as it is.
  a.setAsLastSibling();
  EXPECT_EQ(parent.children(), (std::vector<eng::Object*>{&b, &c, &a}));
}

TEST_F(WorldFixture, DestroyHappensAtEndOfFrameAndHandlesThenReadNone) {
  eng::Object& parent = w.create("parent");
  eng::Object& child = w.create("child", &parent);
  Probe& probe = child.addComponent<Probe>();
  eng::ObjRef p = parent, c = child;
  eng::CompRef<Probe> pr(&probe);
  // Only the parent is destroyed; the child, its component and the handles to both must go with
  // it.
  w.destroy(&parent);
  EXPECT_TRUE(p) << "still there during the frame";
  w.step(0.016);
  EXPECT_FALSE(p);
  EXPECT_FALSE(c);
  EXPECT_FALSE(pr);
  EXPECT_EQ(w.find("child"), nullptr);
  // A new object may take the place of a destroyed one. The old handle must still read as none,
  // while a handle made from the new object reads as present.
  eng::Object& reuse = w.create("again");
  EXPECT_FALSE(c) << "a reused slot does not revive an old handle";
  EXPECT_TRUE(eng::ObjRef(reuse));
}

TEST_F(WorldFixture, TemplatesAreHiddenFromFindsAndCopiedDeepWithComponents) {
  eng::Object& templ = w.createTemplate("Marker");
  templ.setTag("Alert");
  // Created under a template, so it is part of what instantiate copies.
  eng::Object& kid = w.create("Kid", &templ);
  kid.text = eng::Text{"2"};
  templ.addComponent<Probe>();
  EXPECT_EQ(w.find("Marker"), nullptr);
  EXPECT_EQ(w.findWithTag("Alert"), nullptr);
  eng::Object& copy = w.instantiate(templ);
  EXPECT_EQ(w.findWithTag("Alert"), &copy);
  ASSERT_EQ(copy.childCount(), 1u);
  EXPECT_EQ(copy.child(0)->text->text, "2");
  // Changing the copy's text and then reading the original shows that the two do not share it.
  copy.child(0)->text->text = "3";
  EXPECT_EQ(kid.text->text, "2") << "the copy is deep";
  Probe* p = copy.getComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(&p->object(), &copy);
  // Awake has run by the time instantiate returns, while Start waits for the next step.
  EXPECT_EQ(p->events, (std::vector<std::string>{"awake"}));
  w.step(0.016);
  EXPECT_EQ(p->events, (std::vector<std::string>{"awake", "start"}));
}

// Wakes another component from its own update, then goes on as a Probe does.
class Waker : public eng::ComponentOf<Waker> {
 public:
  // The flag is cleared at every update, so one setting wakes the target once. The target must
  // still exist when the flag is set.
  void Update() override {
    if (target && wakeNow) target->wake();
    wakeNow = false;
  }
  eng::Component* target = nullptr;
  bool wakeNow = false;
};

// Notes its name in a shared list at every update.
class Recorder : public eng::ComponentOf<Recorder> {
 public:
  // The list must be set before the first step, since it is used here without a check.
  void Update() override { log->push_back(object().name()); }
  std::vector<std::string>* log = nullptr;
};

// A component woken between frames, after the frame loop has stopped listing it, is updated from
// the next frame on in its place in the creation order, whatever the classes around it.
TEST_F(WorldFixture, AComponentWokenBetweenFramesIsUpdatedInItsPlace) {
  std::vector<std::string> log;
  std::vector<eng::Component*> all;
  for (const char* name : {"a", "b", "c", "d"}) {
    Recorder& r = w.create(name).addComponent<Recorder>();
    r.log = &log;
    all.push_back(&r);
  }
  // A component of another class, created after the four recorders, so the loop has more than one
  // class to keep in order.
  Probe& probe = w.create("probe").addComponent<Probe>();
  w.step(0.1);
  all[1]->sleep();
  all[2]->sleep();
  w.create("later").addComponent<Probe>();  // the frame loop looks again and leaves b and c out
  w.step(0.1);
  log.clear();
  // Only c is woken; b sleeps on and must stay out of the log.
  all[2]->wake();
  w.step(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "d"}));
  all[1]->wake();
  log.clear();
  w.step(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
  // One update for each of the four steps so far: neither the sleeping of others nor the new
  // object made it miss or repeat one.
  EXPECT_EQ(probe.updates, 4);
  w.find("c")->setActive(false);
  all[2]->sleep();
  w.step(0.1);
  all[2]->wake();  // its object is hidden: not updated
  log.clear();
  w.step(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "d"}));
  // Asleep before its object is hidden, and still listed: woken while hidden it is not updated
  // either, and shown again it is.
  w.find("c")->setActive(true);
  w.step(0.1);
  all[3]->sleep();
  w.step(0.1);
  w.find("d")->setActive(false);
  // Waking does not override a hidden object, so d must stay out of the next frame's log.
  all[3]->wake();
  log.clear();
  w.step(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  // No second wake is needed: the component was already woken while hidden, so showing its object
  // is enough.
  w.find("d")->setActive(true);
  log.clear();
  w.step(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(WorldFixture, SleepingComponentsSkipUpdatesUntilWokenOrRetagged) {
  // Creation order: first, waker, last. The waker wakes one of the others during the update pass.
  Probe& first = w.create("first").addComponent<Probe>();
  // Its place between the other two decides the result: when it updates, first has had its turn in
  // the frame and last has not.
  Waker& waker = w.create("waker").addComponent<Waker>();
  Probe& last = w.create("last").addComponent<Probe>();
  w.step(0.1);
  first.sleep();
  last.sleep();
  w.create("later").addComponent<Probe>();  // the frame loop looks again at who is updated
  w.step(0.1);
  w.step(0.1);
  EXPECT_EQ(first.updates, 1);
  EXPECT_EQ(last.updates, 1);

  // Woken before its turn in the frame: updated in that same frame; after its turn: from the next.
  waker.target = &last;
  waker.wakeNow = true;
  w.step(0.1);
  EXPECT_EQ(last.updates, 2);
  // The target now stands before the waker, so this frame has already passed it and its count
  // stays at 1 until the next step.
  waker.target = &first;
  waker.wakeNow = true;
  w.step(0.1);
  EXPECT_EQ(first.updates, 1);
  w.step(0.1);
  EXPECT_EQ(first.updates, 2);
  EXPECT_EQ(last.updates, 4);

  // Put to sleep and woken while the frame loop has not looked again at who is updated: the same.
  last.sleep();
  // Both miss the next step, so the counts stay at first 2 and last 4. Waking last brings it to 5
  // in the same frame; waking first leaves it at 2 for that frame and gives 3 in the one after, by
  // when last has reached 7.
  first.sleep();
  w.step(0.1);
  waker.target = &last;
  waker.wakeNow = true;
  w.step(0.1);
  EXPECT_EQ(last.updates, 5);
  waker.target = &first;
  waker.wakeNow = true;
  w.step(0.1);
  EXPECT_EQ(first.updates, 2);
  w.step(0.1);
  EXPECT_EQ(first.updates, 3);
  EXPECT_EQ(last.updates, 7);

  // A new tag wakes the object's components; the same tag again does not.
  last.sleep();
  // The object was never tagged, so this sets the tag it already has and must not wake it.
  w.find("last")->setTag(eng::Object::kUntagged);
  w.step(0.1);
  EXPECT_EQ(last.updates, 7);
  w.find("last")->setTag("Moved");
  w.step(0.1);
  EXPECT_EQ(last.updates, 8);
  EXPECT_FALSE(last.asleep());

  // A copy of an object whose component sleeps starts awake.
  eng::Object& templ = w.createTemplate("sleeper");
  // Sleep is a state of this one component and must not be carried into copies.
  templ.addComponent<Probe>().sleep();
  eng::Object& copy = w.instantiate(templ);
  w.step(0.1);
  EXPECT_EQ(copy.getComponent<Probe>()->updates, 1);
}

TEST_F(WorldFixture, RoutinesWaitGameSecondsAndFramesAndStop) {
  Probe& p = w.create("p").addComponent<Probe>();
  p.startRoutine(p.WaitThenMark(0.5));
  auto frames = p.startRoutine(p.EveryFrame(3));
  // 29 frames of 1/60 s make about 0.483 s, just short of the wait; the next step reaches 0.5 s.
  // The frame-counting routine needs only the first three of them.
  for (int i = 0; i < 29; ++i) w.step(1.0 / 60);
  EXPECT_TRUE(p.marks.empty()) << "not before 0.5 s";
  w.step(1.0 / 60);
  EXPECT_EQ(p.marks.size(), 1u);
  EXPECT_EQ(p.frameTicks, 3);
  EXPECT_FALSE(frames.running());

  auto stopped = p.startRoutine(p.WaitThenMark(0.1));
  p.stopRoutine(stopped);
  // 20 frames are about 0.33 s, well past the 0.1 s the stopped routine was waiting for.
  for (int i = 0; i < 20; ++i) w.step(1.0 / 60);
  EXPECT_EQ(p.marks.size(), 1u) << "a stopped routine never finishes its wait";
}

TEST_F(WorldFixture, RoutineStoppedFromInsideEndsAtItsNextWait) {
  Probe& p = w.create("p").addComponent<Probe>();
  eng::RoutineHandle h;
  // The handle is assigned before the first step, and so before the routine reads it through the
  // pointer.
  h = p.startRoutine(p.StopsItself(&h));
  for (int i = 0; i < 5; ++i) w.step(1.0 / 60);
  // The one tick is the line right after the stop. The wait that follows never resumes, though
  // four more frames pass.
  EXPECT_EQ(p.frameTicks, 1);
}

TEST_F(WorldFixture, TimeScaleZeroFreezesWaitsAndTimersButFramesAndUpdatesGoOn) {
  Probe& p = w.create("p").addComponent<Probe>();
  p.startRoutine(p.WaitThenMark(1.0));
  int fired = 0;
  p.invoke(1.0, [&] { ++fired; });
  for (int i = 0; i < 30; ++i) w.step(1.0 / 60);  // half way
  // With 0.5 s of the 1 s gone, the next 600 frames would cover 10 s at normal speed but must add
  // nothing to the wait or the timer.
  w.setTimeScale(0);
  int updatesBefore = p.updates;
  for (int i = 0; i < 600; ++i) w.step(1.0 / 60);
  EXPECT_TRUE(p.marks.empty());
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(p.updates, updatesBefore + 600);
  w.setTimeScale(1);
  // The first half must still count: 29 frames stay just short of the remaining 0.5 s and the 30th
  // completes it.
  for (int i = 0; i < 29; ++i) w.step(1.0 / 60);
  EXPECT_EQ(fired, 0) << "the remaining half is still to run";
  w.step(1.0 / 60);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(p.marks.size(), 1u);
}

TEST_F(WorldFixture, ZeroSecondTimerFiresOnALaterFrameAndRepeatingTimerRepeats) {
  Probe& p = w.create("p").addComponent<Probe>();
  int once = 0, repeated = 0;
  p.invoke(0, [&] { ++once; });
  p.invokeRepeating(0.1, 0.1, [&] { ++repeated; });
  // Even with no delay the callback does not run inside invoke; it waits for the next step.
  EXPECT_EQ(once, 0);
  w.step(0.05);
  EXPECT_EQ(once, 1);
  for (int i = 0; i < 10; ++i) w.step(0.05);
  // Eleven steps of 0.05 s make 0.55 s, so the timer has fired at 0.1, 0.2, 0.3, 0.4 and 0.5 s.
  // Ending half a period past the last firing keeps rounding from changing the count.
  EXPECT_EQ(repeated, 5);
  w.destroy(&p.object());
  w.step(0.05);  // the object goes at the end of this frame
  // Read after the step in which the object goes, since a timer may still fire during that frame.
  int atDestroy = repeated;
  for (int i = 0; i < 10; ++i) w.step(0.05);
  EXPECT_EQ(repeated, atDestroy) << "timers end with their component";
}

TEST_F(WorldFixture, SceneLoadKeepsObjectsMarkedToSurvive) {
  w.registerScene("A", [](eng::World& world) {
    // The mark is set while scene A is built, and must hold when B replaces it.
    world.keepAcrossLoads(world.create("Keeper"));
    world.create("Plain");
  });
  w.registerScene("B", [](eng::World& world) { world.create("Fresh"); });
  w.loadSceneNow("A");
  w.loadScene("B");
  EXPECT_EQ(w.activeScene(), "A") << "loads at the end of the frame";
  w.step(0.016);
  EXPECT_EQ(w.activeScene(), "B");
  EXPECT_NE(w.find("Keeper"), nullptr);
  EXPECT_EQ(w.find("Plain"), nullptr);
  EXPECT_NE(w.find("Fresh"), nullptr);
}

TEST_F(WorldFixture, FadeTakesItsTimeAndIgnoresASecondRequest) {
  int loadsOfB = 0, loadsOfC = 0;
  w.registerScene("A", [](eng::World&) {});
  w.registerScene("B", [&](eng::World&) { ++loadsOfB; });
  w.registerScene("C", [&](eng::World&) { ++loadsOfC; });
  w.loadSceneNow("A");
  EXPECT_TRUE(w.transition().request("B", 2));
  // Refused because the first request is still under way; C must be neither loaded now nor queued
  // for later, which its load count shows at the end.
  EXPECT_FALSE(w.transition().request("C", 2));
  // The scene changes on the 30th frame, at 0.5 s, when the cover is nearly full; until then A
  // stays active.
  for (int i = 0; i < 29; ++i) w.step(1.0 / 60);
  EXPECT_EQ(w.activeScene(), "A");
  EXPECT_GT(w.transition().alpha(), 0.9f);
  w.step(1.0 / 60);
  EXPECT_EQ(w.activeScene(), "B");
  for (int i = 0; i < 40; ++i) w.step(1.0 / 60);
  EXPECT_FALSE(w.transition().busy());
  EXPECT_EQ(w.transition().alpha(), 0.0f);
  EXPECT_EQ(loadsOfB, 1);
  EXPECT_EQ(loadsOfC, 0);
}

TEST_F(WorldFixture, TapsReachOnlyVisibleInteractableObjectsAndTheTopmostAtAPoint) {
  int under = 0, over = 0;
  eng::Object& a = w.create("Under");
  a.size = {100, 100, 0};
  a.button = eng::Button{[&](eng::Object&) { ++under; }, true};
  eng::Object& b = w.create("Over");
  b.size = {50, 50, 0};
  b.button = eng::Button{[&](eng::Object&) { ++over; }, true};
  // Both objects are centred on the origin. (10, 10) lies within both, so the later one takes it;
  // (40, 40) is outside Over's half size of 25 but within Under's 50.
  EXPECT_TRUE(w.input().tapAt({10, 10, 0}));
  EXPECT_TRUE(w.input().tapAt({40, 40, 0}));
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 1);
  b.button->interactable = false;
  EXPECT_FALSE(w.input().tap(b));
  b.setActive(false);
  EXPECT_TRUE(w.input().tapAt({10, 10, 0}));
  EXPECT_EQ(under, 2) << "a hidden object catches no tap";
}

TEST_F(WorldFixture, LayoutSlotsAndWorldPositionsThroughParents) {
  eng::Object& area = w.create("Area");
  area.transform.position = {100, 0, 0};
  area.layout = eng::LayoutArea{eng::LayoutArea::Axis::Vertical, 50};
  w.create("first", &area);
  eng::Object& second = w.create("second", &area);
  // The second child takes the second slot, one spacing of 50 below the area, whose own x of 100
  // is added.
  EXPECT_EQ(second.worldPosition(), (eng::Vec3{100, -50, 0}));
  // A position set by hand must win over the slot and be converted through the parent, which
  // stands at (100, 0, 0).
  second.setWorldPosition({0, 0, 0});
  EXPECT_EQ(second.worldPosition(), (eng::Vec3{0, 0, 0}));
}

TEST_F(WorldFixture, TextFieldsTakeFocusAndRefuseSeparatorsAndLongText) {
  eng::Object& field = w.create("Name");
  field.size = {200, 50, 0};
  field.input = eng::InputField{};
  field.input->maxLength = 5;
  field.input->refusedChars = ";`";
  EXPECT_FALSE(w.input().type("x")) << "no focus yet";
  EXPECT_TRUE(w.input().tap(field));
  // The two refused characters are dropped without using up the limit. A, c, é, x and y then fill
  // the five places and z is left out; é counts once though it takes two bytes.
  w.input().type("A;c`éxyz");
  EXPECT_EQ(field.input->text, "Acéxy");
  w.input().backspace();
  EXPECT_EQ(field.input->text, "Acéx");
}

// Whatever enters a field, typed or read from a file, ends up valid UTF-8 within the limit, each
// broken sequence as one U+FFFD, without refused or control characters.
TEST(TextFields, BrokenUtf8ControlsAndOverlongTextNeverEnter) {
  const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
  // The limit in every case is five characters, which is why a thousand stray bytes after "a"
  // leave only four replacements. The control character case splits its literal before "d" because
  // a hex escape takes in every hex digit that follows, and d is one.
  const struct {
    const char* name;
    std::string entered, text;
  } cases[] = {
      {"lead byte cut off at the end", "ab\xC3", "ab" + bad},
      {"lead byte before a separator", "\xC3;x", bad + "x"},
      {"a run of stray continuation bytes", "a" + std::string(1000, '\x80'), "a" + bad + bad + bad + bad},
      {"overlong form of \"/\"", "\xC0\xAF", bad + bad},
      {"encoded surrogate", "\xED\xA0\x80", bad + bad + bad},
      {"past the last code point", "\xF4\x90\x80\x80", bad + bad + bad + bad},
      {"four-byte character cut short", "\xF0\x9F\x98", bad},
      {"line breaks, tab, DEL and a C1 control",
       "a\nb\r\tc\x7f\xC2\x85"
       "d",
       "abcd"},
      {"Unicode line separator", "\xE2\x80\xA8x", "x"},
      {"terminal escape", "\x1b[31mred", "[31mr"},
      {"limit counts characters, not bytes", "日本語のテキスト", "日本語のテ"},
      {"four-byte characters", "😀😀😀😀😀😀", "😀😀😀😀😀"},
      {"a look-alike of a refused character is kept", "a；b", "a；b"},
  };
  for (const auto& c : cases) {
    eng::InputField field{"", "", 5, ";`"};
    field.insert(c.entered);
    EXPECT_EQ(field.text, c.text) << c.name;
  }
  eng::InputField field{"", "", 5, ";`"};
  // The second character takes four bytes, so removing a single byte would leave a broken sequence
  // behind.
  field.insert("a😀");
  EXPECT_TRUE(field.backspace());
  EXPECT_EQ(field.text, "a") << "backspace takes a whole character";
}

TEST(RandomSources, SeededIsReproducibleAndScriptedServesEachRangeFromItsQueue) {
  // Two sources with one seed must give the same sequence. The upper bound is exclusive, so
  // range(1, 7) gives 1 to 6.
  eng::SeededRandom a(42), b(42);
  for (int i = 0; i < 100; ++i) {
    int v = a.range(1, 7);
    EXPECT_EQ(v, b.range(1, 7));
    EXPECT_GE(v, 1);
    EXPECT_LT(v, 7);
  }
  eng::ScriptedRandom s(3);
  // Dice values are served to range(1, 7) and the scripted 2 to range(1, 6). Calls for other
  // ranges in between must not use them up, and a range without a queue still gets a number within
  // its bounds.
  s.dice({6, 6});
  s.script(1, 6, {2});
  int number = s.range(100000, 9000000);
  EXPECT_GE(number, 100000);
  EXPECT_EQ(s.range(1, 7), 6);
  EXPECT_EQ(s.range(1, 6), 2);
  EXPECT_EQ(s.range(1, 7), 6);
  EXPECT_EQ(s.queued(1, 7), 0u);
}

}  // namespace

TEST(SerialIndexes, GiveListedObjectsTheirPlacesAndOthersNone) {
  eng::World w("", std::make_unique<eng::SeededRandom>(3));
  eng::Object& before = w.create("before");
  eng::Object& a = w.create("a");
  // Created between the two listed objects, so an index that checked only the lowest and highest
  // listed object would wrongly give it a place.
  eng::Object& between = w.create("between");
  eng::Object& b = w.create("b");
  eng::Object& after = w.create("after");
  eng::SerialIndex index;
  EXPECT_EQ(index.PlaceOf(a), -1) << "an empty index lists nothing";
  // Listed against creation order: a place is the position in this list, so b gets 0 and a gets 1.
  index.Build({&b, &a});
  EXPECT_EQ(index.PlaceOf(b), 0);
  EXPECT_EQ(index.PlaceOf(a), 1);
  for (const eng::Object* other : {&before, &between, &after}) EXPECT_EQ(index.PlaceOf(*other), -1);
}
