/*
 * Hands the engine and the core the functions through which they reach this library. Component
 * types go into the type registry, start-up functions into launch slots and a load hook, and
 * channel queries into service slots.
 */
#include "sdk/register_sdk.h"

#include "core/app/application_manager.h"
#include "core/app/service_slots.h"
#include "engine/scene/load_hooks.h"
#include "engine/reflect/type_registry.h"
#include "sdk/ad_manager.h"
#include "sdk/clipboard_test.h"
#include "sdk/engine_to_android_message_centre.h"
#include "sdk/sdk_callback_listener.h"
#include "sdk/sdk_manager.h"
#include "sdk/sdk_manager_new.h"
#include "sdk/system_info_manager.h"

namespace sdk {

void RegisterSdk() {
  auto& registry = engine::TypeRegistry::Instance();
  // Messages find these methods by the registered strings, so the strings must keep matching what
  // the senders use even if a C++ method is renamed.
  registry.Register<EngineToAndroidMessageCentre>()
      .Method("CloseAD", &EngineToAndroidMessageCentre::CloseAD, {"type"})
      .Method("PhysicalReturn", &EngineToAndroidMessageCentre::PhysicalReturn, {"type"});
  registry.Register<ClipboardTest>().Method("Copy", &ClipboardTest::Copy).Method("Paste", &ClipboardTest::Paste);
  registry.Register<SDKCallBackListener>().Method("OnSDKCallBack", &SDKCallBackListener::OnSDKCallBack, {"text"});
  // Only the address is stored here; initialisation waits until the slot is called.
  core::ApplicationManager::Slots().ad_manager_init = &ADManager::Init;
  core::ApplicationManager::Slots().sdk_manager_init = &SDKManager::Init;
  engine::RegisterLoadHook(engine::LoadStage::AfterFirstScene, "SystemInfoManager.Init", &SystemInfoManager::Init);
  // What the guide's switch reads of the channel build.
  core::ServiceSlots::Slots().is_repackage = [] { return SDKManagerNew::isRePackage; };
  // The lambda asks SDKManager at the time of each call, so nothing is looked up during
  // registration.
  core::ServiceSlots::Slots().get_properties = [](const std::string& key, const std::optional<std::string>& def) {
    return SDKManager::GetProperties(key, def);
  };
}

}  // namespace sdk
