#pragma once
// The remote console server: ERCServerStarter starts it once per process on the peer stack (services,
// listener, LAN discovery responder on the same port), pumps it every frame through the application's
// frame and GUI chains, and stops it at quit. SimplePlayerLoginHandler checks a console's key and
// password digest against the settings.
//
// The server never starts in Release. Login attempts are limited per address: after
// ConsoleServerSettings::maxFailedLogins failures within the window, further attempts are refused with
// 102 (as a wrong password is) without being checked. Failures are logged without the password.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "core/app/app_module.h"
#include "diagnostics/erc_settings.h"
#include "peernet/login_service.h"

namespace diag {

inline constexpr std::string_view kServerVersion = "0.3.0";
inline constexpr std::string_view kMinClientVersion = "0.2.0";

struct ServerVersionInfo {
  static constexpr std::string_view Version = kServerVersion;
  static constexpr std::string_view MinClientVersion = kMinClientVersion;
};

// Failed attempts per address within a sliding window.
class LoginRateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  bool Allowed(const std::string& address, Clock::time_point now);
  void Failed(const std::string& address, Clock::time_point now);
  std::size_t Addresses() const { return failures_.size(); }
  static constexpr std::size_t kSweepAbove = 256;

 private:
  void Prune(std::deque<Clock::time_point>& failures, Clock::time_point now) const;
  std::map<std::string, std::deque<Clock::time_point>> failures_;
};

class SimplePlayerLoginHandler : public peernet::PlayerLoginHandlerBase {
 public:
  std::uint32_t LoginLogic(const peernet::Login2Server& msg, const peernet::SessionPtr& session,
                           peernet::PlayerPtr& player) override;

  // The address a session counts against: the host it connected from. A session whose transport could
  // not tell shares the one budget of "" with the others like it (the safe side).
  static std::string AddressOf(const peernet::SessionPtr& session) {
    return session ? session->RemoteAddress() : std::string();
  }

 private:
  LoginRateLimiter limiter_;
};

// A random version-4 GUID: 36 characters, lowercase hexadecimal, 8-4-4-4-12.
std::string NewGuidText();

class ERCServerStarter {
 public:
  // Starts the console; true when this call started it. False in Release, when it already runs, and
  // when starting failed (logged; nothing is left half-started).
  static bool ConsoleStart();
  // Hooks the per-frame pump, the GUI pass and the quit into the application's chains (once).
  static void Init();
  static bool IsStart();
  static void Update(float unscaledDelta);
  static void OnGUI();
  static void Stop();
  // Stopped and unhooked, ready to start again. Tests.
  static void ResetForTests();
};

class ERCModuleAdapter : public core::AppModuleBase {
 public:
  void OnCreate() override { ERCServerStarter::ConsoleStart(); }
};

}  // namespace diag
