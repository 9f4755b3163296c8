/*
 * Drives the peer network by hand from two scene components. The client sets up its network end
 * when created, remembers the latest discovered server in remoteInfo and connects to that address
 * on a key press; the server adds its login service and then starts. Each component passes the
 * frame time to its own end's Update in every frame.
 */
#include "diagnostics/test_network_components.h"

#include "engine/gui.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "peernet/login_controller.h"
#include "peernet/login_service.h"
#include "peernet/net_client.h"
#include "peernet/net_server.h"

namespace diag {

void TestNetworkClient::OnCreated() {
  peernet::NetClient::Init(port);
  peernet::NetClient::ControllerManager().Add<peernet::LoginController>();
  peernet::NetClient::DiscoveryServerManager().OnServerDiscover.Add(
      engine::HandlerId{this, engine::FunctionKeyOf<&TestNetworkClient::OnCreated>()},
      [this](const peernet::RemoteTagetInfo& found) { remoteInfo = found; }, Life());
}

void TestNetworkClient::OnDestroyed() {
  // Rebuilds the id used at registration, OnCreated key included; the stored lambda captures this
  // component, so the entry must not outlive it.
  peernet::NetClient::DiscoveryServerManager().OnServerDiscover.Remove(
      engine::HandlerId{this, engine::FunctionKeyOf<&TestNetworkClient::OnCreated>()});
}

void TestNetworkClient::OnFrame() {
  using engine::Input;
  using engine::Key;
  peernet::NetClient::Update(engine::Time::DeltaTime());
  if (Input::GetKeyDown(Key::A)) {
    // Nothing to connect to before a server has answered.
    if (remoteInfo)
      peernet::NetClient::Start(remoteInfo->GetIPAddress());
    else
      engine::Debug::LogWarning("TestNetworkClient: no server discovered yet");
  }
  // Looked up every frame and checked before use, so without the controller the login keys do
  // nothing.
  auto* login = peernet::NetClient::ControllerManager().Get<peernet::LoginController>();
  if (Input::GetKeyDown(Key::S) && login) login->LoginByAccount(account, password);
  if (Input::GetKeyDown(Key::D) && login) login->Logout();
}

void TestNetworkClient::OnGuiPass() {
  engine::GuiLayout::Label("Remote:" + (remoteInfo ? remoteInfo->ToString() : std::string()));
  auto* manager = peernet::NetClient::NetManager();
  // A missing manager reads as not connected.
  engine::GuiLayout::Label(std::string("Connect:") + (manager && manager->IsConnected() ? "True" : "False"));
}

void TestNetworkServer::OnCreated() {
  peernet::NetServer::ServiceManager().Add<peernet::LoginService>();
  peernet::NetServer::Start(port);
}

void TestNetworkServer::OnFrame() { peernet::NetServer::Update(engine::Time::DeltaTime()); }

}  // namespace diag
