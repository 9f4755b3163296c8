/*
 * Turns connection-state events into a retry loop. The event handler only sets flags and raises
 * the callbacks; the per-frame Update reads those flags and calls NetworkManager::Connect on a
 * timer. A Connected event ends the loop, so the result of an attempt comes back through the same
 * handler.
 */
#include "online/auto_reconnect_controller.h"

#include "core/app/application_manager.h"
#include "core/input/input_manager.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "online/bus_listener.h"
#include "online/network_manager.h"

namespace online {

namespace {
std::string StateName(NetworkState s) {
  switch (s) {
    case NetworkState::Connected: return "Connected";
    case NetworkState::Connecting: return "Connecting";
    case NetworkState::ConnectBreak: return "ConnectBreak";
    case NetworkState::FaildToConnect: return "FaildToConnect";
    case NetworkState::NetworkError: return "NetworkError";
  }
  return std::to_string(static_cast<int>(s));
}
}  // namespace

void AutoReconnectController::Init() {
  // The states are heard on the bus, which the front's Dispose clears: an Init after the front was made
  // again listens again (once).
  bus_listener::Listen<InputNetworkConnectStatusEvent, &AutoReconnectController::OnNetworkConenctStatus>();
  // isInit guards only the per-frame step, because that subscription must not be added twice.
  if (isInit) return;
  isInit = true;
  core::ApplicationManager::s_OnApplicationUpdate.Add<&AutoReconnectController::Update>();
}

void AutoReconnectController::OnNetworkConenctStatus(InputNetworkConnectStatusEvent& e) {
  const std::string state = StateName(e.m_status);
  engine::Debug::Log("OnNetworkConenctStatus :" + state);
  switch (e.m_status) {
    case NetworkState::ConnectBreak:
    case NetworkState::FaildToConnect:
      // A failed retry reports a failure again; the flag makes one outage raise StartReconnect at
      // most once.
      if (isBreakConenct) {
        engine::Debug::LogWarning("OnNetworkConenctStatus :" + state + " True");
        return;
      }
      isBreakConenct = true;
      engine::Debug::LogWarning("OnNetworkConenctStatus :" + state + " True");
      // Set even while closed, so a later SetOpen(true) lets Update start retrying.
      startReconenct = true;
      if (m_Open && StartReconnect) StartReconnect.Raise();
      break;
    case NetworkState::Connected:
      isBreakConenct = false;
      startReconenct = false;
      if (m_Open && EndReconnect) EndReconnect.Raise();
      break;
    default:
      break;
  }
}

void AutoReconnectController::Update() {
  if (!m_Open || !startReconenct) return;
  // With delayTime 3 and frames of 0.5 s, one update connects, six count 3 down to 0, and the next
  // connects again.
  if (tempTimer <= 0) {
    tempTimer = delayTime;
    NetworkManager::Connect();
  } else {
    tempTimer -= engine::Time::UnscaledDeltaTime();
  }
}

void AutoReconnectController::ResetForTests() {
  if (isInit) core::ApplicationManager::s_OnApplicationUpdate.Remove<&AutoReconnectController::Update>();
  bus_listener::Stop<InputNetworkConnectStatusEvent, &AutoReconnectController::OnNetworkConenctStatus>();
  StartReconnect.Clear();
  EndReconnect.Clear();
  m_Open = true;
  delayTime = 3;
  startReconenct = false;
  tempTimer = 0;
  isInit = false;
  isBreakConenct = false;
}

}  // namespace online
