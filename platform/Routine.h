#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "platform/Coroutine.h"

namespace eng {

// A resumable sequence written as a C++20 coroutine. It waits with `co_await WaitSeconds{s}` (game
// time) or `co_await NextFrame{}` (exactly one frame) and is driven by the world's routine queue.
class Routine {
 public:
  // What a suspended routine waits for.
  enum class Wait { None, Frame, Seconds };

  struct promise_type {
    Wait wait = Wait::None;
    double until = 0;             // game time at which a Seconds wait is over
    uint64_t suspendedFrame = 0;  // the frame in which the routine last suspended

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Hands the coroutine over to the routine queue.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// Waits the given number of seconds of game time (frozen while the time scale is 0).
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits exactly one frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Names a started routine so that it can be stopped; reads as not running once it has ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(uint64_t id) : id_(id) {}
  // True while the routine exists and has not ended.
  bool running() const;
  // True when the handle names no routine ("none").
  bool none() const { return id_ == 0; }
  // The routine's identity in its world's queue.
  uint64_t id() const { return id_; }
  // Forgets the routine without stopping it.
  void reset() { id_ = 0; }

 private:
  uint64_t id_ = 0;
};

}  // namespace eng
