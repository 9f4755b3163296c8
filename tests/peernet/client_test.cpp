// Client controllers, the login controller and the client facade, end to end with discovery on
// loopback.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"
#include "peernet/json_reflect_utils.h"
#include "peernet/login_controller.h"
#include "peernet/net_client.h"
#include "tests/peernet/loopback_fixture.h"

namespace peernet_test_controllers {

// Writes every hook it gets into a shared journal.
struct JournalController : peernet::ClientControllerBase {
  // The manager creates the controller, so the test cannot hand it a list; a static one is shared
  // by all instances instead. It outlives the test, which is why the test clears it first.
  static std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
  }
  void OnInit() override { Journal().push_back("init"); }
  void OnStart() override { Journal().push_back("start"); }
  void OnEnable() override { Journal().push_back("enable"); }
  void OnDisable() override { Journal().push_back("disable"); }
  void OnStop() override { Journal().push_back("stop"); }
};
// Boost.Describe needs the macro in the same namespace as the struct.
BOOST_DESCRIBE_STRUCT(JournalController, (peernet::ClientControllerBase), ())

}  // namespace peernet_test_controllers

namespace {

using peernet::NetClient;
using peernet_test_controllers::JournalController;
using namespace peernet_test_loopback;

TEST(ClientControllers, EnableStartAndStopFollowTheirRules) {
  // The manager creates controllers from registered types, so this must precede the first Get.
  engine::TypeRegistry::Instance().Register<JournalController>();
  auto& journal = JournalController::Journal();
  journal.clear();
  peernet::ClientControllerManager manager;
  manager.Init(nullptr);
  auto* c = manager.Get<JournalController>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(manager.Add<JournalController>(), c);  // logs "Repeat to add service:"
  EXPECT_EQ(manager.Get<peernet::LoginController>(), nullptr);  // not registered in this test

  c->SetEnable(true);
  c->SetEnable(true);  // once
  manager.StartAll();  // already enabled: start only
  c->SetEnable(false);
  c->SetEnable(false);  // twice
  // Enabling twice calls the hook once, but disabling twice calls it twice. StartAll adds no
  // second "enable" because the controller was already enabled.
  EXPECT_EQ(journal, (std::vector<std::string>{"init", "enable", "start", "disable", "disable"}));
  journal.clear();
  manager.StopAll();  // disable even when disabled, then stop
  EXPECT_EQ(journal, (std::vector<std::string>{"disable", "stop"}));
  // StopAll also lets go of the controllers, so the pointer c must not be used from here on.
  EXPECT_EQ(manager.Get<JournalController>(), nullptr);
}

TEST(NetClientFacade, StartBeforeInitThrowsAndUpdateDoesNothing) {
  NetClient::Update(0.016f);
  // Caught by hand because the message text is checked as well as the type. FAIL returns from the
  // test, so a missing exception cannot slip through.
  try {
    NetClient::Start("127.0.0.1");
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "no SetNetworkServerManager!");
  }
}

// The wrapped text is a four-digit length, a body of that length and a 32-character key. The bad
// texts below break this in turn: too short for the length, not a number, negative, longer than
// the text, and "0004abcd", whose body is complete but has no key after it.
TEST(LoginWrap, LengthFieldHasFourDigitsAndTheKeyIsTheLast32) {
  const std::string wrapped = peernet::LoginPassword::Wrap("705928");
  ASSERT_GT(wrapped.size(), 36u);
  const int length = std::stoi(wrapped.substr(0, 4));
  EXPECT_EQ(wrapped.size(), 4u + static_cast<std::size_t>(length) + 32u);
  // What comes back is the MD5 text of the password, never the password itself.
  EXPECT_EQ(peernet::LoginPassword::Unwrap(wrapped), peernet::MD5Tool::GetObjectMD5("705928"));
  EXPECT_TRUE(peernet::LoginPassword::Wrap("").empty());
  // Texts that do not unwrap throw (the server answers 104), never read out of bounds.
  for (const char* bad : {"", "12", "abcdxyz", "-001abc", "9999short", "0004abcd"})
    EXPECT_THROW(peernet::LoginPassword::Unwrap(bad), std::exception) << bad;
}

