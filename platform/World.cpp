/*
 * Runs a game world: creates, copies, indexes and destroys objects, loads scenes and advances
 * frames. Objects sit in numbered slots, and a slot's generation tells its present object from
 * earlier ones, which is how resolve answers for old handles. Requests made through destroy and
 * loadScene wait until finishFrame, after the updates, routines, timers and fade. Updates normally
 * follow a recorded schedule of components that holds while counts_.schedule stays put, so code
 * that alters who is updated must raise that counter. The name and tag lists must stay sorted by
 * serial, since searches and creation order rest on it.
 */
#include "platform/World.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "platform/DeviceIdentity.h"
#include "platform/SeededRandom.h"

namespace eng {

namespace {
// Destroyed objects leave their storage to the next new object, except under AddressSanitizer,
// where each object gets storage of its own so that a stale pointer to a destroyed one is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuseObjectStorage = false;
#else
constexpr bool kReuseObjectStorage = true;
#endif
// Atomic, so that worlds made on different threads get different numbers.
std::atomic<uint64_t> nextWorldId{1};
// Added to the clock when looking for due waits, because summed frame times carry rounding errors.
// Ten frames of 0.1 add up to 0.9999999999999999, and a wait until 1.0 still ends on the tenth.
constexpr double kTimeEpsilon = 1e-7;
const std::vector<Object*> kNoObjects;

bool bySerial(const Object* a, const Object* b) {
  return a->serial() < b->serial();
}
}  // namespace

// A null random source is replaced by one seeded with 1. The new world becomes the running
// thread's world at once.
World::World(std::string dataFolder, std::unique_ptr<RandomSource> random)
    : id_(nextWorldId++),
      transition_(*this),
      input_(*this),
      random_(random ? std::move(random) : std::make_unique<SeededRandom>(1)),
      data_(std::move(dataFolder)) {
  slots_.world = id_;
  makeCurrent();
}

// The dying world is made current so that OnDestroy code asking for the current world gets this
// one. Afterwards the world that was current before comes back, or none if it was this one.
World::~World() {
  World* previous = current_;
  makeCurrent();
  for (auto& c : components_)
    if (c) {
      routines_.stopAll(c);
      timers_.cancelAll(c);
    }
  // Every component hears of the end while the whole world still exists; then the objects go at
  // once, with no index kept up to date on the way.
  std::vector<Object*> all;
  all.reserve(live_);
  for (const detail::SlotEntry& e : slots_.entries)
    if (e.object) all.push_back(e.object);
  for (Object* o : all)
    for (auto& c : o->components_) {
      c->OnDestroy();
      routines_.stopAll(c.get());
      timers_.cancelAll(c.get());
    }
  for (Object* o : all) {
    // The object was built by placement new in raw storage, so ending it and returning the memory
    // are two steps.
    o->~Object();
    ::operator delete(o);
  }
  for (void* storage : spareObjects_) ::operator delete(storage);
  if (previous && previous != this) {
    previous->makeCurrent();
  } else {
    current_ = nullptr;
    detail::currentSlots = nullptr;
  }
}

void World::makeCurrent() {
  current_ = this;
  // Moves together with current_, so that both name the same world.
  detail::currentSlots = &slots_;
}

// Gives null for a slot out of range, an emptied slot or one since reused. A handle to slot 5,
// generation 2, stops matching when its object is destroyed and the generation becomes 3, even if
// a new object then takes slot 5.
Object* World::resolve(uint32_t slot, uint32_t generation) const {
  if (slot >= slots_.entries.size()) return nullptr;
  const detail::SlotEntry& s = slots_.entries[slot];
  return s.generation == generation ? s.object : nullptr;
}

Object& World::allocate(const std::string& name, Object* parent, bool isTemplate) {
  Object& obj = newObject(name, parent, isTemplate);
  // Tests the object and not isTemplate, because a child made under a template is a template too.
  // Templates stay out of both indexes.
  if (!obj.template_) {
    obj.nameList_ = &names_.at(name);
    obj.tagList_ = &untagged();
    listAdd(*obj.nameList_, &obj);
    listAdd(*obj.tagList_, &obj);
  }
  return obj;
}

// Builds the object in a slot and links it to its parent, but leaves the name and tag lists to the
// caller: allocate looks them up, while copyTree reuses those of its source.
Object& World::newObject(const std::string& name, Object* parent, bool isTemplate) {
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.entries.size());
    slots_.entries.emplace_back();
  }
  bool inTemplate = isTemplate || (parent && parent->isTemplate());
  // Taken only after the table has grown, since growing may move the entries.
  detail::SlotEntry& s = slots_.entries[slot];
  void* storage = spareObjects_.empty() ? ::operator new(sizeof(Object)) : spareObjects_.back();
  if (!spareObjects_.empty()) spareObjects_.pop_back();
  // Serials keep rising and are not reused as slots are, so they give the creation order.
  s.object = new (storage) Object(this, &counts_, slot, s.generation, nextSerial_++, name, inTemplate);
  Object& obj = *s.object;
  ++live_;
  if (parent) {
    obj.parent_ = parent;
    parent->children_.push_back(&obj);
  } else if (!inTemplate) {
    // A template without a parent enters no list of roots; performLoad finds it by going through
    // the slots.
    roots_.push_back(&obj);
  }
  return obj;
}

