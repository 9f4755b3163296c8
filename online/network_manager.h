#pragma once
// NetworkManager: the static front of the game-server client. It builds one codec and transport pair,
// points it at the server, connects, sends through the codec, and hands what the other threads report
// (received messages, connection states) to the game once per frame on the main thread, as input events
// (InputNetworkMessageEvent, InputNetworkConnectStatusEvent). Received heartbeats go to the heartbeat
// instead when one is set up.
//
// Update swaps the received messages out under their lock and dispatches them outside it, so the receive
// side never waits for the game's handlers. States are taken one at a time off a main-thread list before
// each is dispatched: a throwing handler neither sees its state again nor loses the ones after it (they
// follow on the next frame), and a state reported by a handler is dispatched in the same pass.
//
// A second Init disposes the first pair (and the heartbeat) and subscribes afresh. Dispose joins every
// thread of the pair and of the heartbeat before it returns.

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/json/json_value.h"
#include "engine/reflect/type_registry.h"
#include "online/heart_beat.h"
#include "online/msg_compress.h"
#include "online/network_interface.h"
#include "online/network_types.h"

namespace online {

class NetworkManager {
 public:
  // By class names from the registry of creatable types; the transport speaks TCP.
  static void Init(const std::string& networkInterfaceName, const std::string& socketName = "SocketService");
  template <class T, class T1>
  static void Init(std::shared_ptr<const MsgCompressBase> msgCompress, ProtocolType protocolType) {
    auto codec = std::make_unique<T>();
    auto transport = std::make_unique<T1>();
    Install(std::move(codec), std::move(transport), std::move(msgCompress), protocolType);
  }
  template <class T, class T1>
  static void Init(ProtocolType protocolType) {
    Init<T, T1>(nullptr, protocolType);
  }
  // The codec T over the plain socket transport.
  template <class T>
  static void Init(ProtocolType protocolType);
  template <class T>
  static void InitHeartBeat(int spaceTime) {
    SetHeartBeat(std::make_unique<T>(), spaceTime, true);
  }
  // The heartbeat without its threads: the caller runs the ticks (tests).
  static HeartBeatBase& InitManualHeartBeat(int spaceTime);

  static void SetServer(const std::string& IP, int port);
  static void SetDomain(const std::string& url, int port);
  static void Connect();
  static void DisConnect();
  static bool IsConnect();

  static void SendMessage(std::span<const std::uint8_t> msg);
  static void SendMessage(const std::string& messageType, core::JsonObject& data);
  static void SendMessage(core::JsonObject& data);

  static bool GetHeartBeatMessage();
  static void Dispose();

  // Layer callbacks (any thread).
  static void ReceviceMeaasge(NetWorkMessage message);
  static void ConnectStatusChange(NetworkState status);
  // Per frame, main thread.
  static void Update();

  static INetworkInterface* Network() { return s_network.get(); }
  static HeartBeatBase* HeartBeat() { return s_heatBeat.get(); }
  static void ResetForTests();

 private:
  static void Install(std::unique_ptr<INetworkInterface> codec, std::unique_ptr<SocketBase> transport,
                      std::shared_ptr<const MsgCompressBase> msgCompress, ProtocolType protocolType);
  static void SetHeartBeat(std::unique_ptr<HeartBeatBase> heartBeat, int spaceTime, bool threads);
  static void NetInit();

  static inline std::unique_ptr<INetworkInterface> s_network;
  static inline std::unique_ptr<HeartBeatBase> s_heatBeat;

  static inline std::mutex s_statusLock;  // guards s_statusList
  static inline std::vector<NetworkState> s_statusList;
  static inline std::deque<NetworkState> s_statusPending;  // main thread: taken, not yet dispatched
  static inline std::mutex s_messageLock;  // guards s_messageList
  static inline std::vector<NetWorkMessage> s_messageList;
  static inline std::vector<NetWorkMessage> s_messageDrain;  // main thread
  static inline std::mutex s_heartBeatLock;  // guards s_messageListHeartBeat
  static inline std::deque<NetWorkMessage> s_messageListHeartBeat;
};

}  // namespace online

#include "online/socket_service.h"

template <class T>
void online::NetworkManager::Init(ProtocolType protocolType) {
  Init<T, SocketService>(nullptr, protocolType);
}
