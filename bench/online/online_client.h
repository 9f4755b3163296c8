#pragma once
// What the round-trip benchmarks share: a data root of their own, a client session that starts from and
// leaves behind a clean client, and frame stepping with a deadline.
//
// The client is static (the network front, the typed messages, the resend queue, login, payment, the
// protection switch), and the benchmarks run in one process in random order, several times each. So every
// session resets all of it on entry, whatever an earlier benchmark left, and again on exit, on every path:
// the listeners a benchmark adds hold references into its own stack and must be gone when it returns.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/app/application_manager.h"
#include "core/data/record_manager.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "online/encryption.h"
#include "online/json_message.h"
#include "online/login_game_controller.h"
#include "online/login_seam.h"
#include "online/network_manager.h"
#include "online/pay_re_send.h"
#include "online/payment_verification.h"
#include "online/register_online.h"
#include "online/resend_message_manager.h"

namespace benchsupport {

using Clock = std::chrono::steady_clock;

inline void Step() { core::ApplicationManager::s_OnApplicationUpdate.Raise(); }

// Steps frames until `done` holds; past `limit` the benchmark is skipped with `what` and false returned, so
// a broken run reports instead of hanging.
template <class Done>
bool StepUntil(benchmark::State& state, Done&& done, Clock::duration limit, const char* what) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) {
      state.SkipWithError(what);
      return false;
    }
    Step();
  }
  return true;
}

// A data root of its own, so that the records written here never meet a player's or another benchmark's.
class ScratchRoot {
 public:
  ScratchRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "online_bench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    engine::Application::SetDataRoot(path_);
    core::RecordManager::CleanCache();
  }
  ~ScratchRoot() {
    core::RecordManager::CleanCache();
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;

 private:
  std::filesystem::path path_;
};

// Every static of the client the benchmarks start, back to its state before the first Init.
inline void ResetClient() {
  online::PayReSend::ResetForTests();
  online::PaymentVerificationManager::ResetForTests();
  online::NetworkVerificationImplement::ResetForTests();
  online::LoginGameController::ResetForTests();
  online::ResendMessageManager::ResetForTests();
  online::NetworkManager::ResetForTests();
  online::JsonMessageProcessingController::ResetForTests();
  online::EncryptionService::ResetForTests();
  online::EncryptionService::SetIsSecret(false);  // plain requests, as the fake servers here expect
  online::LoginSeam::OnUserLogin.Clear();
}

// A clean client for the length of one benchmark call. Declare it after the fake server, so that the client
// is reset (and disconnected) before the server goes.
class ClientSession {
 public:
  ClientSession() {
    engine::Debug::SetConsoleEcho(false);
    online::RegisterOnlineServices();
    ResetClient();
  }
  ~ClientSession() { ResetClient(); }
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;
};

}  // namespace benchsupport
