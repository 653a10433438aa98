#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/DataFolder.h"
#include "platform/DebugLog.h"
#include "platform/InputRouter.h"
#include "platform/NameIndex.h"
#include "platform/Object.h"
#include "platform/OnlineServices.h"
#include "platform/RandomSource.h"
#include "platform/RoutineQueue.h"
#include "platform/SceneTransition.h"
#include "platform/SoundChannel.h"
#include "platform/TimerQueue.h"

namespace eng {

// One running game: the scene registry and the active scene, every object (found by name and by tag
// through indexes, never by scanning), templates and their copies, the clock and time scale, the
// routine and timer queues, the scene transition, the random source, the data folder, the device
// identifier, the two sound channels and the debug log.
//
// A frame (step) runs in this order:
//   1. the online services deliver their due events (pump), then service events posted since the
//      last frame are delivered;
//   2. components added since the last frame get their Start;
//   3. Update of every enabled, awake component on a visible object, in creation order (one woken
//      during this step is updated when its turn comes, if it has not yet passed);
//   4. routines whose wait is over are resumed;
//   5. due timers fire;
//   6. the scene transition's fade advances;
//   7. end of frame: requested destroys happen, then a requested scene load (the old scene's
//      objects go except those kept across loads; the new scene is built; Awake on all its
//      components, then Start on all).
// The world of the running thread is World::current(); one thread runs one world at a time.
class World {
 public:
  // Builds a scene's objects and components into the world.
  using SceneBuilder = std::function<void(World&)>;

  // A world keeping its files in dataFolder (empty: no files) and drawing from random.
  World(std::string dataFolder, std::unique_ptr<RandomSource> random);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  // The world of the running thread, or null.
  static World* current() { return current_; }
  // Makes this world the running thread's world.
  void makeCurrent();
  // A number that names this world for the life of the process.
  uint64_t id() const { return id_; }

  // Objects.
  // Creates an object under parent (null: a root object of the active scene).
  Object& create(const std::string& name, Object* parent = nullptr);
  // Creates a template: an object that is never found, updated or drawn, only copied.
  Object& createTemplate(const std::string& name, Object* parent = nullptr);
  // Instantiates a deep copy of templ (and its children and components) under parent; Awake runs
  // on the copy's components at once, Start before their first Update.
  Object& instantiate(const Object& templ, Object* parent = nullptr);
  // Destroys obj and its children at the end of the frame; handles to them then read as none.
  void destroy(Object* obj);
  // The first object (in creation order) named name, shown or hidden, or null.
  Object* find(const std::string& name) const;
  // The first object tagged tag, or null.
  Object* findWithTag(const std::string& tag) const;
  // The tag looked up once, to be given to this world's objects again and again (Object::setTag).
  ResolvedTag resolveTag(const std::string& tag);
  // Every object tagged tag, in creation order.
  std::vector<Object*> findAllWithTag(const std::string& tag) const;
  // Every object tagged tag, in creation order, without copying. Once some object has carried tag,
  // this is the same list, following every later change, for the life of the world.
  const std::vector<Object*>& tagged(const std::string& tag) const;
  // The root objects in creation order (templates excluded).
  std::vector<Object*> roots() const;
  // Keeps obj (a root) alive across scene loads.
  void keepAcrossLoads(Object& obj);
  // Number of live objects (templates included).
  size_t objectCount() const { return live_; }
  // Number of objects destroyed so far: while it stays the same, every object seen alive still is.
  uint64_t destroyedCount() const { return destroyed_; }
  // How many times an object has been renamed: while it stays the same, an object found by name
  // is still the first of that name, unless it has been destroyed.
  uint64_t renameCount() const { return renamed_; }

  // Scenes.
  // Registers the builder of the scene called name.
  void registerScene(const std::string& name, SceneBuilder builder);
  // Requests a load of scene name at the end of the frame.
  void loadScene(const std::string& name);
  // Loads scene name now (between frames: at start-up and in tests).
  void loadSceneNow(const std::string& name);
  // The name of the active scene.
  const std::string& activeScene() const { return activeScene_; }
  // True when a scene is registered under name.
  bool hasScene(const std::string& name) const { return scenes_.count(name) > 0; }

