/*
 * Runs the steps that precede play (region choice, hot update, preloading, server choice) against
 * a loopback HTTP server, scripted pings and packaged texts in a scratch folder. A test scripts
 * the replies, calls Controller::Init with the region addresses, then lets RunItem start one item
 * and step frames until the finish listener has added to `finished`. Items hand their results on
 * through variables of the flow manager, so a test that runs a later item alone sets those
 * variables itself. The controller and its settings are static, and the fixture puts them back
 * after each test.
 */
#include "online/game_prepare_flow_controller.h"

#include <atomic>
#include <fstream>
#include <iostream>
#include <mutex>

#include "core/app/application_manager.h"
#include "core/data/data_generate.h"
#include "core/data/data_manager.h"
#include "core/data/data_table_extend.h"
#include "core/io/text_source.h"
#include "engine/base/application.h"
#include "engine/base/player_prefs.h"
#include "fake_ping_layer.h"
#include "online/engine_ping_manager.h"
#include "online/hotupdate_flow_item.h"
#include "online/ip_geolocation_manager.h"
#include "online/preload_flow_item.h"
#include "online/region_flow_item.h"
#include "online/select_server_flow_item.h"
#include "online/select_sever_controller.h"
#include "prepare_fixture.h"
#include "resources/resource_manager.h"
#include "resources/resource_text_source.h"
#include "sdk/sdk_manager.h"

namespace {

using namespace online;
using Controller = GamePrepareFlowController;

// Column names, then column types; data rows follow in the same tab-separated order, with "|"
// between the elements of a String[] cell. Used on its own it is a well-formed table without rows.
const char* kRegionHeader =
    "id\tDescription\tClientHotUpdateURL\tSelectServerURL\tCountryCode\tSpecialServerHost\tContinentName\n"
    "type\tString\tString\tString\tString[]\tString\tString[]\n";

TEST(HotUpdateTableAddress, OnlyTheFinalSegmentIsReplaced) {
  struct Case {
    const char* region;
    const char* hot;  // "" for an error
  };
  for (const Case& c : {Case{"http://h/a/GameServerAreaData.txt", "http://h/a/HotUpdatePathData.txt"},
                        Case{"http://h/a/", "http://h/a/HotUpdatePathData.txt"},
                        Case{"http://h/cn/cn", "http://h/cn/HotUpdatePathData.txt"},  // a repeated segment
                        Case{"http://h/a/Region.txt?v=2#x", "http://h/a/HotUpdatePathData.txt"},
                        Case{"http://h", "http://h/HotUpdatePathData.txt"},
                        Case{"relative/path/file.txt", "relative/path/HotUpdatePathData.txt"},
                        Case{"nopath", ""}, Case{"", ""}}) {
    if (*c.hot == '\0') {
      EXPECT_THROW(HotUpdateTableURL(c.region), std::exception) << c.region;
    } else {
      EXPECT_EQ(HotUpdateTableURL(c.region), c.hot) << c.region;
    }
  }
}

// NeedUpdateApplication waits like the download states: it neither completes the item nor fails
// it.
TEST(HotUpdateStatuses, FinishFailOrWait) {
  using S = res::HotUpdateStatusEnum;
  struct Case {
    S status;
    HotUpdateOutcome outcome;
  };
  for (const Case& c : {Case{S::NoUpdate, HotUpdateOutcome::Finish}, Case{S::UpdateSuccess, HotUpdateOutcome::Finish},
                        Case{S::VersionFileDownLoadFail, HotUpdateOutcome::Fail},
                        Case{S::Md5FileDownLoadFail, HotUpdateOutcome::Fail}, Case{S::UpdateFail, HotUpdateOutcome::Fail},
                        Case{S::NeedUpdateApplication, HotUpdateOutcome::Wait},
                        Case{S::DownLoadingVersionFile, HotUpdateOutcome::Wait},
                        Case{S::DownLoadingManifestFile, HotUpdateOutcome::Wait}, Case{S::Updating, HotUpdateOutcome::Wait}}) {
    EXPECT_EQ(HotUpdateOutcomeOf(c.status), c.outcome) << static_cast<int>(c.status);
  }
}

// There is no fixture here, so the test installs the real text source and takes it down again by
// hand.
TEST(PackagedPrepareTables, TheFallbackServerAndTheContinentsRead) {
  testing_support::LogCapture log;
  engine::World world;
  // The packaged assets, through the manifest as the game reads them.
  res::ResourceManager::Initialize(res::AssetsLoadType::Resources, false);
  // Texts now come through the resource manager, which therefore has to be initialized first.
  core::TextSource::Set(std::make_shared<res::ResourceTextSource>());
  std::shared_ptr<SelectNetworkData> row = core::DataGenerateManager<SelectNetworkData>::GetData("3");
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->m_serverIP.empty());
  EXPECT_GT(row->m_port, 0);
  EXPECT_EQ(DownloadRegionServerListFlowItem::GetContinentByCountryCode(std::string("FR")), "Europe");
  EXPECT_EQ(DownloadRegionServerListFlowItem::GetContinentByCountryCode(std::string("CN")), "Asia");
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  // These caches are static. Left filled, they would give later tests the packaged rows instead of
  // the ones the fixture writes, such as its own row "3".
  DownloadRegionServerListFlowItem::continentCountryTableDic.clear();
  core::DataGenerateManager<SelectNetworkData>::CleanCache();
  core::DataManager::CleanCache();
  core::TextSource::Set(nullptr);
  res::ResourceManager::ResetForTests();
}

