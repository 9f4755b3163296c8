/*
 * Tracks memory use and gives memory back when a limit is reached or the system warns. Init
 * subscribes the per-frame update and the low-memory handler. MonitorMemorySize samples the use at
 * intervals and unloads step by step, while the handler empties caches and pools and then unloads
 * everything. Functions from other layers arrive through Slots and are tested before each use, so
 * an unset one is skipped.
 */
#include "resources/memory_manager.h"

#include "core/app/application_manager.h"
#include "core/data/config_manager.h"
#include "core/data/data_manager.h"
#include "core/events/global_event.h"
#include "core/events/memory_event.h"
#include "core/data/record_manager.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/base/memory.h"
#include "engine/base/time.h"
#include "resources/assets_unload_handler.h"
#include "resources/scene_object_manager.h"

namespace res {

MemorySlots& MemoryManager::Slots() {
  static MemorySlots slots;
  return slots;
}

void MemoryManager::Init() {
  // Keeps a second call from subscribing the handlers and adding the panel again.
  if (s_isInit) return;
  s_isInit = true;
  core::ApplicationManager::s_OnApplicationLateUpdate.Add<&MemoryManager::Update>();
  engine::Memory::LowMemory().Add<&MemoryManager::OnLowMemoryCallBack>();
  if (core::ApplicationManager::AppMode() != core::AppMode::Release && Slots().add_profile_panel)
    Slots().add_profile_panel();
}

void MemoryManager::MonitorMemorySize() {
  if (core::ApplicationManager::AppMode() != core::AppMode::Release) {
    totalReservedMemory = ByteToM(engine::Memory::TotalReservedBytes());
    totalAllocatedMemory = ByteToM(engine::Memory::TotalAllocatedBytes());
  }
  // The sampling call does not count down itself. With an interval of 0.5 and frames of 0.25 s,
  // one call samples, the next two bring tempTime to 0, and the one after samples again.
  if (tempTime <= 0) {
    tempTime = UpdateMemoryTime;
    if (const auto& read = Slots().memory_info) {
      // Without a sample the earlier figures stay and the next try waits a full interval.
      if (auto sample = read()) {
        freeMemory = static_cast<float>(ByteToM(sample->freeBytes));
        allMemory = static_cast<float>(ByteToM(sample->totalBytes));
        usedMemory = static_cast<float>(ByteToM(sample->usedBytes));
      }
    }
  } else {
    tempTime -= engine::Time::DeltaTime();
  }
  AssetsUnloadHandler::LateUpdate();
  // At most one unload step per call spreads the work over frames. usedMemory changes only with a
  // new sample, so the steps go on until a sample shows it below the limit.
  if (NeedReleaseMemory() && OpenAutoMemoryClean) AssetsUnloadHandler::UnloadOne();
}

bool MemoryManager::NeedReleaseMemory() {
  const float limit = Slots().memory_limit ? Slots().memory_limit() : -1.0f;
  // Exactly -1 means no limit, which is also the answer when no limit function is set. The bound
  // is inclusive: a limit of 800 is reached at 800.
  return limit != -1.0f && limit <= usedMemory;
}

void MemoryManager::OnLowMemoryCallBack() {
  engine::Debug::LogWarning("低内存警告！！！");
  // Android reclaims the process's memory itself; elsewhere the warning is the last chance to give it back.
  if (engine::Application::Platform() == engine::RuntimePlatform::Android) return;
  // Caches and pools are emptied before the unload handler runs; FreeMemory does not call that
  // handler itself.
  FreeMemory();
  AssetsUnloadHandler::UnloadAll();
}

void MemoryManager::FreeMemory() {
  // Listeners drop their own caches first, while windows and pooled objects still exist.
  core::GlobalEvent::DispatchEvent(core::MemoryEvent::FreeMemory);
  auto& slots = Slots();
  if (slots.destroy_all_hide_ui) slots.destroy_all_hide_ui();
  SceneObjectManager::CleanPool();
  if (slots.release_language) slots.release_language();
  FreeHeapMemory();
  // The engine's assets go with their last holder, so nothing unreferenced is left to sweep: the heap's free
  // pages go back to the system.
  engine::Memory::CollectGarbage();
}

void MemoryManager::FreeHeapMemory() {
  core::DataManager::CleanCache();
  core::ConfigManager::CleanCache();
  core::RecordManager::CleanCache();
}

void MemoryManager::ResetForTests() {
  // Unsubscribes only what Init added. Clearing the flag lets the next Init subscribe again, but
  // the slots are emptied and must be filled anew.
  if (s_isInit) {
    core::ApplicationManager::s_OnApplicationLateUpdate.Remove<&MemoryManager::Update>();
    engine::Memory::LowMemory().Remove<&MemoryManager::OnLowMemoryCallBack>();
  }
  s_isInit = false;
  Slots() = MemorySlots{};
  OpenAutoMemoryClean = true;
  totalReservedMemory = totalAllocatedMemory = 0;
  freeMemory = usedMemory = allMemory = 0;
  UpdateMemoryTime = 0.5f;
  tempTime = 0;
}

}  // namespace res
