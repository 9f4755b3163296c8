// The memory manager: the free-memory step and its order, the budget decision, sampling, automatic unloading
// while memory is short, the low-memory notification, and the slots the launch and the status switch call.

#include <gtest/gtest.h>

#include <boost/describe/class.hpp>
#include <fstream>

#include "core/app/application_manager.h"
#include "core/app/application_status_manager.h"
#include "core/data/data_manager.h"
#include "core/events/global_event.h"
#include "core/events/memory_event.h"
#include "core/data/record_manager.h"
#include "engine/base/application.h"
#include "engine/base/memory.h"
#include "engine/reflect/type_registry.h"
#include "resources/assets_unload_handler.h"
#include "resources/hot_update_manager.h"
#include "resources/memory_manager.h"
#include "resources/pool_object.h"
#include "resources/register_types.h"
#include "resources/scene_object_manager.h"
#include "resources_fixture.h"
#include "sdk/memory_info.h"

namespace memory_test {

// The engine creates pooled objects from a prefab and gives them no link to the test, so they
// reach its trace through this pointer. It is null while no fixture is set up.
std::vector<std::string>* g_trace = nullptr;

// A pooled object that notes when the pool destroys it.
struct Parked : res::PoolObject {
  void OnObjectDestroy() override {
    if (g_trace) g_trace->push_back("pool");
  }
  BOOST_DESCRIBE_CLASS(Parked, (res::PoolObject), (), (), ())
};

}  // namespace memory_test

namespace {

using res::MemoryManager;
// Device figures are passed in bytes, while the manager's own figures and the budget are in MiB.
constexpr std::int64_t MiB = 1048576;

// Builds a small packaged set of three texts, a data table and a prefab, and records the order of
// side effects in trace.
class MemoryManagerTest : public testing_support::ResourcesFixture {
 protected:
  MemoryManagerTest() {
    // The prefab below names its component "Parked", so the type has to be registered before the
    // prefab is instantiated.
    engine::TypeRegistry::Instance().Register<memory_test::Parked>();
    memory_test::g_trace = &trace;
    for (const char* name : {"a", "b", "c"}) Put(std::string("Texts/") + name + ".txt", name);
    Put("Data/Planets.txt", "id\tName\r\ntype\tString\r\n1\tEarth\r\n");
    Put("Effects/Spark.prefab", R"({"name": "Spark", "components": [{"type": "Parked"}]})");
    Manifest({{"a", "Texts/a.txt"},
              {"b", "Texts/b.txt"},
              {"c", "Texts/c.txt"},
              {"planets", "Data/Planets.txt"},
              {"spark", "Effects/Spark.prefab"}});
    // Registration, files and manifest all come before the launch slot is called, since
    // initialization works on what they set up.
    res::RegisterResourceTypes();
    core::ApplicationManager::Slots().resource_initialize(false, true);
  }
  ~MemoryManagerTest() override {
    // Cleared first because trace is destroyed with the fixture, and an object destroyed later
    // would write into it. The data and record caches are static and have to be emptied for the
    // next test.
    memory_test::g_trace = nullptr;
    core::DataManager::CleanCache();
    core::RecordManager::CleanCache();
  }
  // An unused asset, cached with count 0.
  static void Unused(const std::string& name) {
    // Loading takes one reference and the next line gives it back, which leaves the asset cached
    // at 0. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(res::ResourceManager::Load(name));
    res::ResourceManager::DestoryAssetsCounter(name, 1);
  }
  // A frame as the entry object runs it: the loop, then the late-update chain.
  void Frame(float dt) {
    world->Step(dt);
    core::ApplicationManager::s_OnApplicationLateUpdate.Raise();
  }
  // Device figures of a fixed sample, counting the reads.
  void Device(std::int64_t usedMiB, float limit) {
    // Total is fixed at 4096 MiB and free is what used leaves over, so 1536 used gives 2560 free.
    // A limit of -1 stands for no budget.
    auto& slots = MemoryManager::Slots();
    slots.memory_info = [this, usedMiB]() -> std::optional<res::DeviceMemory> {
      ++reads;
      return res::DeviceMemory{(4096 - usedMiB) * MiB, 4096 * MiB, usedMiB * MiB};
    };
    slots.memory_limit = [limit] { return limit; };
  }