// The whole outside world of the flow on loopback: the geolocation service, the region, hot-update and
// server tables; pings through the fake layer; packaged texts from a scratch folder.
class PrepareFlowTest : public preparetest::WorldTest {
 protected:
  PrepareFlowTest() {
    // Set first, so that what the flow saves goes to the scratch folder and not to the machine's
    // real data folder.
    engine::Application::SetDataRoot(dir.Path() / "data");
    // Only KR and IT have a continent here. KR thus reaches a region through Asia, while BR finds
    // neither a country nor a continent and has to go on to the pings.
    Write("Resources/ContinentCountryTable.txt",
          R"([{"continent_cname":"亚洲","continent_name":"Asia","country_cname":"韩国","country_code":"KR","country_name":"Korea"},)"
          R"({"continent_cname":"欧洲","continent_name":"Europe","country_cname":"意大利","country_code":"IT","country_name":"Italy"}])");
    Write("Resources/SelectNetworkData.txt",
          "id\tserverIP\tdescription\tport\tandroidVersion\tiosVersion\tchannel\tstandaloneVersion\n"
          "type\tString\tString\tInt\tString[]\tString[]\tString[]\tString[]\n"
          "3\t10.3.3.3\tpackaged\t7003\tnone\tnone\tGameCenter\tnone\n");
    // A header without rows: the preload item has nothing to load but must still finish.
    Write("Resources/PreloadResourcesData.txt", "id\tUseLoad\ntype\tBool\n");
    core::TextSource::Set(std::make_shared<core::FolderTextSource>(dir.Path()));

    // Handlers run on the server's threads while the test changes the replies, hence the lock for
    // the strings and the atomic counter. An empty reply stands for a failing service.
    server->Get("/geo", [this](const httplib::Request&, httplib::Response& res) {
      ++geoCalls;
      std::lock_guard lock(lock_);
      if (geoReply.empty()) {
        res.status = 404;
        return;
      }
      res.set_content(geoReply, "application/json");
    });
    server->Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // Holds the request for about 3 s or more, unless the fixture is being torn down; without
      // the `stopping_` check, Stop would have to wait for the loop to run out.
      for (int i = 0; i < 3000 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      res.status = 404;
    });
    server->Get("/regions/GameServerAreaData.txt", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(lock_);
      res.set_content(regionTable, "text/plain");
    });
    server->Get("/regions/HotUpdatePathData.txt", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(lock_);
      res.set_content(hotTable, "text/plain");
    });
    server->Get("/servers.txt", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(lock_);
      res.set_content(serverTable, "text/plain");
    });
    // The system picks the port, so the base address is known only now. The tables contain it and
    // have to be built after this call.
    base = server.Start();
    regionUrl = base + "/regions/GameServerAreaData.txt";
    // The region columns are id, description, hot-update address, server-list address, countries,
    // host to ping and continents. FR stands in both "europe" and "europe2", so the order of the
    // rows decides between them.
    SetTables(std::string(kRegionHeader) + "asia\tA\tx\t" + base + "/servers.txt\tCN|JP\t10.0.0.1\tAsia\n" +
                  "europe\tE\tx\t" + base + "/servers.txt\tFR|DE\t10.0.0.2\tEurope\n" + "europe2\tE2\tx\tx\tFR\t10.0.0.3\tEurope\n",
              "id\tHotupdatePath\tDescription\nGameCenter\thttp://hot.test/gc\tgc\nOther\thttp://hot.test/o\to\n",
              ServerTable("GameCenter"));

    savedGeo_ = IPGeolocationManager::Settings();
    IPGeolocationManager::Settings().services = {{base + "/geo", GeolocationReplyForm::Geoip}};
    // The lambda reads `mode` at each call, so a test can switch to Release between two runs of an
    // item.
    PrepareFlowSettings().appMode = [this] { return mode; };
    PrepareFlowSettings().useAssetsBundle = [] { return false; };
    // Hosts without a script do not answer, and each ping to them costs this long, so it is kept
    // short.
    PrepareFlowSettings().pingTimeOut = 0.5f;
    core::DataTableExtend::TimeoutSeconds() = 5;
    // RunItem depends on this listener: a finish that is not recorded here looks like an item
    // still running.
    Controller::FlowManager().OnFinished.Add([this](FlowItemBase& item, const std::optional<std::string>& error) {
      finished.emplace_back(item.Name(), error);
    });
  }
  ~PrepareFlowTest() override {
    if (HasFailure())  // what the flow said, to see why
      for (const auto& line : log.Lines()) std::cerr << "log: " << line.text << "\n";
    // Has to come before Stop, which joins the server thread; a handler in /stall ends only when
    // it sees this flag or runs out of steps.
    stopping_ = true;
    server.Stop();  // its handlers use the members below
    Controller::ResetForTests();
    PrepareFlowSettings() = GamePrepareFlowSettings();
    IPGeolocationManager::Settings() = savedGeo_;
    EnginePingManager::ResetForTests();
    engine::PlayerPrefs::DeleteAll();
    sdk::SDKManager::ResetForTests();
    core::DataGenerateManager<SelectNetworkData>::CleanCache();
    core::DataManager::CleanCache();
    core::DataTableExtend::TimeoutSeconds() = 60;
    // Done here because the members of this class, the ping layer and the scratch folder among
    // them, are gone by the time the base destructor runs. Its own reset then finds an empty
    // pointer and does nothing.
    world.reset();
    core::TextSource::Set(nullptr);
  }

  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((dir.Path() / name).parent_path());
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // anything reads it.
    std::ofstream(dir.Path() / name) << text;
  }
  // s1 and s2 carry the running version in the Android column, s3 only in the iOS column. An
  // Android choice may thus take either of the first two but not the third, provided the channel
  // matches as well.
  static std::string ServerTable(const std::string& channel) {
    const std::string v = core::ApplicationManager::Version();
    return "id\tserverIP\tdescription\tport\tandroidVersion\tiosVersion\tchannel\tstandaloneVersion\n"
           "type\tString\tString\tInt\tString[]\tString[]\tString[]\tString[]\n"
           "s1\t10.1.1.1\tone\t7001\t" + v + "\tnone\t" + channel + "\tnone\n"
           "s2\t10.1.1.2\ttwo\t7002\t" + v + "\tnone\t" + channel + "\tnone\n"
           "s3\t10.1.1.3\tios only\t7003\tnone\t" + v + "\t" + channel + "\tnone\n";
  }
  // The lock keeps a handler from copying a table while it is being replaced.
  void SetTables(std::string region, std::string hot, std::string servers) {
    std::lock_guard lock(lock_);
    regionTable = std::move(region);
    hotTable = std::move(hot);
    serverTable = std::move(servers);
  }
  void SetGeo(std::string reply) {
    std::lock_guard lock(lock_);
    geoReply = std::move(reply);
  }
  static std::string Geo(const std::string& code) { return R"({"ip":"1.2.3.4","country_code":")" + code + R"("})"; }

  // Runs one item and waits for its finish; the error text, or "ok". The current item is run again by force
  // (the runner does not restart its current item otherwise).
  std::string RunItem(const std::string& name, int frames = 3000) {
    // Counted before the start, because an item may finish inside Start, before any frame is
    // stepped.
    const std::size_t before = finished.size();
    auto current = Controller::FlowManager().CurrentRunFlowItem();
    if (current && current->Name() == name) {
      Controller::RetryCurrenStatus();
    } else {
      Controller::Start(name);
    }
    // The last entry is read only once the list has grown; otherwise the result of an earlier item
    // would be taken for this one.
    if (!RunUntil([&] { return finished.size() > before; }, frames)) return "(unfinished)";
    return finished.back().second.value_or("ok");
  }
  // The region item leaves its chosen row in this variable, where the server item looks for it.
  std::string Region() {
    auto row = Controller::FlowManager().GetVariable<GameServerAreaData>(std::string(P_GameServerAreaData));
    return row ? row->m_key : "(none)";
  }

  testing_support::TempDir dir;
  preparetest::HttpServer server{"http"};
  preparetest::FakePingLayer pings;
  std::string base, regionUrl;
  std::mutex lock_;  // guards the scripted replies below
  std::string geoReply, regionTable, hotTable, serverTable;
  std::atomic<int> geoCalls{0};
  std::atomic<bool> stopping_{false};
  core::AppMode mode = core::AppMode::Developing;
  // Item name and error in the order of finishing; no error means success.
  std::vector<std::pair<std::string, std::optional<std::string>>> finished;
  IPGeolocationSettings savedGeo_;
};

