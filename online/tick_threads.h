#pragma once
// TickThreads: the heartbeat's pair of threads, one receiving and one sending, each running its tick and
// then waiting a tick's time. A failing tick is logged and the thread goes on. Stop wakes both waits and
// joins the threads, so it returns within one tick of work; it is safe to call when nothing runs.
//
// Declare it after everything its ticks read: members are destroyed in reverse order, so the threads are
// joined before those members go.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace online {

class TickThreads {
 public:
  TickThreads() = default;
  TickThreads(const TickThreads&) = delete;
  TickThreads& operator=(const TickThreads&) = delete;
  ~TickThreads() { Stop(); }

  // Stops what runs, then starts both threads.
  void Start(std::chrono::milliseconds receiveTick, std::function<void()> receive, std::chrono::milliseconds sendTick,
             std::function<void()> send);
  void Stop();
  bool Running() const { return send_.joinable(); }

 private:
  void Run(std::stop_token stop, std::chrono::milliseconds tick, const std::function<void()>& body);

  std::mutex lock_;  // for the waits
  std::condition_variable_any wake_;
  std::function<void()> receive_body_, send_body_;
  std::jthread receive_, send_;
};

}  // namespace online
