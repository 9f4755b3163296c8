#include "resources/preload_manager.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/base/time.h"
#include "engine/scene/world.h"
#include "resources/resource_manager.h"
#include "resources/scene_object_manager.h"

namespace res {

void PreloadManager::StartLoad(const std::vector<Row>& otherResList) { Instance()->Prepare(otherResList); }

PreloadManager* PreloadManager::Instance() {
  if (PreloadManager* existing = instance.Get()) return existing;
  auto& object = engine::SceneObject::Create(c_ObjectName);
  object.MarkSurviveSceneLoads();
  instance = &object.AddComponent<PreloadManager>();
  return instance.Get();
}

void PreloadManager::Prepare(const std::vector<Row>& otherResList) {
  const auto& all = core::DataGenerateManager<PreloadResourcesDataGenerate>::GetAllDataList();
  // A run in progress already holds the table's rows (and perhaps these extras): each resource once a run.
  auto add = [this](const Row& row) {
    if (!row) return;
    if (running_ && std::any_of(queueRes.begin(), queueRes.end(), [&](const Row& r) { return r->m_key == row->m_key; }))
      return;
    queueRes.push_back(row);
  };
  for (const auto& row : otherResList) add(row);
  for (const auto& row : all)
    if (row->m_UseLoad) add(row);
  count = static_cast<int>(queueRes.size());
  if (running_) return;  // the running routine takes the new items in turn
  currentNum = 0;
  running_ = true;
  StartRoutine(LoadQueue());
}

void PreloadManager::LoadItem(const PreloadResourcesDataGenerate& item) {
  if (AssetKindOf(item.m_ResType) == engine::AssetKind::Template) {
    std::vector<engine::Ref<engine::SceneObject>> made;
    for (int i = 0; i < item.m_instantiateNum; ++i)
      if (auto* instance = SceneObjectManager::CreateSceneObjectByPool(item.m_key, nullptr, true))
        made.emplace_back(instance);
    for (const auto& instance : made)
      if (instance) SceneObjectManager::DestroySceneObjectByPool(instance.Get(), !item.m_createInstanceActive);
    return;
  }
  if (ResourceManager::Load(item.m_key)) {
    ResourceManager::DestoryAssetsCounter(item.m_key, 1);  // stays cached, unused
  } else {
    engine::Debug::LogError("Error： 预加载失败  key：" + item.m_key);
  }
}

engine::Routine PreloadManager::LoadQueue() {
  while (true) {
    if (currentNum >= count) {
      RunCallBack();
      Destroy();
      co_return;
    }
    Row item = queueRes[static_cast<std::size_t>(currentNum)];
    currentNum += 1;
    bool done = false;
    try {
      LoadItem(*item);
      done = true;
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);  // the item is skipped without a progress report
    }
    if (done) {
      RunCallBack();
      if (currentNum >= count) {
        Destroy();
        co_return;
      }
    }
    // One item a frame: a run started in the middle of a frame waits for the end of the next one.
    const std::int64_t frame = engine::Time::FrameCount();
    do {
      co_await engine::EndOfFrame{};
    } while (engine::Time::FrameCount() == frame);
  }
}

void PreloadManager::RunCallBack() {
  if (!progressCallBack.Empty()) progressCallBack.Raise(currentNum, count);
  if ((count == 0 || currentNum >= count) && !completedCallBack.Empty()) completedCallBack.Raise();
}

void PreloadManager::Destroy() {
  running_ = false;
  if (instance.Get() == this) instance.Reset();  // the next StartLoad gets a fresh object and queue
  Owner().GetWorld().Destroy(Owner());
}

}  // namespace res