  std::vector<std::string> trace;
  int reads = 0;
};

TEST_F(MemoryManagerTest, FreeMemoryRunsItsStepsInOrder) {
  auto table = core::DataManager::GetData("planets");
  auto record = core::RecordManager::GetData("Progress");
  auto* spark = res::SceneObjectManager::CreateSceneObjectByPool("Spark");
  // The object goes back to the pool and is not destroyed yet. Its "pool" entry can therefore come
  // only from FreeMemory emptying the pool.
  res::SceneObjectManager::DestroySceneObjectByPool(spark, true);
  Unused("a");

  core::GlobalEvent::AddEvent(core::MemoryEvent::FreeMemory, core::EventHandle([this](core::EventArgs args) {
                                trace.push_back("event");
                                EXPECT_TRUE(args.empty());
                              }));
  auto& slots = MemoryManager::Slots();
  slots.destroy_all_hide_ui = [this] { trace.push_back("hidden windows"); };
  // The table must still be cached when the language is released. Clearing the data cache earlier
  // in FreeMemory would fail here, even though the trace would look the same.
  slots.release_language = [this] {
    trace.push_back("language");
    EXPECT_TRUE(core::DataManager::IsCached("planets"));  // the caches come after
  };

  MemoryManager::FreeMemory();
  EXPECT_EQ(trace, (std::vector<std::string>{"event", "hidden windows", "pool", "language"}));
  EXPECT_FALSE(core::DataManager::IsCached("planets"));
  // The old record is still held, so getting a different one shows that the cache was dropped and
  // the record made anew.
  EXPECT_NE(core::RecordManager::GetData("Progress"), record);
  EXPECT_FALSE(res::SceneObjectManager::IsExist("Spark"));
  // The unload policy's own list is left alone: the unused asset is still cached and listed.
  EXPECT_EQ(RefCount("Texts/a.txt"), 0);
  ASSERT_EQ(res::AssetsUnloadHandler::NoUsedAssetsList().size(), 3u);  // a, the table's text, the template
}

// Only the event has a listener here. The window and language slots are empty, and FreeMemory has
// to pass over them without logging an error.
TEST_F(MemoryManagerTest, UnfilledSlotsAreSkipped) {
  core::GlobalEvent::AddEvent(core::MemoryEvent::FreeMemory,
                              core::EventHandle([this](core::EventArgs) { trace.push_back("event"); }));
  MemoryManager::FreeMemory();
  EXPECT_EQ(trace, std::vector<std::string>{"event"});
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(MemoryManagerTest, MemoryMustBeReleasedWhenUseReachesTheBudget) {
  struct Case {
    bool filled;
    float limit;
    float used;
    bool release;
  };
  // No slot and a limit of -1 both mean no budget, so even 99999 MiB asks for nothing. With 545
  // the comparison includes equality: 544.5 is still fine, 545 is not.
  for (const Case& c : {Case{false, 0, 99999, false}, Case{true, -1, 99999, false}, Case{true, 545, 544.5f, false},
                        Case{true, 545, 545, true}, Case{true, 545, 2000, true}}) {
    MemoryManager::Slots().memory_limit = c.filled ? std::function<float()>([&c] { return c.limit; }) : nullptr;
    // Set directly, without a sample: the decision compares the last stored figure with the limit
    // and doesn't read the device itself.
    MemoryManager::usedMemory = c.used;
    EXPECT_EQ(MemoryManager::NeedReleaseMemory(), c.release) << c.limit << " / " << c.used;
  }
}

TEST_F(MemoryManagerTest, TheDeviceIsSampledEveryHalfSecond) {
  Device(1536, -1);
  MemoryManager::Init();
  MemoryManager::Init();  // a second call adds nothing
  // At 0.25 s a frame, a read falls on every third frame, beginning with the first. Had the second
  // Init started another sampler, there would be more than 3 reads.
  for (int i = 0; i < 7; ++i) Frame(0.25f);
  EXPECT_EQ(reads, 3);  // frames 1, 4 and 7
  EXPECT_FLOAT_EQ(MemoryManager::usedMemory, 1536);
  EXPECT_FLOAT_EQ(MemoryManager::allMemory, 4096);
  EXPECT_FLOAT_EQ(MemoryManager::freeMemory, 2560);

  // A failed read keeps the last figures.
  MemoryManager::Slots().memory_info = [this]() -> std::optional<res::DeviceMemory> {
    ++reads;
    return std::nullopt;
  };
  // Frames 8 to 10, of which only the tenth reads. The count goes up although the read fails, and
  // the stored figures stay as they were.
  for (int i = 0; i < 3; ++i) Frame(0.25f);
  EXPECT_EQ(reads, 4);
  EXPECT_FLOAT_EQ(MemoryManager::usedMemory, 1536);
}

TEST_F(MemoryManagerTest, ShortMemoryUnloadsOneUnusedAssetAFrame) {
  struct Case {
    float limit;
    bool autoClean;
    std::size_t leftAfterTwoFrames;
  };
  // Used memory is 1536 MiB in each case. A budget of 1000 is exceeded, and two frames take two of
  // the three assets; with cleaning switched off, a budget of 2000 or no budget, all three stay.
  for (const Case& c : {Case{1000, true, 1}, Case{1000, false, 3}, Case{2000, true, 3}, Case{-1, true, 3}}) {
    SCOPED_TRACE(testing::Message() << c.limit << (c.autoClean ? " auto" : " manual"));
    // Each pass starts from an empty cache, unload list and manager. The device figures and the
    // cleaning switch are set after the resets so that these can't undo them.
    res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
    res::AssetsUnloadHandler::ResetForTests();
    MemoryManager::ResetForTests();
    for (const char* name : {"a", "b", "c"}) Unused(name);
    Device(1536, c.limit);
    MemoryManager::OpenAutoMemoryClean = c.autoClean;
    MemoryManager::Init();
    // Two assets gone after two frames means that the first frame already unloads, so it has to
    // take its sample before it decides.
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(res::ResourceManager::GetLoadAssetsController()->GetLoadAssets().size(), c.leftAfterTwoFrames);
  }
}

TEST_F(MemoryManagerTest, LowMemoryFreesEverythingExceptOnAndroid) {
  struct Case {
    engine::RuntimePlatform platform;
    bool freed;
  };
  for (const Case& c : {Case{engine::RuntimePlatform::LinuxPlayer, true}, Case{engine::RuntimePlatform::Android, false},
                        Case{engine::RuntimePlatform::IPhonePlayer, true}}) {
    res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
    res::AssetsUnloadHandler::ResetForTests();
    MemoryManager::ResetForTests();
    // Without this, listeners from earlier passes would still be there and the last pass would
    // record more than one event.
    core::GlobalEvent::ResetForTests();
    trace.clear();
    log.Clear();
    engine::Application::SetPlatform(c.platform);
    core::GlobalEvent::AddEvent(core::MemoryEvent::FreeMemory,
                                core::EventHandle([this](core::EventArgs) { trace.push_back("event"); }));
    Unused("a");
    MemoryManager::Init();
    engine::Memory::RaiseLowMemory();
    // The warning is logged on Android too; only the freeing is left out there.
    EXPECT_TRUE(log.Contains("低内存警告！！！"));
    EXPECT_EQ(trace.size(), c.freed ? 1u : 0u);
    // 0 is an asset still cached without users, -100 one that is gone. This goes further than
    // FreeMemory alone, which leaves unused assets to the unload policy.
    EXPECT_EQ(RefCount("Texts/a.txt"), c.freed ? -100 : 0);
  }
}

TEST_F(MemoryManagerTest, TheLaunchAndTheStatusSwitchReachTheManagerThroughTheirSlots) {
  // 3000 MiB used against a budget of 2000, so a release is due as soon as a sample has been
  // taken.
  Device(3000, 2000);
  core::GlobalEvent::AddEvent(core::MemoryEvent::FreeMemory,
                              core::EventHandle([this](core::EventArgs) { trace.push_back("event"); }));
  ASSERT_TRUE(core::ApplicationManager::Slots().memory_manager_init);
  core::ApplicationManager::Slots().memory_manager_init();
  // One frame is needed first, because the check below works on the stored sample and Init alone
  // has not taken one.
  Frame(0.25f);
  EXPECT_EQ(reads, 1);

  auto& status = core::ApplicationStatusManager::Slots();
  ASSERT_TRUE(status.need_release_memory && status.free_memory);
  EXPECT_TRUE(status.need_release_memory());
  status.free_memory();
  EXPECT_EQ(trace, std::vector<std::string>{"event"});

  // The hot update frees memory when it drops a downloaded set for a newer package.
  ASSERT_TRUE(res::HotUpdateManager::s_freeMemory);
  res::HotUpdateManager::s_freeMemory();
  EXPECT_EQ(trace, (std::vector<std::string>{"event", "event"}));
}

// The device figures as the game fills them in: the kernel's byte counts, in MiB; no budget on Android.
TEST_F(MemoryManagerTest, DeviceFiguresComeFromTheKernelsMemoryFile) {
  auto file = dir.Path() / "meminfo";
  // The file counts in kB, so 4194304 becomes 4096 MiB. Used is total minus available, 4096 - 1024
  // = 3072, while free comes from MemFree, 512. Free and used therefore don't add up to the total.
  std::ofstream(file) << "MemTotal:        4194304 kB\nMemFree:          524288 kB\nMemAvailable:    1048576 kB\n";
  sdk::MemoryInfo::MeminfoPath() = file.string();
  auto& slots = MemoryManager::Slots();
  slots.memory_info = []() -> std::optional<res::DeviceMemory> {
    if (!sdk::MemoryInfo::GetMemoryInfo()) return std::nullopt;
    const auto& m = sdk::MemoryInfo::minf;
    return res::DeviceMemory{m.memfree, m.memtotal, m.memused};
  };
  slots.memory_limit = &sdk::MemoryInfo::GetMemoryLimit;
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  // Takes one sample at once, without Init or a frame.
  MemoryManager::MonitorMemorySize();
  // The path is shared state, so it is put back as soon as the sample is stored; the checks below
  // need only the stored figures.
  sdk::MemoryInfo::MeminfoPath() = "/proc/meminfo";
  EXPECT_FLOAT_EQ(MemoryManager::allMemory, 4096);
  EXPECT_FLOAT_EQ(MemoryManager::freeMemory, 512);
  EXPECT_FLOAT_EQ(MemoryManager::usedMemory, 3072);
  EXPECT_FALSE(MemoryManager::NeedReleaseMemory());
  // Only the platform changes, with no new sample. The limit is asked for at each check, so the
  // same 3072 MiB is now over the budget.
  engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);  // 4 GiB: a budget of 1940 MiB
  EXPECT_TRUE(MemoryManager::NeedReleaseMemory());
}

}  // namespace
