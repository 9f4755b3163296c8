// Announcements, redeem codes, SMS, the device report after login, advert events and the server analytics
// adapter, end to end against the fake server.

#include <gtest/gtest.h>

#include <boost/json/array.hpp>

#include "online/client_report_class.h"
#include "services_fixture.h"

namespace {

using online::AnnouncementController;
using online::RemeedCodeController;
using online::ReportController;
using online::SMSController;
using online::StaticReportController;

// Runs announcements, redeem codes, SMS, device reports and advert events through the real
// controllers, and checks both what the fake server received and what came back to listeners. The
// base fixture resets the static services and registers the scripted adapters; this constructor
// then builds the SDK facade from its own scheme. Tests that need the network call StartServer,
// act, and step frames until a reply or request shows up, because replies are handled on stepped
// frames. Server answers come from the fixture's script members, which StartServer or Script
// copies into the handler.
class ServicesTest : public servicestest::ServicesFixture {
 protected:
  ServicesTest() {
    // Two log adapters hear the same events: ClientReportClass turns them into server requests,
    // while RecordingLog keeps them in a static list. The real-name list is empty, so
    // ScriptedRealName takes no part in these logins.
    StartSdk("[" + servicestest::Entry("AccountLoginSDKClass", R"({"m_SDKName":"AccountLogin"})") + "]",
             "[" + servicestest::Entry("ClientReportClass") + "," + servicestest::Entry("RecordingLog") + "]", "[]");
  }
};

TEST_F(ServicesTest, AnnouncementsReachTheGameUncachedAndAreConfirmed) {
  StartServer();
  server->Push(fakeserver::AnnouncementPush("a0", "nobody listens", 0));  // dropped
  std::vector<online::AnnouncementContent2Client> seen;
  // The log line shows that a0 has been handled before the listener below exists. Without this
  // wait a0 could arrive late, land in seen and break the size check.
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("nobody listens"); }));
  AnnouncementController::OnAnnouncementMessage.Add([&](const online::AnnouncementContent2Client& m) {
    seen.push_back(m);
  });
  server->Push(fakeserver::AnnouncementPush("a1", "新年快乐", 2));
  ASSERT_TRUE(FramesUntil([&] { return !seen.empty(); }));
  // Exactly one message: a0 is not replayed to a listener added after it.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].id, "a1");
  EXPECT_EQ(seen[0].titleName, "新年快乐");
  EXPECT_EQ(seen[0].content, "text & more");
  ASSERT_EQ(seen[0].rewardDatas.size(), 2u);
  EXPECT_EQ(seen[0].rewardDatas[1].number, 20);
  // Delivery alone leaves the cache empty; a message gets in when AddCache is called with it.
  EXPECT_TRUE(AnnouncementController::GetMessageCache().empty());
  AnnouncementController::AddCache(seen[0]);
  EXPECT_EQ(AnnouncementController::GetMessageCache().size(), 1u);
  AnnouncementController::ClearCache();
  EXPECT_TRUE(AnnouncementController::GetMessageCache().empty());

  AnnouncementController::ConfirmMessage("a1", "tag1");
  ASSERT_TRUE(WaitCount("AnnouncementConfirm2Server", 1));
  // The wait above guarantees that a request has arrived, so index 0 exists.
  const auto c = fakeserver::ContentOf(fakeserver::RequestsOf(*server, "AnnouncementConfirm2Server")[0]);
  EXPECT_EQ(c.at("id").as_string(), "a1");
  EXPECT_EQ(c.at("useTag").as_string(), "tag1");
}

TEST_F(ServicesTest, RedeemCodesGoOutUnchangedAndTheAnswerCarriesRewardsOrTheCode) {
  StartServer();
  std::vector<online::RemeedCodeUse2Client> replies;
  RemeedCodeController::OnUserRemeedCode.Add([&](const online::RemeedCodeUse2Client& r) { replies.push_back(r); });
  // The blanks at both ends are deliberate: the server must see the code untrimmed.
  RemeedCodeController::UseRemeedCode(" CODE-1 ");
  ASSERT_TRUE(FramesUntil([&] { return replies.size() == 1; }));
  EXPECT_EQ(fakeserver::ContentOf(fakeserver::RequestsOf(*server, "RemeedCodeUse2Server")[0]).at("code").as_string(),
            " CODE-1 ");
  EXPECT_EQ(replies[0].code, 0);
  EXPECT_EQ(replies[0].rewardDatas.size(), 2u);
  for (int code : {30000, 30003, 30007}) {
    // The handler holds a copy of services, so a new code has no effect until Script installs a
    // fresh handler.
    services.redeemCode = code;
    Script();
    RemeedCodeController::UseRemeedCode("x");
    // Each code differs from the one before it (0, 30000, 30003, 30007), so an earlier reply
    // cannot end the wait.
    ASSERT_TRUE(FramesUntil([&] { return replies.back().code == code; }));
    EXPECT_TRUE(replies.back().rewardDatas.empty());
  }
}

