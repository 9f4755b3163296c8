#include "engine/base/log.h"

#include <gtest/gtest.h>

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