World::List& World::untagged() {
  if (!untagged_) untagged_ = &tags_.at(Object::kUntagged);
  return *untagged_;
}

Object& World::create(const std::string& name, Object* parent) {
  return allocate(name, parent, false);
}

Object& World::createTemplate(const std::string& name, Object* parent) {
  return allocate(name, parent, true);
}

// Copies depth first, so added lists an object's components before those of its children. No Awake
// runs here.
Object& World::copyTree(const Object& src, Object* parent, std::vector<Component*>& added) {
  Object& dst = newObject(src.name_, parent, false);
  dst.tag_ = src.tag_;
  dst.children_.reserve(src.children_.size());
  if (!dst.template_) {
    // A template may have no lists noted yet. Noting them in the source spares later copies the
    // lookup; reindexName and reindexTag clear them when the name or tag changes.
    if (!src.nameList_) src.nameList_ = &names_.at(src.name_);
    if (!src.tagList_) src.tagList_ = &tags_.at(src.tag_);
    dst.nameList_ = src.nameList_;
    dst.tagList_ = src.tagList_;
    listAdd(*dst.nameList_, &dst);
    listAdd(*dst.tagList_, &dst);
  }
  dst.active_ = src.active_;
  // Fields are carried over one by one, so a new field of Object reaches copies only if it is
  // added here.
  dst.transform = src.transform;
  dst.size = src.size;
  dst.image = src.image;
  dst.text = src.text;
  dst.input = src.input;
  dst.toggle = src.toggle;
  dst.button = src.button;
  dst.animator = src.animator;
  dst.layout = src.layout;
  for (const auto& c : src.components_) {
    std::unique_ptr<Component> copy = c->clone();
    // The copy must get its own Start and must not pass for a scheduled component. Schedule
    // numbers begin at 1, so 0 matches none.
    copy->object_ = &dst;
    copy->started_ = false;
    copy->asleep_ = false;
    copy->scheduledIn_ = 0;
    added.push_back(copy.get());
    dst.components_.push_back(std::move(copy));
  }
  for (const Object* child : src.children_) copyTree(*child, &dst, added);
  return dst;
}

// The whole tree is copied and listed before the first Awake, so each Awake sees it complete.
// While a scene is being built, Awake is left to performLoad.
Object& World::instantiate(const Object& templ, Object* parent) {
  std::vector<Component*> added;
  Object& copy = copyTree(templ, parent, added);
  if (!added.empty()) ++counts_.schedule;
  for (Component* c : added) {
    c->index_ = components_.size();
    components_.push_back(c);
    if (building_) {
      loading_.push_back(c);
    } else {
      pendingStart_.push_back(c);
    }
  }
  if (!building_)
    for (Component* c : added) c->Awake();
  return copy;
}

void World::componentAdded(Component& c) {
  if (c.object().isTemplate()) return;
  c.index_ = components_.size();
  components_.push_back(&c);
  ++counts_.schedule;
  if (building_) {
    loading_.push_back(&c);
  } else {
    // Queued before Awake, so that components added by Awake get their Start after this one.
    pendingStart_.push_back(&c);
    c.Awake();
  }
}

