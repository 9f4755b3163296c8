/*
 * Runs two callbacks on their own threads, each alternating work with an interruptible wait; the
 * mutex and condition variable they share serve the waits only, so both bodies can run at once.
 */
#include "online/tick_threads.h"

#include "engine/base/log.h"

namespace online {

void TickThreads::Start(std::chrono::milliseconds receiveTick, std::function<void()> receive,
                        std::chrono::milliseconds sendTick, std::function<void()> send) {
  // The threads read the stored bodies by reference, so both must be joined before the bodies are
  // replaced.
  Stop();
  receive_body_ = std::move(receive);
  send_body_ = std::move(send);
  receive_ = std::jthread([this, receiveTick](std::stop_token stop) { Run(stop, receiveTick, receive_body_); });
  send_ = std::jthread([this, sendTick](std::stop_token stop) { Run(stop, sendTick, send_body_); });
}

void TickThreads::Stop() {
  for (std::jthread* t : {&receive_, &send_}) {
    if (!t->joinable()) continue;
    t->request_stop();
    {
      std::lock_guard guard(lock_);  // a thread between its stop check and its wait sees the request
    }
    wake_.notify_all();
    t->join();
    *t = std::jthread();
  }
}

void TickThreads::Run(std::stop_token stop, std::chrono::milliseconds tick, const std::function<void()>& body) {
  while (!stop.stop_requested()) {
    try {
      body();
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
    }
    std::unique_lock lock(lock_);
    // The predicate is constantly false, so a notification alone does not end the wait; a stop
    // request or the end of the tick does.
    wake_.wait_for(lock, stop, tick, [] { return false; });
  }
}

}  // namespace online
