/*
 * Drives the static client facade from scene callbacks: creation initialises it and subscribes to
 * its events, and each frame pumps the network and then polls the keys. Discovery answers land in
 * remoteInfo, which the connect key and the GUI pass read. The running_ flag gates the frame work
 * and the shutdown, and is set only once Init has yielded a manager.
 */
#include "peernet/test_network_client.h"

#include "engine/ui/gui.h"
#include "engine/input/input.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "peernet/login_controller.h"
#include "peernet/net_client.h"

namespace peernet {

// Builds the same id from this object and the method each time, so Shutdown can remove exactly
// what OnCreated added without storing a handle.
engine::HandlerId TestNetworkClient::DiscoverHandler() const {
  return engine::HandlerId{this, engine::FunctionKeyOf<&TestNetworkClient::OnServerDiscover>()};
}

void TestNetworkClient::OnCreated() {
  NetClient::Init(port);
  auto* manager = NetClient::NetManager();
  // Returning here leaves running_ false, so later frames and Shutdown do nothing.
  if (manager == nullptr) return;
  running_ = true;
  manager->OnStopClient.Add(engine::HandlerId{this, engine::FunctionKeyOf<&TestNetworkClient::OnClientStopped>()},
                            [this] { OnClientStopped(); }, Life());
  // Init has made every controller already; this only finds it (and says so in the log).
  NetClient::ControllerManager().Add<LoginController>();
  NetClient::DiscoveryServerManager().OnServerDiscover.Add(
      DiscoverHandler(), [this](const RemoteTagetInfo& found) { OnServerDiscover(found); }, Life());
}

void TestNetworkClient::OnServerDiscover(const RemoteTagetInfo& found) { remoteInfo = found; }

void TestNetworkClient::OnFrame() {
  using engine::Input;
  using engine::Key;
  // Only while the facade still runs our client: another client component may have started it again.
  if (!running_) return;
  NetClient::Update(engine::Time::DeltaTime());
  if (Input::GetKeyDown(Key::A)) {
    if (remoteInfo)
      NetClient::Start(remoteInfo->GetIPAddress());
    else
      engine::Debug::LogWarning("TestNetworkClient: no server discovered yet, nothing to connect to");
  }
  auto* login = NetClient::ControllerManager().Get<LoginController>();
  if (login == nullptr) return;
  if (Input::GetKeyDown(Key::S)) login->LoginByAccount(account, password);
  if (Input::GetKeyDown(Key::D)) login->Logout();
}

void TestNetworkClient::OnGuiPass() {
  engine::GuiLayout::Label("Remote:" + (remoteInfo ? remoteInfo->ToString() : std::string()));
  const auto* manager = NetClient::NetManager();
  // Checking running_ first shows False once this component's client has stopped, even if the
  // facade is connected for another component.
  const bool connected = running_ && manager != nullptr && manager->IsConnected();
  engine::GuiLayout::Label(std::string("Connect:") + (connected ? "True" : "False"));
}

void TestNetworkClient::OnDestroyed() { Shutdown(); }
void TestNetworkClient::OnQuitting() { Shutdown(); }

void TestNetworkClient::Shutdown() {
  // Quitting and destruction may both lead here; the second call ends at this test.
  if (!running_) return;
  NetClient::DiscoveryServerManager().OnServerDiscover.Remove(DiscoverHandler());
  NetClient::Stop();
  running_ = false;
}

}  // namespace peernet