void World::destroy(Object* obj) {
  if (!obj || obj->destroyRequested_) return;
  // Only objects that carry components matter to which components a frame updates.
  if (markDestroy(*obj)) ++counts_.schedule;
  // Kept as a handle because the object may go earlier, along with a parent destroyed first; the
  // handle then reads as null and is passed over.
  pendingDestroy_.push_back(ObjRef(obj));
}

// Marks the whole subtree at once, so that its components get no further Update even though the
// objects live until the end of the frame.
bool World::markDestroy(Object& obj) {
  obj.destroyRequested_ = true;
  bool carriesComponents = !obj.components_.empty();
  // The |= evaluates its right side each time, so children are still marked after a carrier of
  // components has been found.
  for (Object* c : obj.children_) carriesComponents |= markDestroy(*c);
  return carriesComponents;
}

void World::destroyNow(Object& obj) {
  // Each child leaves obj's children as it goes.
  while (!obj.children_.empty()) destroyNow(*obj.children_.front());
  for (auto& c : obj.components_) {
    // Done on both sides of OnDestroy: before it so that nothing is left waiting, after it because
    // OnDestroy may start routines or timers itself.
    routines_.stopAll(c.get());
    timers_.cancelAll(c.get());
    c->OnDestroy();
    routines_.stopAll(c.get());
    timers_.cancelAll(c.get());
    auto it = std::find(components_.begin(), components_.end(), c.get());
    if (it != components_.end()) {
      *it = nullptr;
      // The entry is set to null and not erased, so the places of the other components stay right
      // until finishFrame closes the gaps.
      componentsGone_ = true;
      ++counts_.schedule;
    }
    // A component can go before its Start, for instance when its object is made and destroyed in
    // the same Update. The loops over these lists skip nulls.
    std::replace(pendingStart_.begin(), pendingStart_.end(), c.get(), static_cast<Component*>(nullptr));
    std::replace(loading_.begin(), loading_.end(), c.get(), static_cast<Component*>(nullptr));
  }
  List& siblings = obj.parent_ ? obj.parent_->children_ : roots_;
  if (auto it = std::find(siblings.begin(), siblings.end(), &obj); it != siblings.end()) siblings.erase(it);
  if (!obj.template_) {
    // Must come before the destructor, because the search through a list reads the object's
    // serial.
    listRemove(*obj.nameList_, &obj);
    listRemove(*obj.tagList_, &obj);
  }
  // Copied out because obj no longer exists when the slot is handed back.
  uint32_t slot = obj.slot_;
  detail::SlotEntry& s = slots_.entries[slot];
  s.object = nullptr;
  ++s.generation;
  obj.~Object();
  if constexpr (kReuseObjectStorage)
    spareObjects_.push_back(&obj);
  else
    ::operator delete(&obj);
  freeSlots_.push_back(slot);
  --live_;
  ++destroyed_;
}

Object* World::find(const std::string& name) const {
  // The list of a name outlives its objects, so an empty list also means not found.
  const List* list = names_.find(name);
  return list && !list->empty() ? list->front() : nullptr;
}

Object* World::findWithTag(const std::string& tag) const {
  const auto& v = tagged(tag);
  return v.empty() ? nullptr : v.front();
}

std::vector<Object*> World::findAllWithTag(const std::string& tag) const {
  return tagged(tag);
}

const std::vector<Object*>& World::tagged(const std::string& tag) const {
  const List* list = tags_.find(tag);
  // For a tag without a list this is a shared empty one, which will not follow objects tagged
  // later.
  return list ? *list : kNoObjects;
}

std::vector<Object*> World::roots() const {
  return roots_;
}

// Climbs to the root, so keeping a child keeps its whole tree.
void World::keepAcrossLoads(Object& obj) {
  Object* root = &obj;
  while (root->parent_) root = root->parent_;
  kept_.push_back(ObjRef(root));
}

