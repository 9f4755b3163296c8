#pragma once
// A clean framework with the SDK bridge registered and the Android stand-in installed, in a chosen mode.

#include <memory>

#include "../core/core_fixture.h"
#include "engine/scene/load_hooks.h"
#include "platform/android_stand_in.h"
#include "platform/engine_message.h"
#include "platform/handheld.h"
#include "sdk/ad_manager.h"
#include "sdk/engine_to_android_message_centre.h"
#include "sdk/register_sdk.h"
#include "sdk/system_info_manager.h"
#include "sdk/vibrate_manager.h"

namespace testing_support {

class SdkFixture : public CoreFixture {
 protected:
  SdkFixture() { ResetSdk(); }
  ~SdkFixture() override {
    android.reset();
    ResetSdk();
  }
  static void ResetSdk() {
    sdk::ADManager::ResetForTests();
    sdk::VibrateManager::VibrateSwitch() = nullptr;
    sdk::SystemInfoManager::ResetForTests();
    sdk::EngineToAndroidMessageCentre::jo.reset();
    platform::Handheld::ResetForTests();
    engine::ClearLoadHooks();
  }

  // Installs the stand-in, registers the bridge, launches the entry object in `mode` and puts the bridge
  // component on its object as the start scene does.
  void Start(core::AppMode mode, platform::AndroidScenario scenario = {}) {
    android = std::make_unique<platform::AndroidStandIn>(std::move(scenario));
    sdk::RegisterSdk();
    Launch("", mode);
    engine::SceneObject::Create("bridge").AddComponent<sdk::EngineToAndroidMessageCentre>();
  }
  std::vector<std::string> CallsOf(std::string_view method) const {
    std::vector<std::string> out;
    for (const auto& c : android->Calls())
      if (c.method == method) out.push_back(c.args.empty() ? "" : c.args[0]);
    return out;
  }

  std::unique_ptr<platform::AndroidStandIn> android;
};

}  // namespace testing_support