TEST_F(ServicesTest, SmsNeedsALoginAndSendsTheTemplateRequest) {
  // Set before StartServer, whose call to Script copies this value into the handler.
  services.smsCode = 30201;
  StartServer();
  std::vector<int> results;
  SMSController::SendResult.Add([&](const online::ReplySendSMS2Client& r) { results.push_back(r.code); });
  SMSController::SendByTemplate("13800000000", "T1", {"1234"});
  // Checked without stepping a frame: the refusal is logged within the call itself.
  EXPECT_TRUE(log.Contains("请先登录"));
  LoginAccount();
  SMSController::SendByTemplate("13800000000", "T1", {"1234", "5"});
  // This overload takes the telephone code first. The shorter one above sends 86, as checked
  // below.
  SMSController::SendByTemplate("44", "7700900000", "T2", {});
  ASSERT_TRUE(FramesUntil([&] { return results.size() == 2; }));
  EXPECT_EQ(results[0], 30201);
  const auto sent = fakeserver::RequestsOf(*server, "SendSMSData2Server");
  ASSERT_EQ(sent.size(), 2u);  // the logged-out request never left
  const auto first = fakeserver::ContentOf(sent[0]);
  EXPECT_EQ(first.at("internationalTelephoneCode").as_string(), "86");
  EXPECT_EQ(first.at("phoneNumber").as_string(), "13800000000");
  EXPECT_EQ(first.at("templateID").as_string(), "T1");
  EXPECT_EQ(first.at("parameters").as_array().size(), 2u);
  EXPECT_EQ(fakeserver::ContentOf(sent[1]).at("internationalTelephoneCode").as_string(), "44");
}

TEST_F(ServicesTest, TheDeviceReportGoesToTheServerOnceAfterTheFirstLogin) {
  platform::DeviceFacts facts = platform::DeviceFacts::Current();
  // The expected brand is the model up to its first blank: "Pixel 7 Pro" gives "Pixel".
  facts.device_model = "Pixel 7 Pro";
  facts.operating_system = "Android OS 14 / API-34";
  facts.network = "ReachableViaCarrierDataNetwork";
  facts.processor_count = 8;
  facts.memory_mb = 7777;
  // The override, screen size and channel must be in place before the login, because the report is
  // built from them once the login succeeds.
  platform::DeviceFacts::Override(facts);
  engine::Screen::SetSize(1080, 2340);
  sdk::SDKManager::SetProperties("ChannelName", "TapTap");
  StartServer();
  LoginAccount();
  ASSERT_TRUE(WaitCount("ClientReport2Server", 1));
  const auto report = fakeserver::ContentOf(fakeserver::RequestsOf(*server, "ClientReport2Server")[0]);
  EXPECT_EQ(report.at("eventName").as_string(), "ReportUserData");
  // The vector keeps the order in which the keys were sent, which the map would lose; the map
  // serves the lookups by name.
  std::vector<std::string> keys;
  std::map<std::string, std::string> values;
  for (const auto& kv : report.at("datas").as_array()) {
    keys.emplace_back(kv.at("key").as_string());
    values[keys.back()] = std::string(kv.at("value").as_string());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"uuid", "channel", "brand", "deviceName", "version", "processorType",
                                            "processorCount", "net", "systemLanguage", "memorySize",
                                            "graphicMemorySize", "shaderLevel", "graphicDeviceType", "os", "ov",
                                            "resolution"}));
  EXPECT_EQ(values["uuid"], "u1");
  EXPECT_EQ(values["channel"], "TapTap");
  EXPECT_EQ(values["brand"], "Pixel");
  EXPECT_EQ(values["deviceName"], "Pixel 7 Pro");
  EXPECT_EQ(values["processorCount"], "8");
  EXPECT_EQ(values["net"], "移动网络");
  EXPECT_EQ(values["memorySize"], "7777");
  EXPECT_EQ(values["os"], "Android");
  EXPECT_EQ(values["ov"], "Android OS 14 / API-34");
  // The screen was set to 1080 wide and 2340 high, yet the longer side comes first.
  EXPECT_EQ(values["resolution"], "2340x1080");
  // RecordingLog writes logins to the Journal, so the login itself adds nothing here.
  ASSERT_EQ(servicestest::RecordingLog::events.size(), 1u);  // every analytics adapter heard it

  // A relogin sends no second report.
  int logins = 0;
  // Added after the first login, so the counter sees only the login that the client repeats after
  // the connection is cut.
  online::LoginGameController::OnUserLogin.Add([&](const online::UserLogin2Client&) { ++logins; });
  server->CloseConnections();
  ASSERT_TRUE(FramesUntil([&] { return logins == 1; }, std::chrono::seconds(10)));
  // The extra frames give a wrongly repeated report time to go out before the count is checked.
  Frames(5);
  EXPECT_EQ(Count("ClientReport2Server"), 1u);
}

