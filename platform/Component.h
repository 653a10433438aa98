#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "platform/ObjRef.h"
#include "platform/Routine.h"
#include "platform/TimerQueue.h"

namespace eng {

class Object;
class World;

// One address per component class, naming the class without run-time type lookups.
template <class T>
struct ComponentKey {
  static constexpr char key = 0;
};

// The base of every game component: attached to one object, called by the engine in four phases
// (Awake as the scene's objects are created, Start after every object exists, Update once per frame
// while the object is visible, OnDestroy when the object goes), and able to run routines and timers
// that end with it.
class Component {
 public:
  // Updates the enabled components of a run in order, stopping after an update that moves changes
  // away from expected; returns how many of the run it went through.
  using RunUpdate = size_t (*)(Component* const* run, size_t count, const uint64_t& changes,
                               uint64_t expected);
  // What the engine knows of a component class: how to update a run of its components without a
  // virtual call each, and the class itself, to tell its components from those of a subclass.
  struct Class {
    RunUpdate updateRun;
    const std::type_info& type;
  };

  virtual ~Component() = default;

  // First load phase.
  virtual void Awake() {}
  // Second load phase, before the component's first Update.
  virtual void Start() {}
  // Once per frame while the object is visible and the component enabled.
  virtual void Update() {}
  // When the object is destroyed.
  virtual void OnDestroy() {}
  // A deep copy of this component, for template instantiation.
  virtual std::unique_ptr<Component> clone() const = 0;

  // The object carrying this component.
  Object& object() const { return *object_; }
  // True once the component is attached to an object.
  bool attached() const { return object_ != nullptr; }
  // The world the object lives in.
  World& world() const;
  // A weak handle to the object carrying this component.
  ObjRef objectRef() const;

  // Starts a routine owned by this component; it runs at once up to its first wait.
  RoutineHandle startRoutine(Routine routine);
  // Stops a routine at its current wait (nothing if it has ended); the handle becomes none.
  void stopRoutine(RoutineHandle& handle);
  // Calls fn once after seconds of game time (a later frame even for 0).
  TimerHandle invoke(double seconds, std::function<void()> fn);
  // Calls fn after first seconds, then every interval seconds of game time.
  TimerHandle invokeRepeating(double first, double interval, std::function<void()> fn);
  // Cancels a timer of this component.
  void cancelInvoke(TimerHandle& handle);

  // Leaves the frame loop's updates until woken, for a component whose Update has nothing to do
  // until something it keeps an eye on changes. A change of its object's tag wakes it too.
  void sleep();
  // Takes part in the updates again; this very frame when its turn in the frame has not yet come.
  void wake();
  // True while asleep.
  bool asleep() const { return asleep_; }

  bool enabled = true;

  // The key of the component's class (null for a class not made through ComponentOf).
  const void* typeKey() const { return typeKey_; }

 protected:
  Component() = default;
  Component(const void* typeKey, const Class* cls) : typeKey_(typeKey), class_(cls) {}

 private:
  friend class Object;
  friend class World;
  // Updates a run of components of any classes, each through its virtual Update.
  static size_t UpdateEach(Component* const* run, size_t count, const uint64_t& changes, uint64_t expected);
  // How a run of components like this one is updated.
  RunUpdate runUpdate() const {
    return class_ && typeid(*this) == class_->type ? class_->updateRun : &UpdateEach;
  }

  bool started_ = false;  // next to enabled: the frame loop reads these three
  bool asleep_ = false;
  Object* object_ = nullptr;
  uint64_t scheduledIn_ = 0;  // the world's schedule that last listed the component
  size_t index_ = 0;          // the component's place in its world's update order
  const void* typeKey_ = nullptr;
  const Class* class_ = nullptr;  // the class that made the component through ComponentOf
};

// Gives a component class its clone by copy construction. Base is Component, or a class of
// components that several component classes share (it passes its constructor's two arguments on
// to Component's).
template <class T, class Base = Component>
class ComponentOf : public Base {
 public:
  // The class that was made through ComponentOf (T itself, not a subclass of it).
  using MadeAs = T;

  ComponentOf() : Base(&ComponentKey<T>::key, &kClass) {}
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }

 private:
  using Class = Component::Class;
  // Updates a run of components whose class is exactly T, calling T's Update directly.
  static size_t UpdateRun(Component* const* run, size_t count, const uint64_t& changes, uint64_t expected) {
    for (size_t i = 0; i < count; ++i) {
      T* c = static_cast<T*>(run[i]);
      if (c->enabled && !c->asleep()) c->T::Update();
      if (changes != expected) return i + 1;
    }
    return count;
  }

  static inline const Class kClass{&UpdateRun, typeid(T)};
};

// True when T is a component class made through ComponentOf, so that its components carry its key.
template <class T, class = void>
struct MadeThroughComponentOf : std::false_type {};
template <class T>
struct MadeThroughComponentOf<T, std::void_t<typename T::MadeAs>> : std::is_same<typename T::MadeAs, T> {};

template <class T>
CompRef<T>::CompRef(T* c) : object_(c ? &c->object() : nullptr), component_(c) {}

}  // namespace eng
