/*
 * Checks how an application's list of logic names becomes running objects at launch. The names are
 * looked up among the registered types, Init runs in list order before the first status is
 * entered, and Update then runs each frame. The logics report through a global pointer to the
 * fixture's trace, which is set before the launch and cleared at the end. An exception thrown
 * inside a logic is logged and the others carry on, while a name that cannot be used ends the
 * launch.
 */
#include "core/app/global_logic.h"

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/reflect/type_registry.h"

namespace logic_test {

// The logics are created from their names, so a test cannot hand them its trace directly. The
// pointer is valid only while a GlobalLogicTest exists.
std::vector<std::string>* g_trace = nullptr;

struct ReadConfig : core::IApplicationGlobalLogic {
  void Init() override { g_trace->push_back("ReadConfig.init"); }
  void Update() override { g_trace->push_back("ReadConfig.update"); }
};
// Leaves nothing in the trace; its calls show up only as logged errors.
struct Broken : core::IApplicationGlobalLogic {
  void Init() override { throw std::runtime_error("init failed"); }
  void Update() override { throw std::runtime_error("update failed"); }
};
struct UserConfig : core::IApplicationGlobalLogic {
  void Init() override { g_trace->push_back("UserConfig.init"); }
  void Update() override { g_trace->push_back("UserConfig.update"); }
};
// Registered like the others but without the logic base, so its name is known and still cannot
// serve as a global logic.
struct NotLogic {};

BOOST_DESCRIBE_STRUCT(ReadConfig, (core::IApplicationGlobalLogic), ())
BOOST_DESCRIBE_STRUCT(Broken, (core::IApplicationGlobalLogic), ())
BOOST_DESCRIBE_STRUCT(UserConfig, (core::IApplicationGlobalLogic), ())
BOOST_DESCRIBE_STRUCT(NotLogic, (), ())

struct First : core::IApplicationStatus {
  // Marks that the launch got past the global logics.
  void OnEnterStatus() override { g_trace->push_back("status.enter"); }
};
BOOST_DESCRIBE_STRUCT(First, (core::IApplicationStatus), ())

}  // namespace logic_test

namespace {

using namespace logic_test;
using core::GlobalLogicManager;

class GlobalLogicTest : public testing_support::CoreFixture {
 protected:
  GlobalLogicTest() {
    // Has to be set before any launch, because Init and OnEnterStatus write through it without a
    // null check.
    g_trace = &trace;
    auto& r = engine::TypeRegistry::Instance();
    r.Register<ReadConfig>();
    r.Register<Broken>();
    r.Register<UserConfig>();
    r.Register<NotLogic>();
    r.Register<First>();
  }
  // The trace is destroyed right after this body, so the pointer must not be left aimed at it.
  ~GlobalLogicTest() override { g_trace = nullptr; }

  core::ApplicationManager& LaunchWith(std::vector<std::string> names) {
    auto app = std::make_unique<core::ApplicationManager>();
    // Both fields are filled in before Launch, which takes over ownership of the manager.
    app->m_Status = "First";
    app->m_globalLogic = std::move(names);
    return Launch(std::move(app));
  }
  std::vector<std::string> trace;
};

TEST_F(GlobalLogicTest, MadeInListOrderAndUpdatedEveryFrameContainingFailures) {
  LaunchWith({"ReadConfig", "Broken", "UserConfig"});
  // UserConfig comes after Broken in the list, so its entry shows that the failed Init did not
  // stop the rest.
  EXPECT_EQ(trace, (std::vector<std::string>{"ReadConfig.init", "UserConfig.init", "status.enter"}));
  EXPECT_EQ(log.Errors().size(), 1u);  // Broken's Init, logged; it stays registered
  trace.clear();
  log.Clear();
  Frames(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"ReadConfig.update", "UserConfig.update", "ReadConfig.update",
                                             "UserConfig.update"}));
  EXPECT_EQ(log.Errors().size(), 2u);  // one per frame
  EXPECT_NO_THROW(GlobalLogicManager::GetLogic<UserConfig>());
}

TEST_F(GlobalLogicTest, BadNamesStopTheLaunchBeforeTheFirstStatus) {
  struct Case {
    std::vector<std::string> names;
    const char* message;  // null: any message
  };
  // UserConfig stands last in each list, so a missing "UserConfig.init" proves that processing
  // stopped at the bad name.
  const Case cases[] = {
      {{"ReadConfig", "ReadConfig", "UserConfig"}, "ReadConfig is Inited!"},
      {{"NoSuchLogic", "UserConfig"}, "Operation is not valid due to the current state of the object."},
      {{"NotLogic", "UserConfig"}, nullptr},
  };
  for (const auto& c : cases) {
    // The first case creates ReadConfig before it fails, so the next case needs a fresh start.
    Restart();
    trace.clear();
    log.Clear();
    LaunchWith(c.names);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "status.enter"), 0);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "UserConfig.init"), 0);
    auto exceptions = log.Of(engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);  // the engine reports the failed creation callback
    if (c.message) {
      EXPECT_NE(exceptions[0].find(c.message), std::string::npos) << exceptions[0];
    }
  }
}

TEST_F(GlobalLogicTest, GetLogicOfOneNeverMadeThrows) {
  try {
    // Nothing was launched in this test, so no logic exists. If the call returned, FAIL would end
    // the test there.
    GlobalLogicManager::GetLogic<UserConfig>();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "not find UserConfig");
  }
}

}  // namespace
