#pragma once
// A clean framework for one online test: a fresh world and chains (CoreFixture), packaged texts read from a
// temporary folder, the client's statics reset before and after, and helpers that step frames until a
// condition holds (the client's threads report asynchronously).

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "../core/core_fixture.h"
#include "core/data/config_manager.h"
#include "core/data/record_manager.h"
#include "core/data/record_text.h"
#include "core/input/input_manager.h"
#include "core/io/text_source.h"
#include "online/encryption.h"
#include "online/json_message.h"
#include "online/network_events.h"
#include "online/network_manager.h"
#include "online/register_online.h"
#include "online/resend_message_manager.h"

namespace testing_support {

class OnlineFixture : public CoreFixture {
 protected:
  OnlineFixture() {
    std::filesystem::create_directories(assets.Path() / "Resources");
    core::TextSource::Set(std::make_shared<core::FolderTextSource>(assets.Path()));
    core::RecordManager::CleanCache();
    core::ConfigManager::CleanCache();
    ResetOnline();
    online::RegisterOnlineTypes();
    Launch();  // the entry object forwards the frames to the per-frame chain
  }
  ~OnlineFixture() override {
    ResetOnline();
    core::RecordManager::CleanCache();
    core::ConfigManager::CleanCache();
    core::TextSource::Set(nullptr);
  }
  static void ResetOnline() {
    online::NetworkManager::ResetForTests();
    online::EncryptionService::ResetForTests();
    online::JsonMessageProcessingController::ResetForTests();
    online::ResendMessageManager::ResetForTests();
    online::InputNetworkEventProxy::ResetForTests();
    core::IInputProxyBase::SetIsActive(true);
    core::InputManager::Clear();
    online::LoginSeam::OnUserLogin.Clear();
  }

  void WriteConfig(const std::string& name, const core::FieldMap& fields) {
    std::ofstream(assets.Path() / "Resources" / (name + ".txt"), std::ios::binary) << core::record_text::Write(fields);
  }

  // Steps frames (running the front's Update) until `condition` holds or `timeout` passes.
  bool FramesUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      Frames(1);
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }

  TempDir assets;
};

}  // namespace testing_support