TEST_F(PrepareFlowTest, RegionChoices) {
  struct Case {
    const char* name;
    std::string geo;         // "" : the service fails
    std::string preference;  // "country_Code"
    core::AppMode mode;
    std::string region;
  };
  // Forty outcomes per host are enough for the whole table of cases, whichever of them ping.
  pings.Script("10.0.0.1", std::vector<int>(40, 90));
  pings.Script("10.0.0.2", std::vector<int>(40, 20));
  pings.Script("10.0.0.3", std::vector<int>(40, 50));
  for (const Case& c : {Case{"country", Geo("FR"), "", core::AppMode::Developing, "europe"},  // two FR rows: the first
                        Case{"continent", Geo("KR"), "", core::AppMode::Developing, "asia"},
                        Case{"ping", Geo("BR"), "", core::AppMode::Developing, "europe"},
                        Case{"preference", "", "JP", core::AppMode::Developing, "asia"},
                        Case{"preference_ignored_in_release", Geo("KR"), "FR", core::AppMode::Release, "asia"}}) {
    SetGeo(c.geo);
    mode = c.mode;
    engine::PlayerPrefs::SetString(P_Country_Code, c.preference);
    Controller::ResetForTests();
    // Added again after the reset, which starts the controller afresh; RunItem sees only what
    // reaches `finished`.
    Controller::FlowManager().OnFinished.Add([this](FlowItemBase& item, const std::optional<std::string>& error) {
      finished.emplace_back(item.Name(), error);
    });
    Controller::Init(std::vector<std::string>{regionUrl});
    EXPECT_EQ(RunItem("DownloadRegionServerListFlowItem"), "ok") << c.name;
    EXPECT_EQ(Region(), c.region) << c.name;
    EXPECT_EQ(Controller::FlowManager().GetVariable<std::string>(std::string(P_GameServerAreaDataConfigURL)), regionUrl);
  }
  EXPECT_FALSE(log.Contains("1.2.3.4"));  // the device's address stays out of the log
}

