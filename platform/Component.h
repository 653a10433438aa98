#pragma once

#include <functional>
#include <memory>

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

  bool enabled = true;

  // The key of the component's class (null for a class not made through ComponentOf).
  const void* typeKey() const { return typeKey_; }

 protected:
  Component() = default;
  explicit Component(const void* typeKey) : typeKey_(typeKey) {}

 private:
  friend class Object;
  friend class World;
  bool started_ = false;  // next to enabled: the frame loop reads both
  Object* object_ = nullptr;
  const void* typeKey_ = nullptr;
};

// Gives a component class its clone by copy construction.
template <class T>
class ComponentOf : public Component {
 public:
  ComponentOf() : Component(&ComponentKey<T>::key) {}
  std::unique_ptr<Component> clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

template <class T>
CompRef<T>::CompRef(T* c) : object_(c ? &c->object() : nullptr), component_(c) {}

}  // namespace eng