// Runs server, discovery and client in one process on loopback. They are static facades, so SetUp
// registers the types before starting them and TearDown stops them and restores the default
// settings for later tests.
class NetClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestTypes();
    peernet::RegisterLoginController();
    peernet::RegisterDiscoveryTypes();
    peernet::PlayerManager::Clear();
    peernet::NetServer::SetSettings({.bindAddress = "127.0.0.1"});
    // Port 0 lets the system choose a free one; LocalPort then tells which, and discovery uses the
    // same number.
    peernet::NetServer::Start(0);
    port = peernet::NetServer::LocalPort();
    peernet::NetServer::ServiceManager().Get<peernet::LoginService>()->SetPlayerLoginHandler(
        std::make_shared<TestLoginHandler>());
    auto info = peernet::RemoteDeviceInfo::GetLocalDeviceInfo();
    ASSERT_TRUE(peernet::NetServer::DiscoverServer().Start(port, *peernet::JsonReflectUtils::ToJson(info), "127.0.0.1"));
    // Limits discovery to loopback: the broadcast address and the network list are fixed instead
    // of taken from the machine.
    NetClient::SetSettings({.broadcastAddress = "127.0.0.1",
                            .networks = std::vector<peernet::NetworkInfo>{{"127.0.0.1", "255.0.0.0"}}});
  }
  void TearDown() override {
    NetClient::Stop();
    peernet::NetServer::Stop();
    peernet::NetServer::SetSettings({});
    NetClient::SetSettings({});
    peernet::PlayerManager::Clear();
  }
  // Server and client are both driven from this thread, so a test must wait through this loop; a
  // plain blocking wait would stop the side it is waiting for. It gives up after five seconds and
  // returns false.
  bool Frames(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      peernet::NetServer::Update(0.016f);
      NetClient::Update(0.016f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  int port = 0;
};

TEST_F(NetClientTest, DiscoverConnectLogInAndOut) {
  int inits = 0;
  // The address of the local counter serves as the handler's identity, and the same id removes it
  // before the counter goes out of scope.
  NetClient::OnInit().Add(engine::HandlerId{&inits, nullptr}, [&] { ++inits; });
  NetClient::Init(port);
  NetClient::OnInit().Remove(engine::HandlerId{&inits, nullptr});
  EXPECT_EQ(inits, 1);
  std::optional<peernet::RemoteTagetInfo> remote;
  NetClient::DiscoveryServerManager().OnServerDiscover.Add(
      engine::HandlerId{&remote, nullptr}, [&](const peernet::RemoteTagetInfo& t) { remote = t; });
  // Discovery has to work before any connection exists, which the next check confirms.
  ASSERT_TRUE(Frames([&] { return remote.has_value(); }));
  EXPECT_FALSE(NetClient::NetManager()->IsConnected());

  NetClient::Start(remote->GetIPAddress());
  ASSERT_TRUE(Frames([&] { return NetClient::NetManager()->IsConnected(); }));
  auto* login = NetClient::ControllerManager().Get<peernet::LoginController>();
  ASSERT_NE(login, nullptr);
  EXPECT_TRUE(login->Enable());
  std::vector<std::uint32_t> codes;
  login->Onlogin.Add(engine::HandlerId{&codes, nullptr}, [&](const peernet::Login2Client& m) { codes.push_back(m.code); });

  login->LoginByAccount("tester", "wrong");
  ASSERT_TRUE(Frames([&] { return codes.size() == 1; }));
  // 102 is the answer to a wrong password, and the login state must stay false.
  EXPECT_EQ(codes[0], 102u);
  EXPECT_FALSE(login->IsLogin());
  // Logs in again with the remembered account, so a second answer arrives although no credentials
  // are passed.
  login->ReLogin();  // the stored (wrong) credentials again
  ASSERT_TRUE(Frames([&] { return codes.size() == 2; }));
  login->LoginByAccount("tester", "secret");
  ASSERT_TRUE(Frames([&] { return login->IsLogin(); }));
  ASSERT_NE(NetClient::Player(), nullptr);
  EXPECT_EQ(NetClient::Player()->playerID, "p1");
  ASSERT_NE(NetClient::Player()->GetData<peernet::AppData>(), nullptr);

  login->Logout();
  // The logout takes effect once the frames have run, and the client's player must be gone with
  // it.
  ASSERT_TRUE(Frames([&] { return !login->IsLogin(); }));
  EXPECT_EQ(NetClient::Player(), nullptr);
}

TEST(LoginControllerAnswers, AnEmptyIdBecomes001) {
  peernet::PlayerManager::Clear();
  peernet::LoginController controller;
  auto session = std::make_shared<peernet::Session>(4);
  // Left at its defaults: the code counts as success and the player id is empty.
  auto answer = std::make_shared<peernet::Login2Client>();
  // Calls the handler directly, without a network. An empty id must not be stored as it is, so the
  // player is filed under "001".
  controller.OnLoginEvent(peernet::NetMessageData("Login2Client", session, answer));
  EXPECT_TRUE(controller.IsLogin());
  auto player = peernet::PlayerManager::GetPlayer(session);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->playerID, "001");
  peernet::PlayerManager::Clear();
}

}  // namespace