TEST_F(ServicesTest, TheReportReadsTheNetworkAndTheScreenEitherWay) {
  struct Case {
    std::string network;
    std::string net;
  };
  for (const Case& c : std::vector<Case>{{"NotReachable", "无网络"},
                                         {"ReachableViaLocalAreaNetwork", "wifi"},
                                         {"ReachableViaCarrierDataNetwork", "移动网络"}}) {
    platform::DeviceFacts facts = platform::DeviceFacts::Current();
    facts.network = c.network;
    // With no blank in the model, the whole name becomes the brand.
    facts.device_model = "NoBlank";
    platform::DeviceFacts::Override(facts);
    const auto d = StaticReportController::BuildDeviceInfo("u");
    EXPECT_EQ(d.find("net")->second, c.net);
    EXPECT_EQ(d.find("brand")->second, "NoBlank");
  }
  // Landscape this time; together with the portrait screen in the test above, it shows that
  // orientation does not change the text.
  engine::Screen::SetSize(2340, 1080);
  EXPECT_EQ(StaticReportController::BuildDeviceInfo("u").find("resolution")->second, "2340x1080");
}

TEST_F(ServicesTest, AdvertEventsNeedAnAdNameAndDropItsFirstThreeCharacters) {
  const auto d = ReportController::BuildADEventData("AD_Reward", ReportController::ADState::Click, true, "home");
  // Copied into a vector so that the comparison covers the order of the entries as well as their
  // values.
  std::vector<std::pair<std::string, std::string>> entries(d.begin(), d.end());
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{
                         {"ad_id", "Reward"}, {"name", "Click"}, {"cause", "Reward"}, {"result", "True"},
                         {"source", "home"}}));
  // Three characters go whatever they are: "xx_ad_y" loses "xx_" and keeps "ad_y".
  EXPECT_EQ(ReportController::BuildADEventData("xx_ad_y", ReportController::ADState::Load, false, "s")
                .find("ad_id")
                ->second,
            "ad_y");
  EXPECT_TRUE(ReportController::BuildADEventData("", ReportController::ADState::Play, true, "s").empty());
  // A refused name gives an empty result, and the log quotes the name.
  EXPECT_TRUE(ReportController::BuildADEventData("reward", ReportController::ADState::Play, true, "s").empty());
  EXPECT_TRUE(log.Contains("上报广告名不合规则：reward"));
}

TEST_F(ServicesTest, TheServerAnalyticsAdapterSendsEachLoggedEventAndNothingElse) {
  StartServer();
  sdk::TextMap data;
  data.insert_or_assign("level", "3");
  ReportController::ReportEvent("LevelUp", data);
  // Payments and item use also pass through the facade to the log adapters, but must cause no
  // ClientReport2Server request.
  sdk::SDKManager::LogPay("o1", "g1", 1, 6, "CNY", "WX");
  sdk::SDKManager::LogUseItem("g1", 1);
  ASSERT_TRUE(WaitCount("ClientReport2Server", 1));
  // Steps on after the first request, so that a stray second one would show in the exact count
  // below.
  Frames(5);
  const auto sent = fakeserver::RequestsOf(*server, "ClientReport2Server");
  ASSERT_EQ(sent.size(), 1u);
  const auto c = fakeserver::ContentOf(sent[0]);
  EXPECT_EQ(c.at("eventName").as_string(), "LevelUp");
  ASSERT_EQ(c.at("datas").as_array().size(), 1u);
  EXPECT_EQ(c.at("datas").as_array()[0].at("key").as_string(), "level");
  EXPECT_EQ(c.at("datas").as_array()[0].at("value").as_string(), "3");
}

}  // namespace
