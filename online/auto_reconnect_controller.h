#pragma once
// AutoReconnectController: watches the game-server connection and, after a break or a failed connect,
// tries to connect again every DelayTime seconds of real (unscaled) time until it is back; then raises
// EndReconnect, on which the login controller re-sends its login. Static; main thread only.

#include "engine/base/multicast.h"
#include "online/network_events.h"

namespace online {

class AutoReconnectController {
 public:
  static inline engine::CallBack StartReconnect;  // a break started the reconnect loop
  static inline engine::CallBack EndReconnect;    // the connection is back

  // Once only: the connection-state listener and the per-frame step.
  static void Init();
  static void Update();

  static bool Open() { return m_Open; }
  static void SetOpen(bool open) { m_Open = open; }
  static float DelayTime() { return delayTime; }
  static void SetDelayTime(float seconds) { delayTime = seconds < 1 ? 1 : seconds; }  // at least 1 s

  static bool Reconnecting() { return startReconenct; }
  static void ResetForTests();

 private:
  static void OnNetworkConenctStatus(InputNetworkConnectStatusEvent& e);

  static inline bool m_Open = true;
  static inline float delayTime = 3;
  static inline bool startReconenct = false;
  static inline float tempTimer = 0;
  static inline bool isInit = false;
  static inline bool isBreakConenct = false;
};

}  // namespace online
