#pragma once
// The online services on a clean framework: the game-server client, the SDK facade built from a scheme
// of the real login adapters and scripted ones, the controllers' load hooks, and a fake game server the
// test scripts through the catalogue. Frames are stepped by hand; the login timer, the reconnect loop
// and the real-name poll run on the stepped clock.

#include <boost/json/serialize.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/data_generate.h"
#include "engine/scene/load_hooks.h"
#include "fake_game_server.h"
#include "fake_login_catalogue.h"
#include "online/account_merge_controller.h"
#include "online/announcement_controller.h"
#include "online/auto_reconnect_controller.h"
#include "online/json_network_service.h"
#include "online/login_game_controller.h"
#include "online/online_slots.h"
#include "online/real_name_manager.h"
#include "online/register_online.h"
#include "online/remeed_code_controller.h"
#include "online/report_controller.h"
#include "online/sms_controller.h"
#include "online/socket_service.h"
#include "online_fixture.h"
#include "platform/device_facts.h"
#include "tests/support/sdk_scheme_entry.h"
#include "platform/local_player.h"
#include "sdk/login_adapters.h"
#include "sdk/sdk_adapter_table.h"
#include "sdk/sdk_manager.h"
#include "sdk/sdk_manager_new.h"

namespace servicestest {

// What the scripted adapters were asked, in order.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}
inline bool Noted(const std::string& line) {
  for (const auto& j : Journal())
    if (j == line) return true;
  return false;
}
inline int CountNoted(const std::string& prefix) {
  int n = 0;
  for (const auto& j : Journal()) n += j.rfind(prefix, 0) == 0;
  return n;
}

// A login adapter whose answer the test gives (or withholds).
class ScriptedLogin : public sdk::LoginInterface {
 public:
  sdk::LoginPlatform platform = sdk::LoginPlatform::WeiXin;
  sdk::LoginPlatform GetLoginPlatform() override { return platform; }
  void Login(const sdk::NullableText& tag) override { Journal().push_back("Login " + tag.value_or("null")); }
  void LoginOut(const sdk::NullableText&) override { Journal().push_back("LoginOut " + m_SDKName); }
  void Answer(bool success, const std::string& account = "wx-account", const std::string& token = "wx-token") {
    sdk::OnLoginInfo info;
    info.isSuccess = success;
    info.accountId = account;
    info.password = token;
    LoginCallBack(info);
  }
  BOOST_DESCRIBE_CLASS(ScriptedLogin, (sdk::LoginInterface), (platform), (), ())
};

// The channel's real-name SDK with a status the test sets.
class ScriptedRealName : public sdk::RealNameInterface {
 public:
  static inline sdk::RealNameStatus status = sdk::RealNameStatus::NotRealName;
  static inline bool adult = false;
  void OnLogin(const std::string& userID) override { Journal().push_back("RealNameLogin " + userID); }
  void OnLogout() override { Journal().push_back("RealNameLogout"); }
  sdk::RealNameStatus GetRealNameType() override { return status; }
  bool IsAdult() override { return adult; }
  void StartRealNameAttestation() override { Journal().push_back("StartRealNameAttestation"); }
  void CheckPayLimit(int payAmount) override { Journal().push_back("CheckPayLimit " + std::to_string(payAmount)); }
  BOOST_DESCRIBE_CLASS(ScriptedRealName, (sdk::RealNameInterface), (), (), ())
};

// An analytics adapter that notes what it is told.
class RecordingLog : public sdk::LogInterface {
 public:
  static inline std::vector<std::pair<std::string, sdk::TextMap>> events;
  void Log(const std::string& eventID, const std::optional<sdk::TextMap>& data) override {
    events.emplace_back(eventID, data.value_or(sdk::TextMap{}));
  }
  void LogLogin(const std::string& accountID, const std::optional<sdk::TextMap>&) override {
    Journal().push_back("LogLogin " + accountID);
  }
  BOOST_DESCRIBE_CLASS(RecordingLog, (sdk::LogInterface), (), (), ())
};

inline std::string Entry(const std::string& name, const std::string& content = "") {
  return testing_support::SdkSchemeEntry(name, content);
}

class ServicesFixture : public testing_support::OnlineFixture {
 protected:
  ServicesFixture() {
    ResetServices();
    online::RegisterOnlineServices();
    sdk::SdkAdapterTable::Add<ScriptedLogin>();
    sdk::SdkAdapterTable::Add<ScriptedRealName>();
    sdk::SdkAdapterTable::Add<RecordingLog>();
  }
  ~ServicesFixture() override {
    server.reset();
    ResetServices();
  }
  static void ResetServices() {
    online::LoginGameController::ResetForTests();
    online::AccountMergeController::ResetForTests();
    online::AnnouncementController::ResetForTests();
    online::RemeedCodeController::ResetForTests();
    online::SMSController::ResetForTests();
    online::StaticReportController::ResetForTests();
    online::RealNameManager::ResetForTests();
    online::OnlineSlots::Get() = {};
    sdk::SDKManager::ResetForTests();
    sdk::SDKManagerNew::ResetForTests();
    sdk::SdkAdapterTable::ResetForTests();
    sdk::GameCenterLoginSDKClass::isAuthenticated = false;
    platform::LocalPlayer::Reset();
    platform::DeviceFacts::Override(std::nullopt);
    core::DataManager::CleanCache();
    core::DataGenerateManager<online::LoginConfigData>::CleanCache();
    engine::ClearLoadHooks();
    ScriptedRealName::status = sdk::RealNameStatus::NotRealName;
    ScriptedRealName::adult = false;
    RecordingLog::events.clear();
    Journal().clear();
  }