TEST_F(PrepareFlowTest, NoLocationTwiceAndNoPreferenceGoesToPingsAndKeepsChinaUnknown) {
  SetGeo("");
  pings.Script("10.0.0.3", {10, 10, 10, 10});
  Controller::Init(std::vector<std::string>{regionUrl});
  EXPECT_EQ(RunItem("DownloadRegionServerListFlowItem"), "ok");
  EXPECT_EQ(geoCalls, 2);  // one more attempt after the first failure
  EXPECT_EQ(Region(), "europe2");
  EXPECT_TRUE(log.Contains("数据缺失，没有找到对应的大洲 countryCode："));
  EXPECT_TRUE(log.Contains("使用ping选择大区：3"));
  // With no location the controller's China flag stays down and its detail stays empty, instead of
  // holding a guess.
  EXPECT_FALSE(Controller::IsChinaIP);
  EXPECT_FALSE(Controller::iPGeolocationDetail.has_value());
}

// CN is listed in the "asia" row, so the region comes from the country; the flag and the full
// reply are then readable on the controller itself.
TEST_F(PrepareFlowTest, AChinaLocationIsCopiedToTheController) {
  SetGeo(Geo("CN"));
  Controller::Init(std::vector<std::string>{regionUrl});
  EXPECT_EQ(RunItem("DownloadRegionServerListFlowItem"), "ok");
  EXPECT_EQ(Region(), "asia");
  EXPECT_TRUE(Controller::IsChinaIP);
  ASSERT_TRUE(Controller::iPGeolocationDetail.has_value());
  EXPECT_EQ(Controller::iPGeolocationDetail->country_code, "CN");
}

