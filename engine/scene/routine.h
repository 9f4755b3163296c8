#pragma once
// Routines: frame-stepped work written as C++20 coroutines and started on a component.
//
//   engine::Routine FadeOut(Image& img) {
//     for (float t = 0; t < 1; t += engine::Time::DeltaTime()) { ...; co_await engine::NextFrame{}; }
//     co_await engine::WaitSeconds{0.5f};
//     co_await SomeOtherRoutine();          // runs the nested routine to its end first
//   }
//   component.StartRoutine(FadeOut(img));
//
// A routine runs at once up to its first wait. Waits on frames and seconds resume after the per-frame
// callbacks of the frame they become due in; EndOfFrame resumes at the end of the frame. A routine stops
// with its component (destruction or deactivation of its object). An exception ends the routine and is
// logged.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
  float seconds = 0;
};
struct WaitRealSeconds {
  float seconds = 0;
};
struct WaitUntil {
  std::function<bool()> ready;
};

// Something that finishes later (a download, an asset load); a routine can wait for it.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool IsDone() const = 0;
  virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
};

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { None, NextFrame, EndOfFrame, ScaledUntil, RealUntil, Until } kind = Kind::None;
  double until = 0;
  std::int64_t frame = 0;
  std::function<bool()> ready;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::coroutine_handle<promise_type> child;  // a nested routine being awaited (owned)
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(EndOfFrame);
    std::suspend_always await_transform(WaitSeconds w);
    std::suspend_always await_transform(WaitRealSeconds w);
    std::suspend_always await_transform(WaitUntil w);
    std::suspend_always await_transform(const AsyncOperation& op);
    std::suspend_always await_transform(Routine&& nested);
    ~promise_type();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// The id of a started routine, for StopRoutine; 0 is none.
using RoutineId = std::int64_t;

}  // namespace engine