  // The SDK facade from a scheme of login, log and real-name adapters (JSON arrays of entries).
  void StartSdk(const std::string& login = "[" + Entry("AccountLoginSDKClass", R"({"m_SDKName":"AccountLogin"})") +
                                           "," + Entry("ScriptedLogin", R"({"m_SDKName":"WeiXin"})") + "]",
                const std::string& log = "[" + Entry("RecordingLog") + "]",
                const std::string& realName = "[" + Entry("ScriptedRealName") + "]") {
    const std::string scheme = R"({"SchemeName":"test","UseNewSDKManager":false,"LoginScheme":)" + login +
                               R"(,"LogScheme":)" + log + R"(,"RealNameScheme":)" + realName +
                               R"(,"ADScheme":[],"PayScheme":[],"OtherScheme":[]})";
    core::FieldMap fields;
    fields["SDKInfo"] = core::SingleField(scheme);
    WriteConfig("SDKConfig_Android", fields);
    sdk::SDKManager::Init();
  }

  // The fake server, the client connected to it, the after-first-scene set-ups run.
  void StartServer() {
    server = std::make_unique<fakeserver::FakeGameServer>();
    Script();
    online::NetworkManager::Init<online::JsonNetworkService, online::SocketService>(online::ProtocolType::Tcp);
    online::NetworkManager::SetServer("127.0.0.1", server->TcpPort());
    online::JsonMessageProcessingController::Init();
    engine::RunLoadHooks(engine::LoadStage::AfterFirstScene);
    online::NetworkManager::Connect();
    // Connected once the state event has been handled, not only when the transport says so: the event
    // raises EndReconnect, which would re-send a login started in between.
    ASSERT_TRUE(FramesUntil([this] { return log.Contains("OnNetworkConenctStatus :Connected"); }));
    // Pushes reach only connections the server has accepted, which may come after the client's state.
    ASSERT_TRUE(FramesUntil([this] { return server->ConnectionCount() > 0; }));
  }
  // Sets the server's answers from the scripts below (call again after changing them).
  void Script() {
    server->SetHandler([login = login, bind = bind, realName = realName, services = services](
                           const fakeserver::Request& r) -> fakeserver::Replies {
      if (auto a = fakeserver::AnswerLogin(r, login)) return *a;
      if (auto a = fakeserver::AnswerBinding(r, bind)) return *a;
      if (auto a = fakeserver::AnswerRealName(r, realName)) return *a;
      return fakeserver::AnswerServices(r, services).value_or(fakeserver::Replies{});
    });
  }

  int LogCount(const std::string& fragment) const {
    int n = 0;
    for (const auto& l : log.Lines()) n += l.text.find(fragment) != std::string::npos;
    return n;
  }
  std::size_t Count(std::string_view mt) const { return fakeserver::RequestsOf(*server, mt).size(); }
  // Steps frames of 1 ms of game time until `condition` holds: the client's threads answer on the real clock,
  // and under a loaded machine a reply must not look late to the 3 s login timer.
  bool FramesUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      Frames(1, 0.001f);
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }

  // Waits for the server to have seen the requests without stepping a frame (the client's clocks stand).
  bool WaitServer(std::string_view mt, std::size_t n) {
    return server->WaitFor([&] { return Count(mt) >= n; }, std::chrono::seconds(5));
  }
  bool WaitCount(std::string_view mt, std::size_t n) {
    return FramesUntil([&] { return Count(mt) >= n; });
  }
  // Logs in with the account adapter and waits for the server's reply to be handled.
  void LoginAccount(const std::string& account = "player", const std::string& pw = "secret") {
    int replies = 0;
    const auto id = online::LoginGameController::OnUserLogin.Add([&](const online::UserLogin2Client&) { ++replies; });
    online::LoginGameController::Login(sdk::LoginPlatform::AccountLogin, account, pw, "custom");
    ASSERT_TRUE(FramesUntil([&] { return replies > 0; }));
    online::LoginGameController::OnUserLogin.Remove(id);
  }
  ScriptedLogin& Scripted() {
    return dynamic_cast<ScriptedLogin&>(sdk::SDKManager::GetLoginService(std::string("WeiXin")));
  }

  fakeserver::LoginScript login;
  fakeserver::BindScript bind;
  fakeserver::RealNameScript realName;
  fakeserver::ServicesScript services;
  std::unique_ptr<fakeserver::FakeGameServer> server;
};

}  // namespace servicestest