// No host is scripted, so the selection ends with the empty record, which counts as an error for
// this address. The item reports one general message, and the reason for each address goes to the
// log.
TEST_F(PrepareFlowTest, AllPingsDeadFailsTheAddress) {
  SetGeo(Geo("BR"));
  Controller::Init(std::vector<std::string>{regionUrl});
  EXPECT_EQ(RunItem("DownloadRegionServerListFlowItem"), "DownloadRegionServerList fail!");
  EXPECT_TRUE(log.Contains("RunDownloadRegionServer url:" + regionUrl + "\n error:Select Ping Result Error!"));
}

TEST_F(PrepareFlowTest, TheSecondAddressIsTriedWhenTheFirstFails) {
  SetGeo(Geo("FR"));
  // Without a list in Init the addresses come from this property, separated by "|". The server has
  // no route for the first one and answers 404, so the item moves on to the second.
  sdk::SDKManager::SetProperties("SelectNetworkPath", base + "/nothing/here.txt|" + regionUrl);
  Controller::Init(std::nullopt);
  EXPECT_EQ(RunItem("DownloadRegionServerListFlowItem"), "ok");
  EXPECT_EQ(Region(), "europe");
  EXPECT_TRUE(log.Contains("RunDownloadRegionServer url:" + base + "/nothing/here.txt\n error:download fail! "));
}

// The test address replaces the list given to Init, even when it is empty, so the good address
// does not help. The switch is stored in the preferences and thus still set in the second half,
// where Release ignores it.
TEST_F(PrepareFlowTest, TestModeWithAnEmptyAddressFailsAndIsIgnoredInRelease) {
  SetGeo(Geo("FR"));
  Controller::SetServerTestMode(true, "");
  EXPECT_EQ(engine::PlayerPrefs::GetInt(Controller::UseTestMode), 1);
  Controller::Init(std::vector<std::string>{regionUrl});
  EXPECT_TRUE(log.Contains("进入GamePrepareFlowController test mode！\n URL:"));
  EXPECT_TRUE(log.Contains("GamePrepareFlowController test mode 获取的测试URL 为 null"));
  EXPECT_EQ(RunItem("DownloadRegionServerListFlowItem"), "DownloadRegionServerList fail!");

  mode = core::AppMode::Release;
  // Init reads the mode again, so the change above takes effect only with this call.
  Controller::Init(std::vector<std::string>{regionUrl});
  EXPECT_TRUE(log.Contains("GamePrepareFlowController test mode is ignored in Release"));
  EXPECT_EQ(RunItem("DownloadRegionServerListFlowItem"), "ok");
}

// Both attempts at a location run into the 0.3 s wait, hence two log lines; the stored DE then
// picks "europe".
TEST_F(PrepareFlowTest, ALocationThatNeverComesEndsAtItsWait) {
  IPGeolocationManager::Settings().services = {{base + "/stall", GeolocationReplyForm::Geoip}};
  PrepareFlowSettings().geolocationWaitSeconds = 0.3;
  engine::PlayerPrefs::SetString(P_Country_Code, "DE");
  Controller::Init(std::vector<std::string>{regionUrl});
  EXPECT_EQ(RunItem("DownloadRegionServerListFlowItem"), "ok");
  EXPECT_EQ(Region(), "europe");
  EXPECT_EQ(log.CountStartingWith("GetIPGeolocation timed out"), 2u);
}

// A table with a header but no rows downloads well and fails afterwards, for lack of a region.
// With neither a list nor the property there is nothing to try, yet the item still finishes with
// its error.
TEST_F(PrepareFlowTest, AnEmptyOrMissingRegionTable) {
  SetGeo(Geo("FR"));
  SetTables(kRegionHeader, "", "");
  Controller::Init(std::vector<std::string>{regionUrl});
  EXPECT_EQ(RunItem("DownloadRegionServerListFlowItem"), "DownloadRegionServerList fail!");
  EXPECT_TRUE(log.Contains("error:GameServerAreaData is Empty!"));
  Controller::Init(std::nullopt);  // no list at all
  EXPECT_TRUE(log.Contains("DownloadRegionServerListFlowItem.regionServerURLs is null!"));
  EXPECT_EQ(RunItem("DownloadRegionServerListFlowItem"), "DownloadRegionServerList fail!");
}