// An older object that was renamed or retagged goes back to its place by serial: 5 joins a list of
// 3 and 9 between them.
void World::listAdd(List& list, Object* obj) {
  // A new object comes last in creation order.
  if (list.empty() || list.back()->serial() < obj->serial())
    list.push_back(obj);
  else
    list.insert(std::upper_bound(list.begin(), list.end(), obj, bySerial), obj);
}

void World::listRemove(List& list, Object* obj) {
  // Most objects destroyed are recent ones, near the end of their list.
  size_t n = list.size();
  // Compares pointers over the last 16 entries; with 40 entries, places 39 down to 24. Beyond that
  // the binary search relies on the order by serial, and an object not in the list changes
  // nothing.
  for (size_t back = 1; back <= 16 && back <= n; ++back)
    if (list[n - back] == obj) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(n - back));
      return;
    }
  auto pos = std::lower_bound(list.begin(), list.end(), obj, bySerial);
  if (pos != list.end() && *pos == obj) list.erase(pos);
}

void World::reindexName(Object& obj, const std::string& newName) {
  ++renamed_;
  if (obj.template_) {
    // A template is in no list; this pointer only spares copyTree a lookup, and clearing it makes
    // the next copy look up the new name.
    obj.nameList_ = nullptr;
    return;
  }
  listRemove(*obj.nameList_, &obj);
  obj.nameList_ = &names_.at(newName);
  listAdd(*obj.nameList_, &obj);
}

void World::reindexTag(Object& obj, const std::string& newTag) {
  if (obj.template_) {
    obj.tagList_ = nullptr;
    return;
  }
  listRemove(*obj.tagList_, &obj);
  obj.tagList_ = &tags_.at(newTag);
  listAdd(*obj.tagList_, &obj);
}

ResolvedTag World::resolveTag(const std::string& tag) {
  // The list belongs to this world's index, hence the world's number beside it.
  return {tag, &tags_.at(tag), id_};
}

// Moves the object between lists without a lookup; its own tag text is not touched here.
void World::moveTag(Object& obj, NameIndex::List& list) {
  listRemove(*obj.tagList_, &obj);
  obj.tagList_ = &list;
  listAdd(list, &obj);
}

void World::reparent(Object& obj, Object* parent) {
  if (obj.holdsComponents()) ++counts_.schedule;
  ++counts_.shown;
  if (obj.parent_) {
    auto& sib = obj.parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &obj), sib.end());
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &obj), roots_.end());
  }
  obj.parent_ = parent;
  if (parent) {
    parent->children_.push_back(&obj);
  } else {
    // Roots are kept in creation order, whereas a new child goes last among its siblings.
    roots_.insert(std::upper_bound(roots_.begin(), roots_.end(), &obj, bySerial), &obj);
  }
}

size_t World::NextContextId() {
  static std::atomic<size_t> next{0};
  return next++;
}

void* World::addContext(size_t id, std::shared_ptr<void> value) {
  // Type numbers are shared by all worlds, so this one may not have used the lower ones. Number 3
  // as the first here makes four places, with 0 to 2 null.
  if (id >= contextAt_.size()) contextAt_.resize(id + 1, nullptr);
  contextAt_[id] = value.get();
  contexts_.push_back(std::move(value));
  return contextAt_[id];
}

void World::registerScene(const std::string& name, SceneBuilder builder) {
  scenes_[name] = std::move(builder);
}

void World::loadScene(const std::string& name) {
  // A later request in the same frame replaces an earlier one.
  requestedScene_ = name;
}

void World::loadSceneNow(const std::string& name) {
  makeCurrent();
  performLoad(name);
}

