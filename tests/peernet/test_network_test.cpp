// The hand-driven test client and server components in a world, on loopback: keys pressed through the
// engine's input feed, what they show read back from the recording GUI, and everything stopped when the
// objects go.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/application.h"
#include "engine/ui/gui.h"
#include "engine/ui/gui_recorder.h"
#include "engine/input/input.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "peernet/login_controller.h"
#include "peernet/net_client.h"
#include "peernet/net_server.h"
#include "peernet/player.h"
#include "peernet/register_types.h"
#include "peernet/test_network_client.h"
#include "peernet/test_network_server.h"
#include "platform/udp_socket.h"
#include "tests/peernet/raw_peer.h"
#include "tests/support/log_capture.h"

namespace {

using engine::GuiElementKind;
using engine::Input;
using engine::Key;
using peernet::NetClient;
using peernet::NetServer;

std::size_t ThreadCount() {
  // ThreadSanitizer starts a helper thread of its own with the process's first new thread: start one
  // first, so that the helper is there in every count and never looks like a thread left running.
  std::thread([] {}).join();
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// True when a responder on `port` answers the probe.
bool DiscoveryAnswers(int port) {
  platform::UdpSocket s;
  if (!s.Open("127.0.0.1", 0)) return false;
  const std::string probe = "UDPDiscover";
  s.SendTo("127.0.0.1", port, std::vector<std::uint8_t>(probe.begin(), probe.end()));
  return s.Receive(300).has_value();
}

class TestNetworkComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    peernet::RegisterPeernetTypes();
    peernet::PlayerManager::Clear();
    Input::Reset();
    engine::Gui::ResetForTests();
    engine::Gui::SetBackend(gui_);
    // Loopback only: the server listens and answers discovery on 127.0.0.1, the client probes it there.
    NetServer::SetSettings({.bindAddress = "127.0.0.1"});
    NetClient::SetSettings({.broadcastAddress = "127.0.0.1",
                            .networks = std::vector<peernet::NetworkInfo>{{"127.0.0.1", "255.0.0.0"}}});
  }
  void TearDown() override {
    NetClient::Stop();
    NetServer::Stop();
    NetClient::SetSettings({});
    NetServer::SetSettings({});
    engine::Gui::ResetForTests();
    Input::Reset();
    peernet::PlayerManager::Clear();
  }

  // An object made from a one-object template, so that the fields are set before creation, as a scene
  // file sets them.
  static engine::SceneObject& Make(const std::string& type, const std::string& fields) {
    std::string error;
    auto t = engine::ObjectTemplate::Parse(
        R"({"name":")" + type + R"(","components":[{"type":")" + type + R"(","fields":)" + fields + "}]}", &error);
    EXPECT_NE(t, nullptr) << error;
    return t->Instantiate();
  }
  // A server on a port the system chooses; gives that port.
  static int MakeServer(const std::string& fields = "{}") {
    std::string f = fields;
    f.insert(1, f.size() > 2 ? R"("port":0,)" : R"("port":0)");
    Make("TestNetworkServer", f);
    return NetServer::LocalPort();
  }
  static peernet::TestNetworkClient& MakeClient(int port, const std::string& more = "") {
    auto& o = Make("TestNetworkClient", R"({"port":)" + std::to_string(port) + more + "}");
    return *o.GetComponent<peernet::TestNetworkClient>();
  }

  void Frame() { engine::World::Current().Step(1.0f / 30); }
  // Steps frames until `done` holds (at most a few seconds); the network works on its own threads.
  bool FramesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      Frame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  void Press(Key key) {
    Input::PressKey(key);
    Input::ReleaseKey(key);
    Frame();
  }

  std::vector<std::string> Labels() const { return gui_->Texts(GuiElementKind::Label); }
  bool Shows(const std::string& text) const { return gui_->Has(GuiElementKind::Label, text); }
  static peernet::LoginController* Login() { return NetClient::ControllerManager().Get<peernet::LoginController>(); }

  std::shared_ptr<engine::RecordingGuiBackend> gui_ = std::make_shared<engine::RecordingGuiBackend>();
};

TEST_F(TestNetworkComponents, DiscoverConnectLogInAndOutThenDestroyStopsEverything) {
  testing_support::LogCapture log;
  engine::World world;
  const std::size_t threadsBefore = ThreadCount();

  const int port = MakeServer();
  ASSERT_GT(port, 0);
  auto& server = *world.Find("TestNetworkServer");
  auto& client = MakeClient(port);
  Frame();
  // Not connected yet; the discovery answer may already be in (it runs on its own thread).
  ASSERT_EQ(Labels().size(), 2u);
  EXPECT_EQ(Labels()[0].rfind("Remote:", 0), 0u);
  EXPECT_EQ(Labels()[1], "Connect:False");

  ASSERT_TRUE(FramesUntil([&] { return client.remoteInfo.has_value(); }));
  Frame();
  const std::string remote = "Remote:Name:" + engine::Application::ProductName() +
                             " Ip:127.0.0.1, port:" + std::to_string(port);
  EXPECT_EQ(Labels(), (std::vector<std::string>{remote, "Connect:False"}));

  Press(Key::A);
  ASSERT_TRUE(FramesUntil([&] { return Shows("Connect:True"); }));
  EXPECT_TRUE(Shows(remote));

  Press(Key::S);
  ASSERT_TRUE(FramesUntil([&] { return Login() && Login()->IsLogin(); }));
  EXPECT_TRUE(log.Contains("登录返回:0"));
  ASSERT_NE(NetClient::Player(), nullptr);
  // The server's player; the client registers its own under the same id, in this one process.
  EXPECT_NE(peernet::PlayerManager::GetPlayer(std::string("705928-1")), nullptr);
  EXPECT_TRUE(log.Errors().empty());

  Press(Key::D);
  ASSERT_TRUE(FramesUntil([&] { return !Login()->IsLogin(); }));
  EXPECT_TRUE(log.Contains("客户端接收登出"));
  EXPECT_TRUE(FramesUntil([&] { return peernet::PlayerManager::GetAllPlayers().empty(); }));
  EXPECT_TRUE(Shows("Connect:True"));  // logged out, still connected

  world.Destroy(client.Owner());
  world.Destroy(server);
  Frame();
  EXPECT_EQ(NetClient::NetManager(), nullptr);
  EXPECT_EQ(NetServer::NetManager(), nullptr);
  EXPECT_EQ(ThreadCount(), threadsBefore);
  EXPECT_FALSE(peernet_test::RawPeer(port).Connected());
  EXPECT_FALSE(DiscoveryAnswers(port));
}