TEST_F(PrepareFlowTest, HotUpdateWithoutBundlesSucceedsAtOnceWithOneNoUpdate) {
  Controller::Init(std::vector<std::string>{regionUrl});
  // The region item would normally leave this address; it is set by hand so that the hot-update
  // item can run alone. The address of the hot-update table is derived from it.
  Controller::FlowManager().SetVariable(std::string(P_GameServerAreaDataConfigURL), regionUrl);
  std::vector<res::HotUpdateStatusInfo> statuses;
  Controller::FlowManager().GetFlowItem<HotupdateFlowItem>()->OnHotUpdateStatus.Add(
      [&](const res::HotUpdateStatusInfo& info) { statuses.push_back(info); });
  engine::PlayerPrefs::SetString(P_SelectHotUpdateTestPath, "http://test.path/");
  EXPECT_EQ(RunItem("HotupdateFlowItem"), "ok");
  // Without bundles a single NoUpdate at full progress is sent, so a progress display still
  // reaches its end.
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0].m_status, res::HotUpdateStatusEnum::NoUpdate);
  ASSERT_TRUE(statuses[0].m_loadState);
  EXPECT_FLOAT_EQ(statuses[0].m_loadState->progress, 1.0f);
  EXPECT_TRUE(log.Contains("hotupdateConfigUrl:" + base + "/regions/HotUpdatePathData.txt"));
  EXPECT_TRUE(log.Contains("Start hotUpdate in Channel:GameCenter\nPath:http://test.path/"));

  mode = core::AppMode::Release;  // the test path is a console setting: not in a shipped build
  EXPECT_EQ(RunItem("HotupdateFlowItem"), "ok");
  EXPECT_TRUE(log.Contains("Start hotUpdate in Channel:GameCenter\nPath:http://hot.test/gc"));
}

// Fails at three successive points: no address to derive from, a table without a row for this
// channel, and a table that cannot be downloaded.
TEST_F(PrepareFlowTest, HotUpdateFailures) {
  Controller::Init(std::vector<std::string>{regionUrl});
  EXPECT_EQ(RunItem("HotupdateFlowItem").rfind("Parse URL failed :", 0), 0u);  // no region address yet

  Controller::FlowManager().SetVariable(std::string(P_GameServerAreaDataConfigURL), regionUrl);
  SetTables(kRegionHeader, "id\tHotupdatePath\tDescription\nOther\thttp://hot.test/o\to\n", "");
  // Taken once for both retries, so the second wait asks for one finish more than the first.
  const std::size_t before = finished.size();
  Controller::RetryCurrenStatus();
  ASSERT_TRUE(RunUntil([&] { return finished.size() > before; }));
  EXPECT_EQ(finished.back().second, "No Channel in HotUpdatePathData Channel:GameCenter");

  // Nothing is served under /gone, so the derived table address gives 404.
  Controller::FlowManager().SetVariable(std::string(P_GameServerAreaDataConfigURL), base + "/gone/GameServerAreaData.txt");
  Controller::RetryCurrenStatus();
  ASSERT_TRUE(RunUntil([&] { return finished.size() > before + 1; }));
  EXPECT_EQ(finished.back().second.value_or("").rfind("Download HotUpdatePathData failed :", 0), 0u);
}

TEST_F(PrepareFlowTest, ServerSelectionInRelease) {
  mode = core::AppMode::Release;
  Controller::Init(std::vector<std::string>{regionUrl});
  std::vector<std::string> chosen;
  // The listener notes only the keys; the waits below go by their number, one for each run of the
  // item.
  Controller::FlowManager().GetFlowItem<SelectServerFlowItem>()->OnSelectServerCompleted.Add(
      [&](const SelectNetworkData& row) { chosen.push_back(row.m_key); });

  // Without a region: the packaged row named by "NetworkID" (default "3").
  EXPECT_EQ(RunItem("SelectServerFlowItem"), "ok");
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], "3");

  // Just the key and the server-list address are filled in, enough for the item to download the
  // list.
  GameServerAreaData region;
  region.m_key = "europe";
  region.m_SelectServerURL = base + "/servers.txt";
  Controller::FlowManager().SetVariable(std::string(P_GameServerAreaData), region);
  Controller::RetryCurrenStatus();
  ASSERT_TRUE(RunUntil([&] { return chosen.size() == 2; }));
  // Both rows fit, and the test accepts either, so it does not depend on how the item picks
  // between them.
  EXPECT_TRUE(chosen[1] == "s1" || chosen[1] == "s2") << chosen[1];  // Android rows only

  // The versions still fit but the channel does not, so no row is left and the packaged server is
  // used again.
  SetTables(kRegionHeader, "", ServerTable("SomeOtherChannel"));
  Controller::RetryCurrenStatus();
  ASSERT_TRUE(RunUntil([&] { return chosen.size() == 3; }));
  EXPECT_EQ(chosen[2], "3");
  EXPECT_TRUE(log.Contains("没有合适的服务器！"));
}

