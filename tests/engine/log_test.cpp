#include "engine/base/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using engine::Debug;
using engine::LogType;

struct Captured {
  std::string text;
  LogType type;
};

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::SetMainThread();
    Debug::SetEnabled(true);
    id_ = Debug::AddMainThreadHandler([this](const std::string& t, const std::string&, LogType type) {
      lines_.push_back({t, type});
    });
  }
  void TearDown() override {
    Debug::RemoveHandler(id_);
    Debug::SetEnabled(true);
  }
  std::vector<Captured> lines_;
  engine::LogHandlerId id_{};
};

TEST_F(LogTest, LevelsReachMainThreadHandlers) {
  Debug::Log("info");
  Debug::LogWarning("warn");
  Debug::LogError("err");
  ASSERT_EQ(lines_.size(), 3u);
  EXPECT_EQ(lines_[0].type, LogType::Log);
  EXPECT_EQ(lines_[1].type, LogType::Warning);
  EXPECT_EQ(lines_[2].type, LogType::Error);
  EXPECT_EQ(lines_[2].text, "err");
}

TEST_F(LogTest, SwitchedOffDropsLines) {
  Debug::SetEnabled(false);
  Debug::Log("dropped");
  Debug::SetEnabled(true);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(LogTest, OtherThreadLinesWaitForTheMainThreadFlush) {
  std::vector<std::string> threaded;
  std::mutex lock;
  auto tid = Debug::AddThreadedHandler([&](const std::string& t, const std::string&, LogType) {
    std::lock_guard g(lock);
    threaded.push_back(t);
  });
  std::thread worker([] { Debug::Log("from worker"); });
  worker.join();
  EXPECT_TRUE(lines_.empty());
  {
    std::lock_guard g(lock);
    EXPECT_EQ(threaded, std::vector<std::string>{"from worker"});
  }
  Debug::FlushMainThread();
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].text, "from worker");
  Debug::RemoveHandler(tid);
}

TEST_F(LogTest, HandlerMayRemoveItselfWhileDispatching) {
  engine::LogHandlerId self = 0;
  int calls = 0;
  self = Debug::AddMainThreadHandler([&](const std::string&, const std::string&, LogType) {
    ++calls;
    Debug::RemoveHandler(self);
  });
  Debug::Log("one");
  Debug::Log("two");
  EXPECT_EQ(calls, 1);
}

// A thread dispatching a line works from the handler list as it was when the line began, so it may be
// inside a handler just as another thread removes it. The removal must wait for that call: the owner
// of the handler's captures destroys them as soon as RemoveHandler returns.
TEST_F(LogTest, RemoveHandlerWaitsForACallRunningOnAnotherThread) {
  std::atomic<bool> inside{false}, release{false}, removed{false}, sawRemoved{false};
  const auto id = Debug::AddThreadedHandler([&](const std::string& t, const std::string&, LogType) {
    if (t != "slow line") return;
    inside = true;
    while (!release) std::this_thread::yield();
    sawRemoved = removed.load();
  });
  std::thread worker([] { Debug::Log("slow line"); });
  while (!inside) std::this_thread::yield();
  // The call is held a while, so a removal that does not wait has long returned when it ends.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
  });
  Debug::RemoveHandler(id);
  removed = true;
  worker.join();
  releaser.join();
  EXPECT_FALSE(sawRemoved) << "RemoveHandler returned while the handler still ran on the worker";
}

// The shape of a real owner: an object whose threaded handler writes into it, destroyed right after it
// unsubscribes while another thread logs without pause (a use after free under the sanitizers).
TEST_F(LogTest, AnOwnerMayGoRightAfterRemovingItsThreadedHandler) {
  struct Sink {
    std::mutex lock;
    std::vector<std::string> lines;
    std::size_t Count() {
      std::lock_guard guard(lock);
      return lines.size();
    }
  };
  Debug::SetConsoleEcho(false);
  std::atomic<bool> stop{false};
  std::atomic<int> logged{0};
  std::thread logger([&] {
    while (!stop) {
      Debug::Log("busy");
      ++logged;
    }
  });
  while (logged == 0) std::this_thread::yield();
  for (int i = 0; i < 200; ++i) {
    auto sink = std::make_unique<Sink>();
    const auto id = Debug::AddThreadedHandler([s = sink.get()](const std::string& t, const std::string&, LogType) {
      std::lock_guard guard(s->lock);
      s->lines.push_back(t);
    });
    std::this_thread::yield();
    Debug::RemoveHandler(id);
    const std::size_t atRemoval = sink->Count();
    std::this_thread::yield();
    EXPECT_EQ(sink->Count(), atRemoval) << "a line reached the handler after RemoveHandler returned";
  }
  stop = true;
  logger.join();
  Debug::SetConsoleEcho(true);
  Debug::FlushMainThread();
}

// A threaded handler that removes itself on a worker is not waited for (it would wait for itself), and
// no later line reaches it.
TEST_F(LogTest, AThreadedHandlerMayRemoveItselfOnAnotherThread) {
  std::atomic<int> calls{0};
  engine::LogHandlerId self = 0;
  self = Debug::AddThreadedHandler([&](const std::string& t, const std::string&, LogType) {
    if (t != "self removal") return;
    ++calls;
    Debug::RemoveHandler(self);
  });
  std::thread worker([] {
    Debug::Log("self removal");
    Debug::Log("self removal");
  });
  worker.join();
  Debug::FlushMainThread();
  EXPECT_EQ(calls.load(), 1);
}

// A line logged while a thread's thread-local objects are being destroyed (a destructor that logs, the
// main thread at exit) still goes through the handlers' gates: their bookkeeping needs no destruction
// of its own, so it is never used after it has gone (a heap corruption at exit, and a use after free
// under AddressSanitizer, before).
TEST_F(LogTest, ALineLoggedWhileAThreadEndsReachesTheThreadedHandlers) {
  std::atomic<int> seen{0};
  const auto id = Debug::AddThreadedHandler([&](const std::string& t, const std::string&, LogType) {
    if (t == "thread ending") ++seen;
  });
  std::thread worker([] {
    struct LogsAtExit {
      ~LogsAtExit() { Debug::Log("thread ending"); }
    };
    // Made before the thread's first line, so destroyed after whatever the log keeps per thread.
    thread_local LogsAtExit last;
    static_cast<void>(last);
    Debug::Log("thread running");
  });
  worker.join();
  Debug::RemoveHandler(id);
  Debug::FlushMainThread();
  EXPECT_EQ(seen.load(), 1);
}

TEST_F(LogTest, GuardLogsTheExceptionsTypeAndMessage) {
  bool ok = engine::Guarded("Hook failed ", [] { throw std::invalid_argument("bad value"); });
  EXPECT_FALSE(ok);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].type, LogType::Error);
  EXPECT_EQ(lines_[0].text.rfind("Hook failed std::invalid_argument: bad value", 0), 0u) << lines_[0].text;
}

TEST_F(LogTest, OwnExceptionCarriesAStack) {
  try {
    throw engine::Exception("framed ->x<-");
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "framed ->x<-");
    EXPECT_FALSE(e.StackTrace().empty());
    EXPECT_NE(engine::ExceptionText(e).find("engine::Exception: framed ->x<-"), std::string::npos);
  }
}

}  // namespace
