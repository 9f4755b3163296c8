// Application modules: the Enable switch and the host's order of hooks.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/app_module.h"
#include "core/app/app_module_host.h"
#include "core_fixture.h"
#include "engine/scene/scene_object.h"

namespace coretest_modules {

// Writes each hook call to a journal owned by the test, so the order of hooks across several
// modules can be compared as plain text such as "a.OnStart". AppModuleHost owns the modules and
// passes scene events on to them; the tests trigger those events by adding the host to a scene
// object, running frames, pausing, quitting and destroying. Take() empties the journal between
// phases, so each expectation covers only what happened since the last one.
class RecordingModule : public core::AppModuleBase {
 public:
  RecordingModule(std::vector<std::string>* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}

  void OnCreate() override { Note("OnCreate"); }
  void OnStart() override { Note("OnStart"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnUpdate() override { Note("OnUpdate"); }
  void OnFixedUpdate() override { Note("OnFixedUpdate"); }
  void OnLateUpdate() override { Note("OnLateUpdate"); }
  void OnGUIUpdate() override { Note("OnGUIUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnApplicationQuit() override { Note("OnApplicationQuit"); }
  void OnReleaseCache() override { Note("OnReleaseCache"); }
  void OnApplicationPause(bool p) override { Note(p ? "OnApplicationPause(true)" : "OnApplicationPause(false)"); }
  void OnApplicationFocus(bool f) override { Note(f ? "OnApplicationFocus(true)" : "OnApplicationFocus(false)"); }
  void OnDestroy() override { Note("OnDestroy"); }

  bool throw_on_update = false;

 private:
  // The line is written before the throw, so a failing update still shows in the journal.
  void Note(const std::string& hook) {
    journal_->push_back(tag_ + "." + hook);
    if (throw_on_update && hook == "OnUpdate") throw std::runtime_error("update failed");
  }
  // Borrowed from the test: it must outlive the module, whose OnDisable and OnDestroy write to it
  // during teardown.
  std::vector<std::string>* journal_;
  std::string tag_;
};

// Overrides nothing, so what it answers comes from the base class alone.
class QuietModule : public core::AppModuleBase {};

}  // namespace coretest_modules

namespace {

using coretest_modules::QuietModule;
using coretest_modules::RecordingModule;

class AppModuleTest : public testing_support::CoreFixture {
 protected:
  // The hosts' modules write to the journal until their world goes, so it goes first.
  ~AppModuleTest() override { world.reset(); }
  // Destroyed before the base fixture's members, which is why the destructor cannot leave the
  // world to the base class.
  std::vector<std::string> journal;
  std::vector<std::string> Take() { return std::exchange(journal, {}); }
};

TEST_F(AppModuleTest, BaseDefaults) {
  QuietModule module;
  // The name is that of the class, without its namespace.
  EXPECT_EQ(module.GetModuleName(), "QuietModule");
  EXPECT_EQ(module.GetModuleVersion(), "");
  EXPECT_TRUE(module.Enable());
}

TEST_F(AppModuleTest, EnableSwitchRunsTheHookOnlyOnAChange) {
  RecordingModule module(&journal, "m");
  // A module starts enabled, so this is no change and must neither run a hook nor log.
  module.SetEnable(true);
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(log.Lines().empty());

  module.SetEnable(false);
  EXPECT_EQ(Take(), std::vector<std::string>{"m.OnDisable"});
  EXPECT_EQ(log.Infos(), std::vector<std::string>{"RecordingModule Run OnDisable"});
  module.SetEnable(false);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(log.Lines().size(), 1u);

  module.SetEnable(true);
  EXPECT_EQ(Take(), std::vector<std::string>{"m.OnEnable"});
  EXPECT_EQ(log.Infos().back(), "RecordingModule Run OnEnable");
  EXPECT_TRUE(module.Enable());
}

TEST_F(AppModuleTest, HostRunsTheHooksInOrder) {
  auto host = std::make_unique<core::AppModuleHost>();
  host->AddModule(std::make_unique<RecordingModule>(&journal, "a"));
  host->AddModule(std::make_unique<RecordingModule>(&journal, "b"));
  // Disabled before the host joins the scene. The OnDisable this causes is thrown away by Take(),
  // and b then serves to show which hooks skip a disabled module.
  host->Modules()[1]->SetEnable(false);
  Take();
  log.Clear();

  auto& object = engine::SceneObject::Create("Modules");
  auto& added = static_cast<core::AppModuleHost&>(object.AddComponent(std::move(host)));
  // Creation runs for all modules before the first is enabled, so OnEnable can count on the others
  // being created. The disabled b is created but not enabled.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnCreate", "b.OnCreate", "a.OnEnable"}));

  Frames(1);
  auto frame = Take();
  // Both modules start, b included, before any per-frame hook runs.
  ASSERT_GE(frame.size(), 3u);
  EXPECT_EQ(frame[0], "a.OnStart");
  EXPECT_EQ(frame[1], "b.OnStart");
  // Per-frame hooks reach enabled modules only, update before late update.
  std::vector<std::string> expected_tail{"a.OnUpdate", "a.OnLateUpdate"};
  std::vector<std::string> tail;
  // Only these two hooks are picked out, so the check does not depend on how many fixed or GUI
  // updates fall into the frame.
  for (std::size_t i = 2; i < frame.size(); ++i)
    if (frame[i] == "a.OnUpdate" || frame[i] == "a.OnLateUpdate") tail.push_back(frame[i]);
  EXPECT_EQ(tail, expected_tail);
  // rfind with position 0 tests for a prefix: after its OnStart, b must not appear again in this
  // frame.
  for (std::size_t i = 2; i < frame.size(); ++i) EXPECT_NE(frame[i].rfind("b.", 0), 0u) << frame[i];

  world->SetPaused(true);
  world->SetFocus(false);
  added.ReleaseCache();
  // Pause, focus and cache release reach disabled modules too, unlike the per-frame hooks.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnApplicationPause(true)", "b.OnApplicationPause(true)",
                                              "a.OnApplicationFocus(false)", "b.OnApplicationFocus(false)",
                                              "a.OnReleaseCache", "b.OnReleaseCache"}));

  // A module added to a running host is created, enabled and started at once.
  added.AddModule(std::make_unique<RecordingModule>(&journal, "c"));
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnCreate", "c.OnEnable", "c.OnStart"}));
  // All three modules have the same class name; the lookup returns the one added first.
  EXPECT_EQ(added.GetModule("RecordingModule"), added.Modules()[0].get());
  EXPECT_EQ(added.GetModule("Missing"), nullptr);

  world->Quit();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnApplicationQuit", "b.OnApplicationQuit", "c.OnApplicationQuit"}));

  world->Destroy(object);
  Frames(1);
  auto end = Take();
  std::vector<std::string> teardown;
  // The frame that carries out the destruction may also run update hooks, so only teardown lines
  // are kept.
  for (const auto& line : end)
    if (line.find("OnDisable") != std::string::npos || line.find("OnDestroy") != std::string::npos)
      teardown.push_back(line);
  // Teardown makes two passes: OnDisable for the enabled modules, then OnDestroy for all. b is
  // already disabled and gets no second OnDisable.
  EXPECT_EQ(teardown,
            (std::vector<std::string>{"a.OnDisable", "c.OnDisable", "a.OnDestroy", "b.OnDestroy", "c.OnDestroy"}));
}

TEST_F(AppModuleTest, AFailingModuleDoesNotStopTheOthers) {
  auto host = std::make_unique<core::AppModuleHost>();
  auto failing = std::make_unique<RecordingModule>(&journal, "a");
  // Has to be set before the move below, after which the host owns the module.
  failing->throw_on_update = true;
  host->AddModule(std::move(failing));
  host->AddModule(std::make_unique<RecordingModule>(&journal, "b"));
  engine::SceneObject::Create("Modules").AddComponent(std::move(host));
  Frames(2);
  int b_updates = 0;
  for (const auto& line : journal) b_updates += line == "b.OnUpdate";
  EXPECT_EQ(b_updates, 2);
  // One error for each of the two frames: the failing module is not switched off after its first
  // exception, and b still runs after it in both.
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_TRUE(log.Contains("update failed"));
}

}  // namespace
