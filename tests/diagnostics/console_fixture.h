#pragma once
// A remote console server on loopback (port chosen by the system, no settings resource) with the capture
// attached, and console clients pumped together with it on the test's thread, as a game's frames would.

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "../core/core_fixture.h"
#include "apps/console/console_client.h"
#include "diagnostics/app_info_service.h"
#include "diagnostics/boot_gestures.h"
#include "diagnostics/erc_server_starter.h"
#include "diagnostics/log_service.h"
#include "diagnostics/register_types.h"
#include "peernet/net_server.h"
#include "peernet/player.h"

namespace testing_support {

inline constexpr const char* kKey = "705928";
inline constexpr const char* kDigest = "3fa1c07e52d94b68e0a7c513f92d6b04";

class ConsoleFixture : public CoreFixture {
 protected:
  ConsoleFixture() {
    diag::RegisterConsoleTypes();
    console::RegisterClientTypes();
    diag::ERCSettingData::ResetForTests();
    diag::ERCSettingData::SetResourceSource([] { return std::optional<std::string>(); });
    diag::ConsoleServerSettings s;
    s.bindAddress = "127.0.0.1";
    s.port = 0;
    diag::SetConsoleSettings(s);
    peernet::PlayerManager::Clear();
    diag::AppInfoService::ResetForTests();
    diag::LogService::LogEventRegister();
    diag::LogService::ResetCaptureForTests();
  }
  ~ConsoleFixture() override {
    diag::ERCServerStarter::ResetForTests();
    diag::LogService::LogEventUnregister();
    diag::LogService::ResetCaptureForTests();
    diag::ConsoleBootManager::ResetForTests();
    peernet::PlayerManager::Clear();
    diag::SetConsoleSettings({});
    diag::ERCSettingData::ResetForTests();
    peernet::NetServer::SetSettings({});
    engine::Debug::SetEnabled(true);
  }

  int Port() const { return peernet::NetServer::LocalPort(); }

  bool Pump(const std::function<bool()>& done, const std::vector<console::ConsoleClient*>& clients,
            std::chrono::milliseconds limit = std::chrono::milliseconds(8000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      diag::ERCServerStarter::Update(0.016f);
      for (auto* c : clients) c->Update();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Pumps for a while: for checks that something does not arrive.
  void PumpFor(std::chrono::milliseconds time, const std::vector<console::ConsoleClient*>& clients) {
    Pump([] { return false; }, clients, time);
  }

  bool ConnectAndLogin(console::ConsoleClient& c, const std::string& key = kKey, const std::string& digest = kDigest) {
    c.Connect("127.0.0.1", Port());
    if (!Pump([&] { return c.IsConnected(); }, {&c})) return false;
    const std::size_t before = c.logins.size();
    c.Login(key, digest);
    return Pump([&] { return c.logins.size() > before; }, {&c});
  }
  // Logged in and everything of the login (the six function descriptions come last but the log copy).
  bool LoggedIn(console::ConsoleClient& c) {
    return ConnectAndLogin(c) && c.logins.back().code == 0 && Pump([&] { return c.methods.size() >= 6; }, {&c});
  }
};

}  // namespace testing_support
