#pragma once
// CallGate: the door between the threads that run a registered handler and the one that removes it.
//
// A handler list run from several threads is read as a snapshot, so a thread may still hold (and be
// about to call) a handler that was just removed. Each call enters the handler's gate first and leaves
// it after; Close shuts the gate and returns only once every call running on another thread has left.
// After Close no call runs and none will start, so whatever the handler reaches may be destroyed.
//
// A handler that removes itself while it runs is not waited for (it would wait for itself): that one
// call ends after Close returns, on the closing thread, which is the caller's own business.

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace engine {

class CallGate {
 public:
  // False once closed: the caller skips the handler.
  bool Enter() {
    std::lock_guard lock(lock_);
    if (closed_) return false;
    ++running_;
    Entered().push_back(this);
    return true;
  }

  void Leave() {
    auto& entered = Entered();
    if (auto it = std::find(entered.rbegin(), entered.rend(), this); it != entered.rend()) {
      entered.erase(std::next(it).base());
    }
    std::lock_guard lock(lock_);
    --running_;
    if (closed_) left_.notify_all();  // a Close may be waiting for this call
  }

  // Shuts the gate and waits for the calls on other threads. Safe to call more than once.
  void Close() {
    const auto& entered = Entered();
    const auto own = static_cast<int>(std::count(entered.begin(), entered.end(), this));
    std::unique_lock lock(lock_);
    closed_ = true;
    left_.wait(lock, [&] { return running_ <= own; });
  }

 private:
  // The gates the calling thread is inside of, innermost last.
  static std::vector<const CallGate*>& Entered() {
    thread_local std::vector<const CallGate*> entered;
    return entered;
  }

  std::mutex lock_;  // guards running_ and closed_
  std::condition_variable left_;
  int running_ = 0;
  bool closed_ = false;
};

// Enters a gate for one scope; Entered says whether the call may go ahead.
class CallGateScope {
 public:
  explicit CallGateScope(CallGate& gate) : gate_(gate), entered_(gate.Enter()) {}
  ~CallGateScope() {
    if (entered_) gate_.Leave();
  }
  CallGateScope(const CallGateScope&) = delete;
  CallGateScope& operator=(const CallGateScope&) = delete;
  bool Entered() const { return entered_; }

 private:
  CallGate& gate_;
  const bool entered_;
};

}  // namespace engine
