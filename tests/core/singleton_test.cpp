/*
 * Checks how the singletons in core come into being and go away. The fixture tests drive
 * SettingsHolder, a scene component whose hooks write to a trace vector reached through a global
 * pointer, so the order of its life-cycle calls can be compared. The PlainSingleton tests need no
 * scene: they race threads on first use, make the first construction throw, and read one lazily
 * made value twice. Their counters are static, so they count over the whole program run.
 */
#include "core/app/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core_fixture.h"

namespace singleton_test {

// Points at the trace of the running fixture. The hooks below use it without a null check, so they
// may only run while a SingletonTest exists.
std::vector<std::string>* g_trace = nullptr;

struct SettingsHolder : core::SceneSingleton<SettingsHolder> {
  void Init() override { g_trace->push_back("init"); }
  void OnAwake() override { g_trace->push_back("awake"); }
  void OnStart() override { g_trace->push_back("start"); }
};

struct Counted {
  static inline std::atomic<int> made{0};
  Counted() {
    // Counting comes before the yield, which invites the other threads in while construction is
    // unfinished. A second construction would therefore show as made == 2.
    ++made;
    std::this_thread::yield();
  }
};

struct Fragile {
  static inline int attempts = 0;
  Fragile() {
    // The attempt is counted before the throw, so the failed first try leaves 1 and the successful
    // second leaves 2.
    if (++attempts == 1) throw std::runtime_error("first construction fails");
  }
};

}  // namespace singleton_test

namespace {

using namespace singleton_test;

class SingletonTest : public testing_support::CoreFixture {
 protected:
  SingletonTest() { g_trace = &trace; }
  ~SingletonTest() override { g_trace = nullptr; }
  std::vector<std::string> trace;
};

TEST_F(SingletonTest, InstanceMakesOneNamedObjectAwakeBeforeInit) {
  SettingsHolder* first = SettingsHolder::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(trace, (std::vector<std::string>{"awake", "init"}));
  EXPECT_EQ(first->Owner().Name(), "SettingsHolder");
  EXPECT_TRUE(first->Owner().SurvivesSceneLoads());
  EXPECT_EQ(SettingsHolder::Instance(), first);
  EXPECT_EQ(trace.size(), 2u);  // no second Init
  EXPECT_EQ(world->ObjectCount(), 1u);
  // Start is not part of creation; it arrives with the first frame.
  Frames(1);
  EXPECT_EQ(trace.back(), "start");
}

TEST_F(SingletonTest, PlacedComponentRegistersWithoutInit) {
  auto& placed = engine::SceneObject::Create("Whatever").AddComponent<SettingsHolder>();
  EXPECT_EQ(trace, std::vector<std::string>{"awake"});
  // The object was created as "Whatever": becoming the instance renames it. A later duplicate
  // keeps its own name, as the next test shows.
  EXPECT_EQ(placed.Owner().Name(), "SettingsHolder");
  EXPECT_EQ(SettingsHolder::Instance(), &placed);
  EXPECT_EQ(trace.size(), 1u);
}

TEST_F(SingletonTest, SecondComponentAwakesButDoesNotReplace) {
  SettingsHolder* first = SettingsHolder::Instance();
  trace.clear();
  auto& second = engine::SceneObject::Create("Other").AddComponent<SettingsHolder>();
  EXPECT_EQ(trace, std::vector<std::string>{"awake"});
  EXPECT_EQ(second.Owner().Name(), "Other");
  EXPECT_EQ(SettingsHolder::Instance(), first);
}

TEST_F(SingletonTest, DestroyedInstanceIsReplacedOnNextUse) {
  SettingsHolder* first = SettingsHolder::Instance();
  first->DestroyThis();
  Frames(1);
  EXPECT_EQ(SettingsHolder::Existing(), nullptr);
  SettingsHolder* second = SettingsHolder::Instance();
  ASSERT_NE(second, nullptr);
  // One object in the world means the destroyed one is gone and only its replacement is left.
  EXPECT_EQ(world->ObjectCount(), 1u);
}

TEST_F(SingletonTest, EntryObjectInstanceReadsAsGoneAfterDestruction) {
  auto& app = Launch();
  EXPECT_EQ(core::ApplicationManager::Existing(), &app);
  world->DestroyImmediate(app.Owner());
  EXPECT_EQ(core::ApplicationManager::Existing(), nullptr);
}

TEST(PlainSingleton, ThreadsRacingCreateOneInstance) {
  constexpr int kThreads = 8;
  std::vector<singleton_test::Counted*> seen(kThreads);
  std::vector<core::Singleton_Interlocked*> interlocked(kThreads);
  {
    // The jthreads join when this block ends, so both vectors are completely filled before they
    // are read below. Each thread writes only its own index, so no lock is needed.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        seen[static_cast<std::size_t>(i)] = &core::Singleton<singleton_test::Counted>::Instance();
        interlocked[static_cast<std::size_t>(i)] = &core::Singleton_Interlocked::Instance();
      });
  }
  EXPECT_EQ(singleton_test::Counted::made.load(), 1);
  for (int i = 1; i < kThreads; ++i) {
    EXPECT_EQ(seen[static_cast<std::size_t>(i)], seen[0]);
    EXPECT_EQ(interlocked[static_cast<std::size_t>(i)], interlocked[0]);
  }
}

TEST(PlainSingleton, FailedCreationPropagatesAndReleasesTheLock) {
  using S = core::Singleton<singleton_test::Fragile>;
  EXPECT_THROW(S::Instance(), std::runtime_error);
  EXPECT_NO_THROW(S::Instance());
  EXPECT_EQ(&S::Instance(), &S::Instance());
  // One failed and one successful construction; the later calls reuse the stored object.
  EXPECT_EQ(singleton_test::Fragile::attempts, 2);
}

TEST(PlainSingleton, LazyGivesOneValue) {
  struct Lazy {
    int value = 41;
  };
  auto& a = core::Singleton_Lazy<Lazy>::Instance();
  a.value++;
  EXPECT_EQ(core::Singleton_Lazy<Lazy>::Instance().value, 42);
}

}  // namespace
