// Timed sequences as C++20 coroutines. A component starts one with
// startCoroutine(); inside, `co_await waitSeconds(s)` waits s seconds of game
// time and `co_await nextFrame()` waits for the next frame. A sequence ends
// with its object (destroyed or deactivated) and stands still while the time
// scale is 0.
//
//   zv::Task Door::open() {
//     co_await zv::waitSeconds(2.0f);
//     ...
//   }
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace zv {

struct TaskPromise;

struct Task {
  using promise_type = TaskPromise;
  using Handle = std::coroutine_handle<TaskPromise>;

  Task() = default;
  explicit Task(Handle h) : handle(h) {}
  Task(Task&& o) noexcept : handle(std::exchange(o.handle, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) { reset(); handle = std::exchange(o.handle, {}); }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }
  void reset() { if (handle) handle.destroy(); handle = {}; }
  Handle release() { return std::exchange(handle, {}); }

  Handle handle{};
};

enum class WaitKind { NextFrame, GameSeconds, RealSeconds };

struct TaskPromise {
  WaitKind waitKind = WaitKind::NextFrame;
  float waitSeconds = 0.0f;

  Task get_return_object() { return Task(Task::Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { std::terminate(); }
};

struct Wait {
  WaitKind kind;
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<TaskPromise> h) const noexcept {
    h.promise().waitKind = kind;
    h.promise().waitSeconds = seconds;
  }
  void await_resume() const noexcept {}
};

inline Wait waitSeconds(float s) { return {WaitKind::GameSeconds, s}; }
inline Wait waitRealSeconds(float s) { return {WaitKind::RealSeconds, s}; }
inline Wait nextFrame() { return {WaitKind::NextFrame, 0.0f}; }

}  // namespace zv