  // Time.
  // Runs one frame that lasted realDt seconds of real time.
  void step(double realDt) { step(realDt, realDt); }
  // Runs one frame of realDt seconds for the game, while wallDt seconds have really passed since the
  // last one: a front-end that cuts a long frame short for the game still lets the online services'
  // clocks (heartbeats, resume grace) see all of it.
  void step(double realDt, double wallDt);
  // Asks for frames to run ahead of the front-end's: while dt is above 0, each step runs after its
  // own frame up to kMostAheadFrames more, of dt game seconds each, in which no wall time passes, so
  // that the game can catch up on a long stretch of play at once without any of it being drawn.
  // 0 (asked for in any frame) ends it.
  void hurry(double dt) { hurry_ = dt < 0 ? 0 : dt; }
  // True while frames run ahead.
  bool hurrying() const { return hurry_ > 0; }
  // The most frames run ahead in one step.
  static constexpr int kMostAheadFrames = 20000;
  // Game time in seconds (the sum of scaled frame times).
  double time() const { return time_; }
  // The scaled time of the current frame.
  float deltaTime() const { return deltaTime_; }
  // The real time of the current frame.
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  // The time scale (0 freezes every wait, timer and frame-time movement).
  float timeScale() const { return timeScale_; }
  // Sets the time scale.
  void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  // Frames run so far.
  uint64_t frameCount() const { return frame_; }
  // True when some routine or timer waits or a fade runs, i.e. the next frame may change something.
  bool busy() const;

  // Services of the engine.
  RoutineQueue& routines() { return routines_; }
  TimerQueue& timers() { return timers_; }
  SceneTransition& transition() { return transition_; }
  InputRouter& input() { return input_; }
  RandomSource& random() { return *random_; }
  // Replaces the random source.
  void setRandom(std::unique_ptr<RandomSource> random) { random_ = std::move(random); }
  DebugLog& log() { return log_; }
  // The persistent data folder's path.
  const std::string& dataFolder() const { return data_.path(); }
  // The device identifier (a random per-install text kept in the data folder).
  const std::string& deviceId();
  // The music channel.
  SoundChannel& music() { return music_; }
  // The effects channel.
  SoundChannel& effects() { return effects_; }
  // Sends both channels' sound to sink (null: silent).
  void setSoundSink(SoundSink* sink);
  // Queues a service event for delivery at the start of the next frame (any thread may call this).
  void post(std::function<void()> event);
  // Gives the world its online services (null: offline only); they are pumped at every frame's start.
  void setServices(std::unique_ptr<OnlineServices> services);
  // The online services, or null when the game runs offline.
  OnlineServices* services() const { return services_.get(); }
  // The game's own value of type T for this world: made on first use, destroyed with the world
  // after every component has heard of its end. The engine knows nothing of what it holds.
  template <class T>
  T& context() {
    static const size_t id = NextContextId();
    if (id < contextAt_.size())
      if (void* c = contextAt_[id]) return *static_cast<T*>(c);
    return makeContext<T>(id);
  }

  // Engine internals used by Object, ObjRef and Component.
  Object* resolve(uint32_t slot, uint32_t generation) const;
  void reindexName(Object& obj, const std::string& newName);
  void reindexTag(Object& obj, const std::string& newTag);
  // Moves obj (not a template, indexed) to the tag list list.
  void moveTag(Object& obj, NameIndex::List& list);
  void reparent(Object& obj, Object* parent);
  void componentAdded(Component& c);
  // True when the frame loop's schedule holds and lists c.
  bool lists(const Component& c) const {
    return scheduleValid_ && scheduledChanges_ == counts_.schedule && c.scheduledIn_ == scheduleNumber_;
  }
  // Takes the woken c into the frame loop's schedule where it holds and no frame's updates are
  // under way; false when the frame loop must look again at who is updated.
  bool reschedule(Component& c);

 private:
  // A number for a context type not yet numbered, the same for every world.
  static size_t NextContextId();
  // Keeps value as the context numbered id; returns it.
  void* addContext(size_t id, std::shared_ptr<void> value);
  // Makes the context of type T, numbered id (on its first use only, so kept out of line).
  template <class T>
  [[gnu::noinline]] T& makeContext(size_t id) {
    return *static_cast<T*>(addContext(id, std::shared_ptr<void>(std::make_shared<T>())));
  }

