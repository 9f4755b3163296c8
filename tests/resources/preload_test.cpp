// Preload: one listed resource a frame, progress and completion, templates parked in the pool, other resources
// left cached and unused, skipped and failing rows, and a second start during a run.

#include <gtest/gtest.h>

#include "core/data/data_manager.h"
#include "engine/scene/scene_object.h"
#include "resources/assets_unload_handler.h"
#include "resources/preload_manager.h"
#include "resources/register_types.h"
#include "resources/scene_object_manager.h"
#include "resources_fixture.h"

namespace {

using res::PreloadManager;
using res::SceneObjectManager;
using Progress = std::vector<std::pair<int, int>>;

// Sets up a manifest with three loadable resources, and with "ghost" and "lost", which are listed
// but have no file. Tests write a table, call StartLoad and step frames, while the two callbacks
// collect progress pairs (done, all) and count completions.
class PreloadTest : public testing_support::ResourcesFixture {
 protected:
  PreloadTest() {
    Put("Effects/Spark.prefab", R"({"name": "Spark"})");
    Put("UI/Star.sprite", testing_support::PngHeader(4, 4));
    Put("Texts/Memo.txt", "memo");
    Manifest({{"preloadresourcesdata", "Data/PreloadResourcesData.txt"},
              {"spark", "Effects/Spark.prefab"},
              {"star", "UI/Star.sprite"},
              {"memo", "Texts/Memo.txt"},
              {"ghost", "Texts/Ghost.txt"},
              {"lost", "Effects/Lost.prefab"}});
    res::RegisterResourceTypes();
    core::ApplicationManager::Slots().resource_initialize(false, true);
    // The data cache outlives a test, so a table read by an earlier one is dropped here.
    core::DataManager::CleanCache();
    // The callback lists are static and these lambdas hold this, so the destructor has to empty
    // both before the fixture goes away.
    PreloadManager::progressCallBack.Add([this](int done, int all) { progress.emplace_back(done, all); });
    PreloadManager::completedCallBack.Add([this] { ++completions; });
  }
  ~PreloadTest() override {
    PreloadManager::progressCallBack = {};
    PreloadManager::completedCallBack = {};
    core::DataManager::CleanCache();
  }
  // The table from rows of "key instantiateNum createInstanceActive ResType UseLoad".
  void Table(const std::vector<std::string>& rows) {
    // The first line names the columns and the second gives their types, with tabs between fields
    // and CRLF line ends.
    std::string text =
        "key\tinstantiateNum\tdescription\tcreateInstanceActive\tResType\tUseLoad\r\n"
        "type\tInt\tString\tBool\tEnum|ReloadResType\tBool\r\n";
    for (const auto& row : rows) {
      // Fields are split at whitespace, so no value in a row may contain a space. The description
      // is a fixed text for that reason.
      std::istringstream in(row);
      std::string key, num, active, type, use;
      in >> key >> num >> active >> type >> use;
      text += key + "\t" + num + "\tfor the test\t" + active + "\t" + type + "\t" + use + "\r\n";
    }
    Put("Data/PreloadResourcesData.txt", text);
    // Without this a test that writes a second table would go on reading the first.
    core::DataManager::CleanCache();
  }
  static PreloadManager::Row Extra(const std::string& key, res::ReloadResType type, int num = 0) {
    auto row = std::make_shared<res::PreloadResourcesDataGenerate>();
    row->m_key = key;
    row->m_ResType = type;
    row->m_instantiateNum = num;
    row->m_UseLoad = false;  // extras are queued whatever this says
    return row;
  }
  // Lists the parked instances in slot order, or nothing when the pool has no set for the name. A
  // Ref whose object is gone would show as null.
  std::vector<engine::SceneObject*> Parked(const std::string& name) {
    std::vector<engine::SceneObject*> out;
    if (auto* set = SceneObjectManager::GetRecyclePool().Find(name))
      set->ForEach([&](std::int64_t, engine::Ref<engine::SceneObject>& ref) { out.push_back(ref.Get()); });
    return out;
  }