// An unknown name is logged and leaves the present scene as it is.
void World::performLoad(const std::string& name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    log_.write("No scene named " + name);
    return;
  }
  std::vector<Object*> keep;
  for (const ObjRef& r : kept_)
    if (Object* o = r.get()) keep.push_back(o);
  kept_.clear();
  for (Object* o : keep) kept_.push_back(ObjRef(o));
  // Goes through a copy, because destroyNow erases from roots_.
  for (Object* r : std::vector<Object*>(roots_))
    if (std::find(keep.begin(), keep.end(), r) == keep.end()) destroyNow(*r);
  for (size_t i = 0; i < slots_.entries.size(); ++i) {
    Object* o = slots_.entries[i].object;
    if (o && o->template_ && !o->parent_) destroyNow(*o);
  }
  input_.clearFocus();
  activeScene_ = name;
  // From here until the flag falls, new components gather in loading_ with neither Awake nor
  // Start.
  building_ = true;
  loading_.clear();
  // Copied so that the running builder stays whole even if it registers a scene under its own
  // name.
  SceneBuilder builder = it->second;
  builder(*this);
  building_ = false;
  std::vector<Component*> loaded;
  // Building is over, so components added by the Awake and Start calls below go to pendingStart_
  // and start in the next frame.
  loaded.swap(loading_);
  for (Component* c : loaded)
    if (c) c->Awake();
  for (Component* c : loaded)
    if (c && !c->started_) {
      c->started_ = true;
      ++counts_.schedule;
      c->Start();
    }
}

void World::step(double realDt, double wallDt) {
  frame(realDt, wallDt);
  // Reads hurry_ before each extra frame, so a frame can end the run. At 0.05 seconds each, one
  // step covers at most 20000 x 0.05 = 1000 game seconds before the time scale.
  for (int ahead = 0; hurry_ > 0 && ahead < kMostAheadFrames; ++ahead) frame(hurry_, 0);
}

void World::frame(double realDt, double wallDt) {
  makeCurrent();
  ++frame_;
  unscaledDeltaTime_ = static_cast<float>(realDt);
  deltaTime_ = static_cast<float>(realDt * timeScale_);
  time_ += realDt * timeScale_;

  if (services_) services_->pump(wallDt);
  std::vector<std::function<void()>> events;
  if (eventsPosted_.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    // The events are taken out and run without the lock, so an event may itself call post; what it
    // posts waits for the next frame.
    events.swap(events_);
    // Cleared under the lock that post holds while setting it, so no post falls unnoticed between
    // the swap and the clearing.
    eventsPosted_.store(false, std::memory_order_relaxed);
  }
  for (auto& e : events) e();

  std::vector<Component*> starting;
  // Taken out first, so components added by a Start get their own in the next frame, and no Update
  // before it.
  starting.swap(pendingStart_);
  for (Component*& c : starting)
    if (c && !c->started_) {
      c->started_ = true;
      ++counts_.schedule;
      c->Start();
    }

  updateComponents();

  routines_.resumeDue(time_ + kTimeEpsilon, frame_);
  timers_.fireDue(time_ + kTimeEpsilon, frame_);
  transition_.advance(deltaTime_);
  finishFrame();
}

bool World::scheduleFits(size_t count) const {
  return scheduleValid_ && scheduledChanges_ == counts_.schedule && scheduledCount_ == count;
}

// Refuses during updates, because inserting would shift the entries being run through. The caller
// must know that c is not listed yet: a second entry is not looked for and would be updated twice.
bool World::reschedule(Component& c) {
  if (updating_ || !scheduleFits(components_.size()) || !c.started_ || c.asleep_) return false;
  const Object& o = *c.object_;
  // A component the frame loop would not update anyway needs no look again.
  if (o.destroyRequested_ || !o.activeAt(counts_.shown)) return true;
  size_t at = static_cast<size_t>(std::lower_bound(scheduledIndex_.begin(), scheduledIndex_.end(), c.index_) -
                                  scheduledIndex_.begin());
  scheduled_.insert(scheduled_.begin() + static_cast<std::ptrdiff_t>(at), &c);
  scheduledIndex_.insert(scheduledIndex_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint32_t>(c.index_));
  c.scheduledIn_ = scheduleNumber_;
  // The insertion shifts later entries and may split a run. With classes A A B, a B placed between
  // the two As turns two runs into four: A, B, A, B.
  runs_.clear();
  for (size_t i = 0; i < scheduled_.size(); ++i) {
    Component::RunUpdate update = scheduled_[i]->runUpdate();
    if (runs_.empty() || runs_.back().update != update)
      runs_.push_back({update, static_cast<uint32_t>(i), 0});
    ++runs_.back().count;
  }
  return true;
}

