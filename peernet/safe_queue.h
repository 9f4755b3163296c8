#pragma once
// SafeQueue: a lock-protected first-in first-out queue that hands data between the stack's threads
// (received packets to the main thread, outgoing messages to the send thread).
//
// One mutex per queue, held for the whole of each operation and released on every path, exceptions
// included. Nothing blocks waiting for an element: an empty queue makes the TryDequeue… forms return
// false. Each operation is atomic with respect to every other on the same queue, so a consumer's
// TryDequeue is the truth even when it read Count a moment before.

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace peernet {

template <class T>
class SafeQueue {
 public:
  SafeQueue() = default;
  SafeQueue(const SafeQueue&) = delete;
  SafeQueue& operator=(const SafeQueue&) = delete;

  int Count() const {
    std::lock_guard lock(queue_lock_);
    return static_cast<int>(queue_.size());
  }

  void Enqueue(T item) {
    std::lock_guard lock(queue_lock_);
    queue_.push_back(std::move(item));
  }

  // `result` is reset to T{} first and keeps that value when the queue is empty.
  bool TryDequeue(T& result) {
    std::lock_guard lock(queue_lock_);
    result = T{};
    if (queue_.empty()) return false;
    result = std::move(queue_.front());
    queue_.pop_front();
    return true;
  }

  // Every element in queue order; the queue is left empty. An empty queue gives an empty list and false.
  bool TryDequeueAll(std::vector<T>& result) {
    std::lock_guard lock(queue_lock_);
    result.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    return !result.empty();
  }

  void Clear() {
    std::lock_guard lock(queue_lock_);
    queue_.clear();
  }

 protected:
  mutable std::mutex queue_lock_;  // guards queue_
  std::deque<T> queue_;
};

namespace tcp {

// The framed TCP library's queue: the core queue plus a bounded batch take for its send loop.
template <class T>
class SafeQueue : public peernet::SafeQueue<T> {
 public:
  // More than `maxGetNum` queued: exactly `maxGetNum` from the head (none when it is below 1);
  // otherwise all of them. True when at least one element was taken.
  bool TryDequeueNum(std::vector<T>& result, int maxGetNum) {
    std::lock_guard lock(this->queue_lock_);
    result.clear();
    auto& q = this->queue_;
    std::size_t take = q.size();
    if (maxGetNum < 1) take = 0;
    else if (q.size() > static_cast<std::size_t>(maxGetNum)) take = static_cast<std::size_t>(maxGetNum);
    result.reserve(take);
    for (std::size_t i = 0; i < take; ++i) {
      result.push_back(std::move(q.front()));
      q.pop_front();
    }
    return !result.empty();
  }
};

}  // namespace tcp

}  // namespace peernet
