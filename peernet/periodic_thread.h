#pragma once
// PeriodicThread: runs one step, then pauses, until asked to stop. The stack's background loops
// (receive, send, heartbeat, ping, reconnect) are all of this shape.
//
// Stop wakes the pause at once and joins, so a loop never outlives its owner and a stop never waits out
// a whole pause; a step in progress always finishes. Stop called from the loop's own step only asks
// the loop to end; the thread is joined by the next Start, Stop or the destructor.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace peernet {

class PeriodicThread {
 public:
  PeriodicThread() = default;
  ~PeriodicThread() { Stop(); }
  PeriodicThread(const PeriodicThread&) = delete;
  PeriodicThread& operator=(const PeriodicThread&) = delete;

  // Starts the loop unless it runs. With `stepFirst` false the loop pauses before its first step.
  // A loop that was asked to stop from its own step cannot restart itself: Start from that step is
  // refused (false).
  bool Start(std::chrono::milliseconds pause, std::function<void()> step, bool stepFirst = true) {
    std::jthread old;
    {
      std::lock_guard lock(thread_lock_);
      if (thread_.joinable()) {
        if (!thread_.get_stop_token().stop_requested()) return true;
        if (thread_.get_id() == std::this_thread::get_id()) return false;
        old = std::move(thread_);
      }
    }
    old = {};  // joins the finished loop outside the lock
    std::lock_guard lock(thread_lock_);
    if (thread_.joinable()) return true;  // another caller started it meanwhile
    thread_ = std::jthread([this, pause, step = std::move(step), stepFirst](std::stop_token stop) {
      bool first = true;
      while (!stop.stop_requested()) {
        if (!first || stepFirst) step();
        first = false;
        std::unique_lock wait_lock(wake_lock_);
        wake_.wait_for(wait_lock, stop, pause, [] { return false; });
      }
    });
    return true;
  }

  void Stop() {
    std::jthread old;
    {
      std::lock_guard lock(thread_lock_);
      if (!thread_.joinable()) return;
      thread_.request_stop();
      if (thread_.get_id() == std::this_thread::get_id()) return;  // joined later, by its owner
      old = std::move(thread_);
    }
  }  // `old` joins here, outside the lock, so a step may call Running or Stop meanwhile

  bool Running() const {
    std::lock_guard lock(thread_lock_);
    return thread_.joinable() && !thread_.get_stop_token().stop_requested();
  }

 private:
  mutable std::mutex thread_lock_;  // guards thread_
  std::mutex wake_lock_;            // pairs with wake_
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace peernet