// In Developing mode the item gives the owner a completion to call and stays unfinished until
// then, so a dialog may take as long as it likes.
TEST_F(PrepareFlowTest, ServerSelectionOutsideReleaseAsksTheOwner) {
  Controller::Init(std::vector<std::string>{regionUrl});
  auto item = Controller::FlowManager().GetFlowItem<SelectServerFlowItem>();
  SelectServerFlowItem::Completion pending;
  item->OnSelectServerLocal = [&](SelectServerFlowItem::Completion done) { pending = std::move(done); };
  Controller::Start("SelectServerFlowItem");
  // Checked without stepping a frame: the owner is asked inside Start.
  ASSERT_TRUE(pending);
  EXPECT_TRUE(finished.empty());
  SelectNetworkData row;
  row.m_key = "dev";
  // Calling the completion finishes the item on the spot, with the row the owner chose.
  pending(row);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_TRUE(log.Contains("选服完成:dev"));

  item->OnSelectServerLocal = nullptr;  // nobody to ask: the packaged server, so the flow still ends
  Controller::Start("SelectServerFlowItem");  // the current item: not rerun without force
  EXPECT_EQ(finished.size(), 1u);
  Controller::RetryCurrenStatus();
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_TRUE(log.Contains("选服完成:3"));
}

// JP leads to "asia" by country, whose server list offers s1 and s2. Each item works only with
// what the ones before it left in the flow's variables.
TEST_F(PrepareFlowTest, TheWholeFlowEndToEnd) {
  mode = core::AppMode::Release;
  SetGeo(Geo("JP"));
  Controller::Init(std::vector<std::string>{regionUrl});
  std::optional<SelectNetworkData> server;
  Controller::FlowManager().GetFlowItem<SelectServerFlowItem>()->OnSelectServerCompleted.Add(
      [&](const SelectNetworkData& row) { server = row; });
  int preloadReports = 0;
  Controller::FlowManager().GetFlowItem<PreLoadResFlowItem>()->OnPreLoadProgressCallBack.Add(
      [&](int, int, bool) { ++preloadReports; });
  // The owner chains the items from the finish callbacks, in their registered order.
  Controller::FlowManager().OnFinished.Add([](FlowItemBase& item, const std::optional<std::string>& error) {
    // A failed item ends the chain. The server is then not set, and the wait below gives up after
    // its 3000 frames.
    if (error) return;
    const std::vector<std::string> order{"DownloadRegionServerListFlowItem", "HotupdateFlowItem", "PreLoadResFlowItem",
                                         "SelectServerFlowItem"};
    // The bound stops one short of the end, because the last item has no successor to start.
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
      if (item.Name() == order[i]) Controller::Start(order[i + 1]);
  });
  Controller::Start("DownloadRegionServerListFlowItem");
  ASSERT_TRUE(RunUntil([&] { return server.has_value(); }));
  std::vector<std::string> names;
  for (const auto& [name, error] : finished) names.push_back(name + ":" + error.value_or("ok"));
  // Compares the complete list, so an item that ran twice, failed or came out of order would show.
  EXPECT_EQ(names, (std::vector<std::string>{"DownloadRegionServerListFlowItem:ok", "HotupdateFlowItem:ok",
                                             "PreLoadResFlowItem:ok", "SelectServerFlowItem:ok"}));
  EXPECT_TRUE(server->m_key == "s1" || server->m_key == "s2");
  // The preload table is empty, but progress must still be reported at least once for a loading
  // screen to move on.
  EXPECT_GE(preloadReports, 1);
}

}  // namespace