  // The objects under one name or tag, in creation order. An index never drops a list, so an
  // object can keep a pointer to the lists it is in.
  using List = NameIndex::List;

  Object& allocate(const std::string& name, Object* parent, bool isTemplate);
  Object& newObject(const std::string& name, Object* parent, bool isTemplate);
  Object& copyTree(const Object& src, Object* parent, std::vector<Component*>& added);
  // Marks obj and its children for destroying; true when one of them carries a component.
  bool markDestroy(Object& obj);
  void destroyNow(Object& obj);
  // One frame of realDt game seconds (before the time scale) and wallDt wall seconds.
  void frame(double realDt, double wallDt);
  void finishFrame();
  // Step 3 of a frame: Update of every enabled component on a visible object, in creation order.
  void updateComponents();
  // Checks components_[from, to) one by one and updates those that qualify; with record, notes
  // them as the schedule of the frames to come.
  void updateChecked(size_t from, size_t to, bool record);
  // True when the schedule still names exactly the components to update among the first count.
  bool scheduleFits(size_t count) const;
  // Adds c, at index in components_, to the schedule.
  void schedule(Component& c, size_t index);
  void performLoad(const std::string& name);
  List& untagged();
  static void listAdd(List& list, Object* obj);
  static void listRemove(List& list, Object* obj);

  std::vector<std::shared_ptr<void>> contexts_;  // first, so that it goes after everything else
  std::vector<void*> contextAt_;                 // each context by its type's number
  uint64_t id_;
  detail::SlotTable slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<void*> spareObjects_;  // the storage of destroyed objects, for new ones
  size_t live_ = 0;
  uint64_t destroyed_ = 0;
  uint64_t renamed_ = 0;
  // Counts every change that can alter which components a frame updates (an active flag or a
  // parent that changes, a component started, added, removed or woken, a destroy request), and
  // apart the changes to what is shown.
  detail::ChangeCounts counts_;
  uint64_t nextSerial_ = 1;
  std::vector<Object*> roots_;
  NameIndex names_;
  NameIndex tags_;
  List* untagged_ = nullptr;  // the tag list of new objects
  std::vector<Component*> components_;
  bool componentsGone_ = false;  // some entries of components_ are null
  // A run of scheduled components of one class, updated by one call.
  struct Run {
    Component::RunUpdate update;
    uint32_t first;  // in scheduled_
    uint32_t count;
  };
  // The components the last full check found started, awake, on a visible object and not being
  // destroyed, in runs of one class. While counts_.schedule stays as it was then, the schedule
  // holds, and a frame updates the enabled ones it names without looking at their objects.
  std::vector<Component*> scheduled_;
  std::vector<uint32_t> scheduledIndex_;  // each scheduled component's place in components_
  std::vector<Run> runs_;
  bool scheduleValid_ = false;
  uint64_t scheduleNumber_ = 0;  // counts the schedules made
  uint64_t sleptAtSchedule_ = 0;  // the components gone to sleep when the schedule was last made
  static constexpr uint64_t kSleepersKept = 16;
  bool updating_ = false;        // the scheduled components' updates are under way
  uint64_t scheduledChanges_ = 0;
  size_t scheduledCount_ = 0;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> loading_;
  bool building_ = false;
  std::vector<ObjRef> pendingDestroy_;
  std::vector<ObjRef> kept_;

  std::map<std::string, SceneBuilder> scenes_;
  std::string activeScene_;
  std::string requestedScene_;

  double time_ = 0;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  double hurry_ = 0;
  uint64_t frame_ = 0;

  RoutineQueue routines_;
  TimerQueue timers_;
  SceneTransition transition_;
  InputRouter input_;
  std::unique_ptr<RandomSource> random_;
  DebugLog log_;
  DataFolder data_;
  std::string deviceId_;
  SoundChannel music_{ChannelId::Music};
  SoundChannel effects_{ChannelId::Effects};

  static inline thread_local World* current_ = nullptr;
  std::unique_ptr<OnlineServices> services_;
  std::mutex eventsMutex_;
  std::vector<std::function<void()>> events_;
  std::atomic<bool> eventsPosted_{false};  // set with each post, so a frame without one takes no lock
};

}  // namespace eng
