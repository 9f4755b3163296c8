/*
 * Registers hooks for two load stages and checks that running a stage calls its own hooks in the
 * order registered, even past one that throws.
 */
#include "engine/scene/load_hooks.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"

namespace {

TEST(LoadHooks, RunByStageInOrderAndSurviveAFailingHook) {
  engine::ClearLoadHooks();
  engine::Debug::SetConsoleEcho(false);
  std::vector<std::string> trace;
  using engine::LoadStage;
  engine::RegisterLoadHook(LoadStage::AfterFirstScene, "a", [&] { trace.push_back("after-a"); });
  engine::RegisterLoadHook(LoadStage::BeforeFirstScene, "b", [&] { trace.push_back("before-b"); });
  engine::RegisterLoadHook(LoadStage::AfterFirstScene, "bad", [] { throw std::runtime_error("hook failed"); });
  engine::RegisterLoadHook(LoadStage::AfterFirstScene, "c", [&] { trace.push_back("after-c"); });
  EXPECT_EQ(engine::RunLoadHooks(LoadStage::BeforeFirstScene), 1);
  // The throwing hook counts as run: 3 hooks, but two trace entries.
  EXPECT_EQ(engine::RunLoadHooks(LoadStage::AfterFirstScene), 3);
  EXPECT_EQ(trace, (std::vector<std::string>{"before-b", "after-a", "after-c"}));
  // The hooks hold references to the local trace, so they must go before it does.
  engine::ClearLoadHooks();
  engine::Debug::SetConsoleEcho(true);
}

}  // namespace