  Progress progress;
  int completions = 0;
};

// With nothing to load, the start itself reports (0, 0), completes and clears the instance. Its
// scene object is looked for after one more frame, since destruction takes effect with the frame.
TEST_F(PreloadTest, AnEmptyQueueReportsAndEndsAtOnce) {
  Table({});
  PreloadManager::StartLoad();
  EXPECT_EQ(progress, (Progress{{0, 0}}));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(PreloadManager::Existing(), nullptr);
  Frames(1);
  EXPECT_EQ(engine::SceneObject::Find(PreloadManager::c_ObjectName), nullptr);
}

// StartLoad handles the first item itself, giving (1, 2) before any frame has run. The next frame
// takes the second item and completes in the same step. The object that carries the run must
// survive scene loads, and goes away after the end.
TEST_F(PreloadTest, OneItemAFrameTheFirstDuringTheStart) {
  Table({"memo 0 false EngineCore_TextAsset true", "star 0 false EngineCore_Sprite true"});
  PreloadManager::StartLoad();
  EXPECT_EQ(progress, (Progress{{1, 2}}));
  EXPECT_EQ(completions, 0);
  auto* object = engine::SceneObject::Find(PreloadManager::c_ObjectName);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->SurvivesSceneLoads());
  Frames(1);
  EXPECT_EQ(progress, (Progress{{1, 2}, {2, 2}}));
  EXPECT_EQ(completions, 1);
  Frames(3);
  EXPECT_EQ(progress.size(), 2u);
  EXPECT_EQ(engine::SceneObject::Find(PreloadManager::c_ObjectName), nullptr);
}

TEST_F(PreloadTest, ARunStartedInsideAFrameStillTakesOneItemAFrame) {
  Table({"memo 0 false EngineCore_TextAsset true", "star 0 false EngineCore_Sprite true"});
  bool started = false;
  // Frame-start hooks run before the frame's updates, so a new manager could be updated in the
  // very frame it started and take two items. The exchange lets just the first frame start a run.
  world->FrameStartHooks().Add(engine::HandlerId{this, nullptr}, [&] {
    if (!std::exchange(started, true)) PreloadManager::StartLoad();
  });
  Frames(1);
  EXPECT_EQ(progress, (Progress{{1, 2}}));
  Frames(1);
  EXPECT_EQ(progress, (Progress{{1, 2}, {2, 2}}));
}

// A template row is a single queue item however many instances it asks for: all 3 are made and
// parked during the start. The active column decides whether they stay active while parked; in
// both cases they wait at the out-of-range position.
TEST_F(PreloadTest, TemplatesAreParkedInThePool) {
  struct Case {
    const char* active;
    bool expectActive;
  };
  for (const Case& c : {Case{"false", false}, Case{"true", true}}) {
    SCOPED_TRACE(c.active);
    // Each round starts from an empty pool and fresh resources, so the count of 3 below belongs to
    // that round alone.
    SceneObjectManager::ResetForTests();
    res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
    // The row names the template as it names itself, since the pool files recycled instances by that name.
    Table({std::string("Spark 3 ") + c.active + " EngineCore_SceneObject true"});
    PreloadManager::StartLoad();
    auto parked = Parked("Spark");
    ASSERT_EQ(parked.size(), 3u);
    for (auto* p : parked) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->ActiveSelf(), c.expectActive);
      EXPECT_EQ(p->GetPlacement().Position(), SceneObjectManager::s_OutOfRange);
    }
    EXPECT_EQ(RefCount("Effects/Spark.prefab"), 3);
    // A second run reuses the parked instances: no new load, no new reference.
    Frames(1);
    PreloadManager::StartLoad();
    EXPECT_EQ(Parked("Spark"), parked);
    EXPECT_EQ(RefCount("Effects/Spark.prefab"), 3);
    Frames(1);
  }
}

// A preloaded resource that is not a template gives its reference back after loading. It ends with
// a count of 0 on the unused list, still cached for its first real user.
TEST_F(PreloadTest, OtherResourcesStayCachedAndUnused) {
  Table({"star 0 false EngineCore_Sprite true"});
  PreloadManager::StartLoad();
  EXPECT_EQ(RefCount("UI/Star.sprite"), 0);
  const auto& unused = res::AssetsUnloadHandler::NoUsedAssetsList();
  EXPECT_TRUE(std::any_of(unused.begin(), unused.end(),
                          [](const auto& info) { return info->assets->assetPath == "UI/Star.sprite"; }));
}

TEST_F(PreloadTest, RowsWithoutUseLoadAreSkippedUnlessPassedIn) {
  Table({"memo 0 false EngineCore_TextAsset false", "star 0 false EngineCore_Sprite true"});
  PreloadManager::StartLoad();
  EXPECT_EQ(progress, (Progress{{1, 1}}));
  // RefCount gives -100 for a path that was not loaded, as opposed to 0 for one that is cached but
  // unused.
  EXPECT_EQ(RefCount("Texts/Memo.txt"), -100);
  Frames(1);

  progress.clear();
  // The extra row has m_UseLoad false and is loaded all the same, while the table's own memo row
  // stays skipped. The queue is memo, then star, which makes 2 in total.
  PreloadManager::StartLoad({Extra("memo", res::ReloadResType::EngineCore_TextAsset)});
  EXPECT_EQ(progress, (Progress{{1, 2}}));  // the extra row comes first
  EXPECT_EQ(RefCount("Texts/Memo.txt"), 0);
  EXPECT_EQ(RefCount("UI/Star.sprite"), 0);
}

