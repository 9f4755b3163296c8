#pragma once
// CallGate: the door between the threads that run a registered handler and the one that removes it.
//
// A handler list run from several threads is read as a snapshot, so a thread may still hold (and be
// about to call) a handler that was just removed. Each call enters the handler's gate first and leaves
// it after (CallGateScope); Close shuts the gate and returns only once every call running on another
// thread has left. After Close no call runs and none will start, so whatever the handler reaches may be
// destroyed.
//
// A handler that removes itself while it runs is not waited for (it would wait for itself): that one
// call ends after Close returns, on the closing thread, which is the caller's own business.

#include <condition_variable>
#include <mutex>

namespace engine {

class CallGate {
 public:
  // Shuts the gate and waits for the calls on other threads. Safe to call more than once.
  void Close() {
    int own = 0;
    for (const Entry* e = Top(); e != nullptr; e = e->next) own += e->gate == this ? 1 : 0;
    std::unique_lock lock(lock_);
    closed_ = true;
    left_.wait(lock, [&] { return running_ <= own; });
  }

 private:
  friend class CallGateScope;

  // One call inside a gate, kept on the calling thread's stack; a thread's calls form a list, innermost
  // first.
  struct Entry {
    const CallGate* gate = nullptr;
    Entry* next = nullptr;
  };
  // A plain pointer, which needs no destruction: a line logged while the thread's other thread-local
  // objects are being destroyed (at exit, say) still finds it sound.
  static Entry*& Top() {
    thread_local Entry* top = nullptr;
    return top;
  }

  // False once closed: the caller skips the handler.
  bool Enter(Entry& entry) {
    std::lock_guard lock(lock_);
    if (closed_) return false;
    ++running_;
    entry = {this, Top()};
    Top() = &entry;
    return true;
  }

  void Leave(Entry& entry) {
    Top() = entry.next;
    std::lock_guard lock(lock_);
    --running_;
    if (closed_) left_.notify_all();  // a Close may be waiting for this call
  }

  std::mutex lock_;  // guards running_ and closed_
  std::condition_variable left_;
  int running_ = 0;
  bool closed_ = false;
};

// Enters a gate for one scope; Entered says whether the call may go ahead.
class CallGateScope {
 public:
  explicit CallGateScope(CallGate& gate) : gate_(gate), entered_(gate.Enter(entry_)) {}
  ~CallGateScope() {
    if (entered_) gate_.Leave(entry_);
  }
  CallGateScope(const CallGateScope&) = delete;
  CallGateScope& operator=(const CallGateScope&) = delete;
  bool Entered() const { return entered_; }

 private:
  CallGate& gate_;
  CallGate::Entry entry_;
  const bool entered_;
};

}  // namespace engine