TEST_F(TestNetworkComponents, KeysBeforeAnyServerDoNothingHarmful) {
  testing_support::LogCapture log;
  engine::World world;
  // Nothing listens or answers on this port.
  platform::UdpSocket spare;
  ASSERT_TRUE(spare.Open("127.0.0.1", 0));
  const int port = spare.LocalPort();
  spare.Close();
  MakeClient(port);

  Press(Key::A);
  EXPECT_TRUE(log.Contains("no server discovered yet"));
  Press(Key::S);
  EXPECT_TRUE(log.Contains("Send Res:False"));
  Press(Key::D);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Remote:", "Connect:False"}));
  // The only complaint is the stack's own about sending while not connected.
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{"Client not Connected!"}));
}

// What the server answers the client's S key, by the accounts the two are given.
TEST_F(TestNetworkComponents, LoginAnswerFollowsTheServersAccount) {
  struct Case {
    const char* name;
    std::string serverFields;
    std::string clientFields;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"defaults on both sides", "{}", "", 0},
      {"wrong password", "{}", R"(,"password":"nope")", 102},
      {"wrong account", "{}", R"(,"account":"someone")", 102},
      {"chosen account", R"({"account":"ops","password":"s3cret"})", R"(,"account":"ops","password":"s3cret")", 0},
      {"server without account check", R"({"account":""})", "", 101},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    peernet::PlayerManager::Clear();
    gui_->Clear();
    engine::World world;
    const int port = MakeServer(c.serverFields);
    auto& client = MakeClient(port, c.clientFields);
    ASSERT_TRUE(FramesUntil([&] { return client.remoteInfo.has_value(); }));
    Press(Key::A);
    ASSERT_TRUE(FramesUntil([&] { return Shows("Connect:True"); }));
    ASSERT_NE(Login(), nullptr);
    std::vector<std::uint32_t> codes;
    Login()->Onlogin.Add(engine::HandlerId{&codes, nullptr},
                         [&](const peernet::Login2Client& answer) { codes.push_back(answer.code); });
    Press(Key::S);
    ASSERT_TRUE(FramesUntil([&] { return !codes.empty(); }));
    EXPECT_EQ(codes[0], c.code);
    EXPECT_EQ(Login()->IsLogin(), c.code == 0);
    Login()->Onlogin.Remove(engine::HandlerId{&codes, nullptr});
  }  // the world goes, and with it the two components and everything they started
  EXPECT_EQ(NetClient::NetManager(), nullptr);
  EXPECT_EQ(NetServer::NetManager(), nullptr);
}

TEST_F(TestNetworkComponents, QuitStopsBothAndTheLaterDestructionIsQuiet) {
  testing_support::LogCapture log;
  const std::size_t threadsBefore = ThreadCount();
  {
    engine::World world;
    const int port = MakeServer();
    auto& client = MakeClient(port);
    ASSERT_TRUE(FramesUntil([&] { return client.remoteInfo.has_value(); }));
    Press(Key::A);
    ASSERT_TRUE(FramesUntil([&] { return Shows("Connect:True"); }));

    world.Quit();
    EXPECT_EQ(NetClient::NetManager(), nullptr);
    EXPECT_EQ(NetServer::NetManager(), nullptr);
    EXPECT_EQ(ThreadCount(), threadsBefore);
    Frame();
    EXPECT_TRUE(Shows("Connect:False"));
  }
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(TestNetworkComponents, ServerOnAPortInUseLogsAndLeavesNothingRunning) {
  testing_support::LogCapture log;
  engine::World world;
  const std::size_t threadsBefore = ThreadCount();
  // Someone else listens on the port.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  socklen_t len = sizeof a;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);

  auto& o = Make("TestNetworkServer", R"({"port":)" + std::to_string(ntohs(a.sin_port)) + "}");
  EXPECT_EQ(log.CountStartingWith("TestNetworkServer:"), 1u);
  EXPECT_EQ(NetServer::NetManager(), nullptr);
  Frame();
  world.Destroy(o);
  Frame();
  ::close(fd);
  EXPECT_EQ(ThreadCount(), threadsBefore);
}

TEST_F(TestNetworkComponents, AnOlderClientLeavesTheNewerOnesClientRunning) {
  engine::World world;
  platform::UdpSocket spare;
  ASSERT_TRUE(spare.Open("127.0.0.1", 0));
  const int port = spare.LocalPort();
  spare.Close();
  auto& older = MakeClient(port);
  MakeClient(port);  // starts the client facade again
  auto* running = NetClient::NetManager();
  ASSERT_NE(running, nullptr);
  world.Destroy(older.Owner());
  Frame();
  EXPECT_EQ(NetClient::NetManager(), running);
}

}  // namespace
