/*
 * Exercises two queue templates, peernet::SafeQueue with single and complete takes and
 * peernet::tcp::SafeQueue with limited batches. Both are expected to keep insertion order and to
 * reset the caller's output when nothing is taken. The last two tests cover several producer
 * threads with one consumer, and an element that throws while it is being stored.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "peernet/safe_queue.h"

namespace {

// The shared pointer shows two things a number can't: that a failed take releases the old
// reference, and that a successful one hands back the same object.
struct Record {
  int id = 0;
  std::shared_ptr<std::string> ref;
};

TEST(SafeQueueTest, EmptyQueueGivesDefaultsAndFalse) {
  peernet::SafeQueue<Record> q;
  Record r{5, std::make_shared<std::string>("x")};
  EXPECT_FALSE(q.TryDequeue(r));
  EXPECT_EQ(r.id, 0);
  EXPECT_EQ(r.ref, nullptr);
  // The vector starts with an element so that clearing it can be seen.
  std::vector<Record> all{Record{}};
  EXPECT_FALSE(q.TryDequeueAll(all));
  EXPECT_TRUE(all.empty());
  EXPECT_EQ(q.Count(), 0);
}

TEST(SafeQueueTest, KeepsOrderAndSharesReferences) {
  peernet::SafeQueue<Record> q;
  auto shared = std::make_shared<std::string>("payload");
  for (int i = 1; i <= 3; ++i) q.Enqueue({i, shared});
  EXPECT_EQ(q.Count(), 3);
  Record first;
  ASSERT_TRUE(q.TryDequeue(first));
  EXPECT_EQ(first.id, 1);
  EXPECT_EQ(first.ref, shared);  // the same object, not a copy
  std::vector<Record> rest;
  ASSERT_TRUE(q.TryDequeueAll(rest));
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].id, 2);
  EXPECT_EQ(rest[1].id, 3);
  EXPECT_EQ(q.Count(), 0);
  q.Enqueue({9, nullptr});
  q.Clear();
  EXPECT_EQ(q.Count(), 0);
}

// Each case starts with 1 to 5 in the queue. A limit of 2 takes 1 and 2 and leaves three, a limit
// of 9 takes what there is, and 0 or -1 takes nothing and returns false.
TEST(SafeQueueTest, BatchTakeOfTheFramedLibrary) {
  struct Case {
    int maxGetNum;
    bool result;
    std::vector<int> taken;
    int left;
  };
  const std::vector<Case> cases = {
      {2, true, {1, 2}, 3},
      {5, true, {1, 2, 3, 4, 5}, 0},
      {9, true, {1, 2, 3, 4, 5}, 0},
      {0, false, {}, 5},
      {-1, false, {}, 5},
  };
  for (const auto& c : cases) {
    peernet::tcp::SafeQueue<int> q;
    for (int i = 1; i <= 5; ++i) q.Enqueue(i);
    // The 42 must disappear in every case, even when the call returns false.
    std::vector<int> got{42};
    EXPECT_EQ(q.TryDequeueNum(got, c.maxGetNum), c.result) << c.maxGetNum;
    EXPECT_EQ(got, c.taken) << c.maxGetNum;
    EXPECT_EQ(q.Count(), c.left) << c.maxGetNum;
    int next = 0;
    if (c.left > 0 && q.TryDequeue(next)) {
      // The front element follows from what is left: with 3 left it is 3, with 5 left it is 1.
      EXPECT_EQ(next, 6 - c.left);
    }
  }
  peernet::tcp::SafeQueue<int> empty;
  std::vector<int> got;
  EXPECT_FALSE(empty.TryDequeueNum(got, 3));
}

TEST(SafeQueueTest, ManyProducersEachElementOnceInProducerOrder) {
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 5000;
  peernet::SafeQueue<std::pair<int, int>> q;
  std::atomic<bool> done{false};
  std::vector<std::vector<int>> seen(kProducers);
  std::jthread consumer([&] {
    std::pair<int, int> item;
    for (;;) {
      if (q.TryDequeue(item)) {
        seen[static_cast<std::size_t>(item.first)].push_back(item.second);
      } else if (done.load()) {
        // Once done is set no more elements are added, but one may have arrived after the failed
        // take. The count is therefore checked again before leaving, and a remaining element sends
        // the loop round once more.
        if (q.Count() == 0) break;
      } else {
        std::this_thread::yield();
      }
    }
  });
  {
    // Leaving this block joins all producers, so done is set only after their last Enqueue.
    std::vector<std::jthread> producers;
    for (int p = 0; p < kProducers; ++p)
      producers.emplace_back([&q, p] {
        for (int i = 0; i < kPerProducer; ++i) q.Enqueue({p, i});
      });
  }
  done = true;
  // After the join the consumer no longer writes to `seen`, so it can be read without a lock.
  consumer.join();
  for (int p = 0; p < kProducers; ++p) {
    const auto& s = seen[static_cast<std::size_t>(p)];
    ASSERT_EQ(s.size(), static_cast<std::size_t>(kPerProducer));
    // Exact size and matching values rule out losses and duplicates for each producer; the order
    // between producers is left open.
    for (int i = 0; i < kPerProducer; ++i) ASSERT_EQ(s[static_cast<std::size_t>(i)], i);
  }
}

// An element whose move throws: the queue's own push fails inside the lock, which must come free.
struct Explosive {
  bool boom = false;
  Explosive() = default;
  explicit Explosive(bool b) : boom(b) {}
  Explosive(Explosive&& o) : boom(o.boom) {
    // Only move construction throws; move assignment never does.
    if (boom) throw std::runtime_error("move");
  }
  Explosive& operator=(Explosive&& o) {
    boom = o.boom;
    return *this;
  }
};

TEST(SafeQueueTest, AnExceptionLeavesTheLockFree) {
  peernet::SafeQueue<Explosive> q;
  EXPECT_THROW(q.Enqueue(Explosive(true)), std::runtime_error);  // thrown by the push, under the lock
  // This call would block if the failed push had kept the lock. The final count of 1 also shows
  // that the failed element was not added.
  q.Enqueue(Explosive(false));
  EXPECT_EQ(q.Count(), 1);
}

}  // namespace
