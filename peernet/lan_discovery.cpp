/*
 * Runs both ends of LAN discovery over UDP: responders that answer one exact probe with prepared
 * bytes, and probers that send the probe periodically and queue whatever comes back. The
 * background threads touch only the sockets, the prepared bytes and a locked queue.
 * DiscoveryPeerManager::Update drains that queue on its caller's thread, parses the JSON and
 * raises the found and lost events there. A peer stays listed as long as its answers keep
 * resetting its countdown.
 */
#include "peernet/lan_discovery.h"

#include <functional>

#include "engine/base/application.h"
#include "engine/reflect/type_registry.h"
#include "peernet/json_reflect_utils.h"
#include "peernet/net_debug.h"

namespace peernet {

// The result goes into RemoteDeviceInfo and counts in its equality and hash, so a changed number
// makes the same device compare as a different one. A platform without a case gets 13, the Linux
// player's number.
std::int32_t PlatformCode() {
  switch (engine::Application::Platform()) {
    case engine::RuntimePlatform::OSXEditor: return 0;
    case engine::RuntimePlatform::OSXPlayer: return 1;
    case engine::RuntimePlatform::WindowsPlayer: return 2;
    case engine::RuntimePlatform::WindowsEditor: return 7;
    case engine::RuntimePlatform::IPhonePlayer: return 8;
    case engine::RuntimePlatform::Android: return 11;
    case engine::RuntimePlatform::LinuxPlayer: return 13;
    case engine::RuntimePlatform::LinuxEditor: return 16;
  }
  return 13;
}

RemoteDeviceInfo RemoteDeviceInfo::GetLocalDeviceInfo() {
  RemoteDeviceInfo info;
  info.appName = engine::Application::ProductName();
  info.appVersion = engine::Application::Version();
  info.deviceName = platform::HostName();
  info.deviceModel = platform::MachineModel();
  info.platform = PlatformCode();
  return info;
}

// Mixes exactly the five fields operator== compares, so equal infos hash equally; otherData must
// stay out of both. Multiplying by 31 at each step makes the order of the fields matter.
std::size_t RemoteDeviceInfo::Hash() const {
  std::size_t h = std::hash<std::string>{}(appName);
  for (const auto* s : {&appVersion, &deviceName, &deviceModel}) h = h * 31 + std::hash<std::string>{}(*s);
  return h * 31 + std::hash<std::int32_t>{}(platform);
}

std::string RemoteTagetInfo::ToString() const {
  return "Name:" + info.appName + " Ip:" + address + "," + addressV6 + " port:" + std::to_string(port);
}

std::vector<NetworkInfo> NetUtils::GetAllLocalNetworks() {
  std::vector<NetworkInfo> out;
  for (const auto& a : platform::LocalIPv4Addresses()) out.push_back({a.address, a.netmask});
  return out;
}

std::vector<NetworkInfo> NetUtils::GetAllLocalNetworks(NetworkInterfaceType interfaceType) {
  std::vector<NetworkInfo> out;
  for (const auto& a : platform::LocalIPv4Addresses())
    if (a.type == interfaceType) out.push_back({a.address, a.netmask});
  return out;
}

// ---- responder ----

bool UDPDiscoverServer::Start(int port, const std::string& content, const std::string& bindAddress) {
  // Ends the thread of an earlier Start before responseData_ is rewritten, because that thread
  // reads it without a lock.
  Close();
  responseData_.assign(content.begin(), content.end());
  if (!socket_.Open(bindAddress, port)) return false;
  receiveThread_.Start(std::chrono::milliseconds(0), [this] {
    auto datagram = socket_.Receive(50);
    if (!datagram) return;
    const std::string_view text(reinterpret_cast<const char*>(datagram->data.data()), datagram->data.size());
    if (text != UDPKey) return;  // exactly the probe: case and length
    socket_.SendTo(datagram->address, datagram->port, responseData_);
  });
  return true;
}

void UDPDiscoverServer::Close() {
  // The receive loop uses the socket, so it has to end before the socket closes.
  receiveThread_.Stop();
  socket_.Close();
}

bool UDPDiscoverServerManager::Start(int port, const std::string& content, const std::string& bindAddress) {
  auto server = std::make_unique<UDPDiscoverServer>();
  const bool ok = server->Start(port, content, bindAddress);
  // Kept even when the start failed, so Count() includes it until Close().
  udpDisServer_.push_back(std::move(server));
  return ok;
}

void UDPDiscoverServerManager::Close() {
  for (auto& s : udpDisServer_) s->Close();
  udpDisServer_.clear();
}

// ---- prober ----

UDPDiscoverClient::~UDPDiscoverClient() {
  // Both loops capture this and use the socket and the queue, so they end before those members are
  // destroyed.
  sendThread_.Stop();
  receiveThread_.Stop();
}

bool UDPDiscoverClient::Start(const NetworkInfo& network, int port, const std::string& broadcastAddress) {
  network_ = network;
  port_ = port;
  broadcastAddress_ = broadcastAddress;
  // Port 0 lets the system choose a free local port; a responder replies to the address and port
  // the probe came from.
  if (!socket_.Open(network.IPAddress, 0)) return false;
  receiveThread_.Start(std::chrono::milliseconds(0), [this] {
    auto datagram = socket_.Receive(50);
    if (!datagram) return;
    std::lock_guard lock(queue_lock_);
    packDatas_.push_back({datagram->address, datagram->port, std::string(datagram->data.begin(), datagram->data.end())});
    // On overflow the whole queue goes, the newest entry included: the 10001st datagram leaves it
    // empty. Servers still running answer a later probe, so they turn up again.
    if (packDatas_.size() > kMaxQueued) packDatas_.clear();
  });
  sendThread_.Start(std::chrono::milliseconds(kSendInterval), [this] { Send(UDPKey); });
  return true;
}

void UDPDiscoverClient::Send(std::string_view content) {
  const std::vector<std::uint8_t> bytes(content.begin(), content.end());
  socket_.SendTo(broadcastAddress_, port_, bytes);  // nothing once the socket is closed
}

bool UDPDiscoverClient::GetMessage(UDPPackData& data) {
  std::lock_guard lock(queue_lock_);
  // Cleared before the empty check, so a false return never leaves an earlier message in data.
  data = {};
  if (packDatas_.empty()) return false;
  data = std::move(packDatas_.front());
  packDatas_.pop_front();
  return true;
}

void UDPDiscoverClient::Close() {
  if (closed_) return;
  closed_ = true;
  NetDebug::Log("UDPDiscoverClient.Close");
  sendThread_.Stop();
  receiveThread_.Stop();
  socket_.Close();
}

// ---- peer manager ----

DiscoveryPeerManager::DiscoveryPeerManager() : networkInfos_(NetUtils::GetAllLocalNetworks()) {}

void DiscoveryPeerManager::Start(int port) {
  for (const auto& network : networkInfos_) {
    auto client = std::make_unique<UDPDiscoverClient>();
    // An interface whose socket cannot be opened is skipped, and the others still probe.
    if (client->Start(network, port, broadcastAddress_)) uDPDiscoverClients_.push_back(std::move(client));
  }
}

// Takes at most one answer per prober in each call, so a backlog drains over several frames.
// Expiry is tested before the countdown: with timeOut 3 and deltaTime 1, an answer's own call
// leaves 2, the next two leave 1 and 0, and the fourth removes the peer.
void DiscoveryPeerManager::Update(float deltaTime) {
  for (auto& client : uDPDiscoverClients_) {
    UDPPackData data;
    if (!client->GetMessage(data)) continue;
    auto info = JsonReflectUtils::FromJson<RemoteDeviceInfo>(data.data);
    if (!info) continue;
    Add(*info, data);
  }
  // Lost peers are collected first and announced after the loop, so a handler sees the list
  // without them and cannot disturb the iteration.
  std::vector<RemoteTagetInfo> lost;
  for (auto it = discoverPeers_.begin(); it != discoverPeers_.end();) {
    if (it->timeOut <= 0) {
      lost.push_back(std::move(*it));
      it = discoverPeers_.erase(it);
    } else {
      it->timeOut -= deltaTime;
      ++it;
    }
  }
  for (const auto& entry : lost) OnServerLoseFind(entry);
}

void DiscoveryPeerManager::Add(const RemoteDeviceInfo& deviceInfo, const UDPPackData& from) {
  // IPv6 text contains a colon and dotted IPv4 text does not, which decides the address field to
  // fill.
  const bool v6 = from.address.find(':') != std::string::npos;
  // Matching on the device info alone gives a server heard through several interfaces one entry. A
  // repeat answer refreshes the countdown and that family's address, but keeps the first port and
  // raises no event.
  for (auto& known : discoverPeers_) {
    if (!(known.info == deviceInfo)) continue;
    known.timeOut = timeOut_;
    (v6 ? known.addressV6 : known.address) = from.address;
    return;
  }
  RemoteTagetInfo entry(deviceInfo);
  (v6 ? entry.addressV6 : entry.address) = from.address;
  entry.port = from.port;
  entry.timeOut = timeOut_;
  // Stored before the event, so a handler that calls GetDiscoverPeers already finds the new peer.
  discoverPeers_.push_back(entry);
  OnServerDiscover(entry);
}

// Stops the probing but leaves discoverPeers_ alone; further Update calls still count those
// entries down and report them lost.
void DiscoveryPeerManager::Close() {
  for (auto& client : uDPDiscoverClients_) client->Close();
  uDPDiscoverClients_.clear();
}

std::vector<RemoteTagetInfo> DiscoveryPeerManager::GetDiscoverPeers() const { return discoverPeers_; }

void RegisterDiscoveryTypes() { engine::TypeRegistry::Instance().Register<RemoteDeviceInfo>(); }

}  // namespace peernet
