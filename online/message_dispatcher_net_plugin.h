#pragma once
// MessageDispatcherNetPlugin: makes a plug-in client usable by the game. It queues what the network threads
// report (received messages, connection states) and, once per frame on the main thread, runs the client's
// per-frame step and raises the queue as network input events (InputNetworkMessageEvent,
// InputNetworkConnectStatusEvent), messages before the states queued in the same frame, each in arrival
// order. The application's quit disconnects and disposes the client.
//
// The two queues are shared by every dispatcher of the process. They are swapped out under their locks and
// raised outside them, so a network thread never waits for the game's handlers and a handler may report
// states itself. A message handler that throws is logged with the message's type and content and the others
// still run; a state handler that throws leaves the frame's step (as an unguarded chain does), and the states
// after it follow on the next frame: none is raised twice.

#include <deque>
#include <mutex>
#include <vector>

#include "online/net_plugin_base.h"

namespace online {

class MessageDispatcherNetPlugin : public NetPluginBase {
 public:
  ~MessageDispatcherNetPlugin() override { Unhook(); }

  void Init(std::span<const engine::Value> paramArray) override;
  void OnConnectStateChange(NetworkState status) override;
  void OnReceiveMsg(const NetWorkMessage& message) override;
  void OnDispose() override { Unhook(); }

  void EngineUpdate();
  void OnApplicationQuit();
  static void Dispatch(NetWorkMessage& message);
  static void Dispatch(NetworkState status);

  // Empties the shared queues (tests).
  static void ResetForTests();

 private:
  void Unhook();

  bool m_hooked = false;
  static inline std::mutex s_messageLock;  // guards s_messageList
  static inline std::vector<NetWorkMessage> s_messageList;
  static inline std::mutex s_statusLock;  // guards s_statusList
  static inline std::vector<NetworkState> s_statusList;
  static inline std::deque<NetworkState> s_statusPending;  // main thread: taken, not yet raised
};

}  // namespace online
