// The hand-driven peer test components over loopback: the client finds the server, connects on A, logs in
// on S and out on D, and its GUI shows what it found and the connection.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "diag_fixture.h"
#include "diagnostics/test_network_components.h"
#include "peernet/json_reflect_utils.h"
#include "peernet/login_controller.h"
#include "peernet/login_service.h"
#include "peernet/md5_tool.h"
#include "peernet/net_client.h"
#include "peernet/net_server.h"
#include "peernet/player.h"

namespace {

using engine::GuiElementKind;

// Accepts the client component's default account.
class AccountHandler : public peernet::PlayerLoginHandlerBase {
 public:
  // Returns 0 with `player` set, or 102 with `player` left as it came. The password is compared as
  // the MD5 of the account text, which is the form the client component sends.
  std::uint32_t LoginLogic(const peernet::Login2Server& msg, const peernet::SessionPtr& session,
                           peernet::PlayerPtr& player) override {
    if (msg.key != "705928" || msg.password != peernet::MD5Tool::GetObjectMD5("705928")) return 102;
    player = std::make_shared<peernet::Player>(session);
    player->playerID = "tester";
    return 0;
  }
};

class TestNetworkTest : public testing_support::DiagFixture {
 protected:
  void SetUp() override {
    peernet::RegisterLoginService();
    peernet::RegisterLoginController();
    peernet::RegisterDiscoveryTypes();
    peernet::PlayerManager::Clear();
    // Server and client are both tied to loopback before a component is placed, since placing one
    // already starts networking with these settings.
    peernet::NetServer::SetSettings({.bindAddress = "127.0.0.1"});
    peernet::NetClient::SetSettings({.broadcastAddress = "127.0.0.1",
                                     .networks = std::vector<peernet::NetworkInfo>{{"127.0.0.1", "255.0.0.0"}}});
  }
  // These services are static and outlive the fixture, so both ends are stopped before the
  // settings return to their defaults and the players are cleared.
  void TearDown() override {
    peernet::NetClient::Stop();
    peernet::NetServer::Stop();
    peernet::NetServer::SetSettings({});
    peernet::NetClient::SetSettings({});
    peernet::PlayerManager::Clear();
  }
  template <class T>
  T& Place(int port) {
    auto component = std::make_unique<T>();
    // The port has to be set before the component joins the scene: the server's port is read right
    // after placing it, with no frame in between. The scene object takes ownership, so the
    // returned reference is valid as long as that object lives.
    component->port = port;
    return static_cast<T&>(engine::SceneObject::Create("net").AddComponent(std::move(component)));
  }
  // Frames until `done`, a few milliseconds apart so that the network threads get their turn.
  bool FramesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      // Clearing before each frame makes `done` see the labels of that frame alone.
      gui->Clear();
      world->Step(0.016f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Holds the key for exactly one frame, so that a press counts once. It does not clear the GUI
  // record, so labels of this frame are added to those already there.
  void Key(engine::Key key) {
    engine::Input::PressKey(key);
    world->Step(0.016f);
    engine::Input::ReleaseKey(key);
  }
  std::vector<std::string> Labels() { return gui->Texts(GuiElementKind::Label); }
};

TEST_F(TestNetworkTest, DiscoverConnectLogInAndOutByKeys) {
  // Port 0 lets the system pick a free one, and the client is then given the port really in use.
  Place<diag::TestNetworkServer>(0);
  const int port = peernet::NetServer::LocalPort();
  ASSERT_GT(port, 0);
  peernet::NetServer::ServiceManager().Get<peernet::LoginService>()->SetPlayerLoginHandler(
      std::make_shared<AccountHandler>());
  auto& client = Place<diag::TestNetworkClient>(port);
  world->Step(0.016f);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Remote:", "Connect:False"}));
  Key(engine::Key::A);  // no responder yet, so nothing discovered: no connection attempt
  EXPECT_TRUE(log.Contains("no server discovered yet"));

  auto info = peernet::RemoteDeviceInfo::GetLocalDeviceInfo();
  // The responder starts only now, after the first press of A, so that press was certain to find
  // no server.
  ASSERT_TRUE(peernet::NetServer::DiscoverServer().Start(port, *peernet::JsonReflectUtils::ToJson(info), "127.0.0.1"));

  ASSERT_TRUE(FramesUntil([&] { return client.remoteInfo.has_value(); }));
  world->Step(0.016f);
  EXPECT_EQ(Labels().at(0), "Remote:" + client.remoteInfo->ToString());
  Key(engine::Key::A);
  // The size is checked first so that the index is valid, and the label turns True some frames
  // after the key, once the connection is up.
  ASSERT_TRUE(FramesUntil([&] { return Labels().size() == 2 && Labels()[1] == "Connect:True"; }));

  auto* login = peernet::NetClient::ControllerManager().Get<peernet::LoginController>();
  ASSERT_NE(login, nullptr);
  Key(engine::Key::S);
  // Login and logout need an answer from the server, so their effect is awaited over several
  // frames and not expected right after the key.
  ASSERT_TRUE(FramesUntil([&] { return login->IsLogin(); }));
  Key(engine::Key::D);
  ASSERT_TRUE(FramesUntil([&] { return !login->IsLogin(); }));
}

}  // namespace
