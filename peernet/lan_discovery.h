#pragma once
// LAN discovery. A server runs a UDP responder on its TCP port number that answers the exact probe
// "UDPDiscover" with the JSON of its RemoteDeviceInfo; a client probes every 700 ms from each up,
// non-loopback IPv4 interface address, keeps the servers it hears from and forgets one that has been
// silent for `timeOut` (3) seconds.
//
// The probe target (255.255.255.255 by default), the responder's bind address and the list of local
// interface addresses are settings, so that tests run on loopback alone. Answers are untrusted: they
// are parsed with the bounded JSON mapper and only identify a server, they do not authenticate it.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "engine/base/multicast.h"
#include "peernet/periodic_thread.h"
#include "platform/udp_socket.h"

namespace peernet {

inline constexpr std::string_view UDPKey = "UDPDiscover";

struct RemoteDeviceInfo {
  std::string appName;
  std::string appVersion;
  std::string deviceName;
  std::string deviceModel;
  std::int32_t platform = 0;
  std::map<std::string, std::string> otherData;

  static RemoteDeviceInfo GetLocalDeviceInfo();
  // `otherData` does not count.
  friend bool operator==(const RemoteDeviceInfo& a, const RemoteDeviceInfo& b) {
    return a.appName == b.appName && a.appVersion == b.appVersion && a.deviceName == b.deviceName &&
           a.deviceModel == b.deviceModel && a.platform == b.platform;
  }
  std::size_t Hash() const;
};
BOOST_DESCRIBE_STRUCT(RemoteDeviceInfo, (), (appName, appVersion, deviceName, deviceModel, platform, otherData))

// The engine's platform code: Linux player 13, Android 11, ...
std::int32_t PlatformCode();

struct RemoteTagetInfo {
  explicit RemoteTagetInfo(RemoteDeviceInfo deviceInfo) : info(std::move(deviceInfo)) {}
  RemoteDeviceInfo info;
  std::string address;    // IPv4, of the last answer
  std::string addressV6;  // IPv6, of the last answer of that family
  int port = 0;           // of the first answer
  float timeOut = 1.5f;

  const std::string& GetIPAddress() const { return address.empty() ? addressV6 : address; }
  friend bool operator==(const RemoteTagetInfo& a, const RemoteTagetInfo& b) { return a.info == b.info && a.port == b.port; }
  // "Name:" + appName + " Ip:" + v4 + "," + v6 + " port:" + port.
  std::string ToString() const;
};

struct NetworkInfo {
  std::string IPAddress;
  std::string SubnetMask;
};

using NetworkInterfaceType = platform::InterfaceType;

class NetUtils {
 public:
  // Every IPv4 unicast address of every interface that is up and not a loopback, in the system's order.
  static std::vector<NetworkInfo> GetAllLocalNetworks();
  // The same, of the interfaces of one type only (so Loopback gives none).
  static std::vector<NetworkInfo> GetAllLocalNetworks(NetworkInterfaceType interfaceType);
};

struct UDPPackData {
  std::string address;
  int port = 0;
  std::string data;
};

// One responder.
class UDPDiscoverServer {
 public:
  ~UDPDiscoverServer() { Close(); }
  // False when the port cannot be bound.
  bool Start(int port, const std::string& content, const std::string& bindAddress = {});
  void Close();
  int LocalPort() const { return socket_.LocalPort(); }

 private:
  platform::UdpSocket socket_;
  std::vector<std::uint8_t> responseData_;
  PeriodicThread receiveThread_;
};

class UDPDiscoverServerManager {
 public:
  bool Start(int port, const std::string& content, const std::string& bindAddress = {});
  void Close();
  std::size_t Count() const { return udpDisServer_.size(); }

 private:
  std::vector<std::unique_ptr<UDPDiscoverServer>> udpDisServer_;
};

// One prober, bound to one interface address.
class UDPDiscoverClient {
 public:
  static constexpr int kSendInterval = 700;  // ms
  static constexpr std::size_t kMaxQueued = 10000;

  ~UDPDiscoverClient();
  bool Start(const NetworkInfo& network, int port, const std::string& broadcastAddress = "255.255.255.255");
  void Send(std::string_view content);
  bool GetMessage(UDPPackData& data);
  void Close();

 private:
  platform::UdpSocket socket_;
  std::string broadcastAddress_;
  int port_ = 0;
  NetworkInfo network_;
  std::mutex queue_lock_;  // guards packDatas_
  std::deque<UDPPackData> packDatas_;
  PeriodicThread sendThread_;
  PeriodicThread receiveThread_;
  bool closed_ = false;
};

class DiscoveryPeerManager {
 public:
  // The interface addresses are listed now (NetUtils::GetAllLocalNetworks) unless given.
  DiscoveryPeerManager();
  explicit DiscoveryPeerManager(std::vector<NetworkInfo> networkInfos) : networkInfos_(std::move(networkInfos)) {}

  void SetBroadcastAddress(std::string address) { broadcastAddress_ = std::move(address); }
  void Start(int port);
  // Main thread, every frame.
  void Update(float deltaTime);
  void Close();
  void SetTimeOut(float timeOut) { timeOut_ = timeOut; }
  std::vector<RemoteTagetInfo> GetDiscoverPeers() const;
  std::size_t ProberCount() const { return uDPDiscoverClients_.size(); }

  engine::Multicast<const RemoteTagetInfo&> OnServerDiscover;
  engine::Multicast<const RemoteTagetInfo&> OnServerLoseFind;

 private:
  void Add(const RemoteDeviceInfo& deviceInfo, const UDPPackData& from);

  std::vector<RemoteTagetInfo> discoverPeers_;  // keyed by `info`, in the order found
  float timeOut_ = 3.0f;
  std::vector<NetworkInfo> networkInfos_;
  std::string broadcastAddress_ = "255.255.255.255";
  std::vector<std::unique_ptr<UDPDiscoverClient>> uDPDiscoverClients_;
};

// Registers RemoteDeviceInfo with the type registry (for the JSON mapper).
void RegisterDiscoveryTypes();

}  // namespace peernet
