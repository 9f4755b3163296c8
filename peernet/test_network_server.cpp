#include "peernet/test_network_server.h"

#include <exception>
#include <memory>

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "peernet/json_reflect_utils.h"
#include "peernet/lan_discovery.h"
#include "peernet/login_service.h"
#include "peernet/md5_tool.h"
#include "peernet/net_server.h"

namespace peernet {
namespace {

// Accepts one account; its password arrives as the digest the client's wrap carries.
class SingleAccountLoginHandler final : public PlayerLoginHandlerBase {
 public:
  SingleAccountLoginHandler(std::string key, const std::string& password)
      : key_(std::move(key)), digest_(MD5Tool::GetObjectMD5(password)) {}

  std::uint32_t LoginLogic(const Login2Server& msg, const SessionPtr& session, PlayerPtr& player) override {
    if (msg.key != key_ || msg.password != digest_) return 102;
    player = std::make_shared<Player>(session);
    // One id per log-in, so that a second client with the same account is not refused as "already online".
    player->playerID = key_ + "-" + std::to_string(++logins_);
    return 0;
  }

 private:
  std::string key_;
  std::string digest_;
  std::uint64_t logins_ = 0;
};

}  // namespace

void TestNetworkServer::OnCreated() {
  // Start makes every registered service anyway (LoginService among them); adding it first only matters
  // to a running server. After a Stop the service manager still points at the stopped network manager,
  // which is gone, so it is not asked to add anything then.
  if (NetServer::NetManager() != nullptr) NetServer::ServiceManager().Add<LoginService>();
  try {
    NetServer::Start(port);
  } catch (const std::exception& e) {
    engine::Debug::LogError("TestNetworkServer: " + engine::ExceptionText(e));
    NetServer::Stop();
    return;
  }
  running_ = true;
  NetServer::NetManager()->OnStopServer.Add(
      engine::HandlerId{this, engine::FunctionKeyOf<&TestNetworkServer::OnServerStopped>()},
      [this] { OnServerStopped(); }, Life());
  if (!account.empty()) {
    if (auto* login = NetServer::ServiceManager().Get<LoginService>())
      login->SetPlayerLoginHandler(std::make_shared<SingleAccountLoginHandler>(account, password));
  }
  // Without a responder the test client could never find this server.
  const int listening = NetServer::LocalPort();
  const auto content = JsonReflectUtils::ToJson(RemoteDeviceInfo::GetLocalDeviceInfo());
  if (!content || !NetServer::DiscoverServer().Start(listening, *content, NetServer::Settings().bindAddress))
    engine::Debug::LogWarning("TestNetworkServer: LAN discovery cannot answer on port " + std::to_string(listening));
}

void TestNetworkServer::OnFrame() {
  if (running_) NetServer::Update(engine::Time::DeltaTime());
}

void TestNetworkServer::OnDestroyed() { Shutdown(); }
void TestNetworkServer::OnQuitting() { Shutdown(); }

void TestNetworkServer::Shutdown() {
  if (!running_) return;
  NetServer::Stop();
  running_ = false;
}

}  // namespace peernet