// Two kinds of failure are told apart. A listed file that does not load is logged and reported,
// here as (1, 4). An item that throws is logged and counted without a report, so after two such
// frames progress jumps from (1, 4) to (4, 4).
TEST_F(PreloadTest, FailingItemsAreLoggedAndTheRunGoesOn) {
  Table({"ghost 0 false EngineCore_TextAsset true", "unknown 0 false EngineCore_TextAsset true",
         "lost 2 false EngineCore_SceneObject true", "memo 0 false EngineCore_TextAsset true"});
  PreloadManager::StartLoad();
  // A listed resource that does not load counts as done.
  EXPECT_TRUE(log.Contains("Error： 预加载失败  key：ghost"));
  EXPECT_EQ(progress, (Progress{{1, 4}}));
  // A name outside the manifest and a template that cannot be found throw: logged, no report for them.
  Frames(2);
  EXPECT_TRUE(log.Contains("RecourcesConfigManager can't find ->unknown<-"));
  EXPECT_TRUE(log.Contains("CreateSceneObject error dont find :lost"));
  EXPECT_EQ(progress, (Progress{{1, 4}}));
  Frames(1);
  EXPECT_EQ(progress, (Progress{{1, 4}, {4, 4}}));
  EXPECT_EQ(completions, 1);
}

// When the last item throws, its own frame can neither report nor complete. The run has to stay
// alive for one more step, otherwise completion would be lost.
TEST_F(PreloadTest, AFailingLastItemStillEndsTheRun) {
  Table({"memo 0 false EngineCore_TextAsset true", "unknown 0 false EngineCore_TextAsset true"});
  PreloadManager::StartLoad();
  Frames(1);
  EXPECT_EQ(progress, (Progress{{1, 2}}));
  EXPECT_EQ(completions, 0);
  Frames(1);  // the next step sees the end and reports
  EXPECT_EQ(progress, (Progress{{1, 2}, {2, 2}}));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(PreloadManager::Existing(), nullptr);
}

// The second start feeds the running instance and loads nothing by itself, so progress stays at
// (1, 2). Memo, already done, and star, still queued, are not added again; Spark is, which raises
// the total to 3. The remaining frames report (2, 3) and (3, 3), with one completion for both
// starts.
TEST_F(PreloadTest, AStartDuringARunJoinsItWithoutRepeats) {
  Table({"memo 0 false EngineCore_TextAsset true", "star 0 false EngineCore_Sprite true"});
  PreloadManager::StartLoad();
  auto* first = PreloadManager::Existing();
  PreloadManager::StartLoad({Extra("Spark", res::ReloadResType::EngineCore_SceneObject, 1)});
  EXPECT_EQ(PreloadManager::Existing(), first);
  EXPECT_EQ(progress, (Progress{{1, 2}}));
  Frames(3);
  EXPECT_EQ(progress, (Progress{{1, 2}, {2, 3}, {3, 3}}));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(RefCount("Texts/Memo.txt"), 0);  // loaded once, its reference given back once
  EXPECT_EQ(Parked("Spark").size(), 1u);
}

// Reads one row back column by column, so a mismatch between a column's name or type and its field
// shows here. An unknown key throws, and the text of the error is part of what is checked.
TEST_F(PreloadTest, RowsReadTheirColumns) {
  Table({"spark 3 true EngineCore_SceneObject false"});
  res::PreloadResourcesDataGenerate row;
  row.LoadData("spark");
  EXPECT_EQ(row.m_key, "spark");
  EXPECT_EQ(row.m_instantiateNum, 3);
  EXPECT_EQ(row.m_description, "for the test");
  EXPECT_TRUE(row.m_createInstanceActive);
  EXPECT_EQ(row.m_ResType, res::ReloadResType::EngineCore_SceneObject);
  EXPECT_FALSE(row.m_UseLoad);
  try {
    row.LoadData("nothing");
    FAIL() << "no error for an unknown key";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "PreloadResourcesDataGenerate LoadData Exception Not Fond key ->nothing<-");
  }
}

// The table itself is absent from the new manifest. Unlike a failing item, this error is not
// swallowed: it leaves StartLoad before any progress is reported.
TEST_F(PreloadTest, ATableThatCannotBeReadReachesTheCaller) {
  Manifest({{"memo", "Texts/Memo.txt"}});
  res::ResourcesConfigManager::ClearConfig();
  EXPECT_ANY_THROW(PreloadManager::StartLoad());
  EXPECT_TRUE(progress.empty());
}

}  // namespace