void World::updateComponents() {
  size_t n = components_.size();
  // Sleeping components stay listed until the schedule is made again: once enough have gone to
  // sleep, making it again costs less than passing over them frame after frame.
  if (!scheduleFits(n) || counts_.slept - sleptAtSchedule_ > kSleepersKept) {
    updateChecked(0, n, true);
    return;
  }
  updating_ = true;
  for (const Run& run : runs_) {
    size_t done = run.update(&scheduled_[run.first], run.count, counts_.schedule, scheduledChanges_);
    if (scheduledChanges_ != counts_.schedule) {
      // done counts the entries dealt with, the one that made the change included. With first 4
      // and done 3 the last was scheduled_[6]; if that stands at place 10 in components_, checking
      // goes on from 11.
      updating_ = false;
      // The update changed what decides who is updated: check the rest one by one.
      updateChecked(scheduledIndex_[run.first + done - 1] + 1, n, false);
      return;
    }
  }
  updating_ = false;
}

void World::schedule(Component& c, size_t index) {
  Component::RunUpdate update = c.runUpdate();
  // Joins only neighbours: A A B A makes three runs, since moving the last A forward would break
  // creation order.
  if (runs_.empty() || runs_.back().update != update)
    runs_.push_back({update, static_cast<uint32_t>(scheduled_.size()), 0});
  ++runs_.back().count;
  scheduled_.push_back(&c);
  scheduledIndex_.push_back(static_cast<uint32_t>(index));
  c.scheduledIn_ = scheduleNumber_;
}

void World::updateChecked(size_t from, size_t to, bool record) {
  uint64_t changes = counts_.schedule;
  if (record) {
    ++scheduleNumber_;
    sleptAtSchedule_ = counts_.slept;
    scheduled_.clear();
    scheduledIndex_.clear();
    runs_.clear();
  }
  // Works by index up to a fixed end: an Update may add components and so move the vector's
  // storage, and those added wait for a later frame.
  for (size_t i = from; i < to; ++i) {
    Component* c = components_[i];
    if (!c || !c->started_ || c->asleep_) continue;
    const Object& o = *c->object_;
    if (o.destroyRequested_ || !o.activeAt(counts_.shown)) continue;
    // Noted even when disabled, because enabled is looked at anew in each frame and changing it
    // need not remake the schedule.
    if (record) schedule(*c, i);
    if (c->enabled) c->Update();
  }
  // A change during the pass may concern components already passed, so such a record is not relied
  // on and the next frame checks again.
  scheduleValid_ = record && changes == counts_.schedule;
  scheduledChanges_ = changes;
  scheduledCount_ = to;
}

void World::finishFrame() {
  // Repeats because an OnDestroy may request more destroys, which then happen in this same frame.
  while (!pendingDestroy_.empty()) {
    std::vector<ObjRef> doomed;
    doomed.swap(pendingDestroy_);
    for (const ObjRef& r : doomed)
      if (Object* o = r.get()) destroyNow(*o);
  }
  if (componentsGone_) {
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    // Closing the gaps keeps the order but moves places. The old schedule's places no longer
    // count, since each removal raised counts_.schedule.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->index_ = i;
    componentsGone_ = false;
  }
  if (!requestedScene_.empty()) {
    std::string name;
    // Emptied before loading, so a scene requested during the load is kept for the end of the next
    // frame.
    name.swap(requestedScene_);
    performLoad(name);
  }
}

bool World::busy() const {
  return routines_.count() > 0 || timers_.pending() || transition_.busy();
}

const std::string& World::deviceId() {
  // Loaded on first use and then remembered; as long as the result is empty, each call loads
  // again.
  if (deviceId_.empty()) deviceId_ = DeviceIdentity::load(data_.path(), *random_);
  return deviceId_;
}

void World::setSoundSink(SoundSink* sink) {
  music_.setSink(sink);
  effects_.setSink(sink);
}

void World::setServices(std::unique_ptr<OnlineServices> services) {
  services_ = std::move(services);
}

void World::post(std::function<void()> event) {
  std::lock_guard<std::mutex> lock(eventsMutex_);
  events_.push_back(std::move(event));
  // Set after the event is in the queue and before the lock is released, so a frame that sees the
  // flag finds the event.
  eventsPosted_.store(true, std::memory_order_release);
}

}  // namespace eng
