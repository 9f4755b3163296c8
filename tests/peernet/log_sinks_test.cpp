// The stack's replaceable log sinks, called from many threads while they are replaced.

#include "peernet/log_sinks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A thread logging reads the sink and then runs it, so it may be inside the old sink just as another
// thread replaces it: the replacement waits for that call, since whatever the old sink captured may
// be destroyed as soon as the replacement returns.
TEST(LogSinks, ReplacingASinkWaitsForItsCallOnAnotherThread) {
  peernet::LogSinks sinks;
  std::atomic<bool> inside{false}, release{false}, replaced{false}, sawReplaced{false};
  sinks.SetLog([&](std::string_view text) {
    if (text != "slow line") return;
    inside = true;
    while (!release) std::this_thread::yield();
    sawReplaced = replaced.load();
  });
  std::thread worker([&] { sinks.Log("slow line"); });
  while (!inside) std::this_thread::yield();
  // The call is held a while, so a replacement that does not wait has long returned when it ends.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
  });
  sinks.SetLog([](std::string_view) {});
  replaced = true;
  worker.join();
  releaser.join();
  EXPECT_FALSE(sawReplaced) << "SetLog returned while the old sink still ran on the worker";
}

// Every line reaches exactly one sink, the old or the new, while sinks come and go under a busy
// logger; a sink captured by reference is never called after its owner is gone.
TEST(LogSinks, EveryLineReachesOneSinkWhileSinksComeAndGo) {
  struct Sink {
    std::mutex lock;
    std::size_t lines = 0;
  };
  peernet::LogSinks sinks;
  auto keeper = std::make_shared<Sink>();
  sinks.SetLogError([keeper](std::string_view) {
    std::lock_guard guard(keeper->lock);
    ++keeper->lines;
  });
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> logged{0};
  std::thread logger([&] {
    while (!stop) {
      sinks.LogError("busy");
      ++logged;
    }
  });
  while (logged == 0) std::this_thread::yield();
  std::size_t counted = 0;
  for (int i = 0; i < 200; ++i) {
    auto sink = std::make_unique<Sink>();
    sinks.SetLogError([s = sink.get()](std::string_view) {
      std::lock_guard guard(s->lock);
      ++s->lines;
    });
    std::this_thread::yield();
    sinks.SetLogError([keeper](std::string_view) {
      std::lock_guard guard(keeper->lock);
      ++keeper->lines;
    });
    std::lock_guard guard(sink->lock);
    counted += sink->lines;
  }
  stop = true;
  logger.join();
  std::lock_guard guard(keeper->lock);
  EXPECT_EQ(counted + keeper->lines, logged.load());
}

}  // namespace
