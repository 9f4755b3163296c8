/*
 * Checks ping statistics, the choice of the best host and two debug panels against a scripted fake
 * ping layer, then probes the host's own ping layer on loopback. The scripted tests queue outcomes
 * per address in `fake`, start a run, and step the world with RunUntil until a callback has stored
 * its result in a local. Those callbacks capture locals by reference, so a run has to end, or be
 * reset, before its test's results are reused. The manager keeps its state in statics, which the
 * fixture clears after each test.
 */
#include "online/engine_ping.h"
#include "online/engine_ping_manager.h"
#include "online/ping_gui.h"
#include "online/test_ip.h"
#include "platform/host_ping.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "engine/scene/scene_object.h"
#include "engine/ui/gui.h"
#include "engine/ui/gui_recorder.h"
#include "fake_ping_layer.h"
#include "prepare_fixture.h"

namespace {

using online::EnginePing;
using online::EnginePingManager;
using Stats = EnginePingManager::PingStatistics;
using preparetest::FakePingLayer;

class PingTest : public preparetest::WorldTest {
 protected:
  // A destructor body runs before the members and the base are destroyed, so the manager drops its
  // static state while `fake` and the world still exist.
  ~PingTest() override { EnginePingManager::ResetForTests(); }
  FakePingLayer fake;
};

// Lost pings count in pingTimes but not in the average: 30, lost, 50, 40 gives 3 passes of 4 and
// (30 + 50 + 40) / 3 = 40. With no answer the minimum is -1 while maximum and average stay 0.
TEST_F(PingTest, StatisticsOfOneHost) {
  struct Case {
    std::vector<int> outcomes;
    // Expected values in the order of the Stats constructor, with the maximum before the minimum.
    int times, pass, max, min, avg;
  };
  for (const Case& c : {Case{{30, FakePingLayer::kLost, 50, 40}, 4, 3, 50, 30, 40},
                        Case{{FakePingLayer::kLost, FakePingLayer::kLost}, 2, 0, 0, -1, 0}, Case{{7}, 1, 1, 7, 7, 7}}) {
    fake.Script("10.0.0.1", c.outcomes);
    std::optional<Stats> got;
    std::string report;
    // The 4 is the time-out in seconds; the number of pings equals the number of scripted
    // outcomes, so each ping takes one of them.
    ASSERT_TRUE(EnginePingManager::Ping("10.0.0.1", 4, static_cast<int>(c.outcomes.size()),
                                        [&](const std::string& r, const Stats& s) {
                                          report = r;
                                          got = s;
                                        }));
    ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->pingTimes, c.times);
    EXPECT_EQ(got->pingPass, c.pass);
    EXPECT_EQ(got->maxPingTime, c.max);
    EXPECT_EQ(got->minPingTime, c.min);
    EXPECT_EQ(got->averagePingTime, c.avg);
    EXPECT_EQ(got->ip, "10.0.0.1");
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    EXPECT_EQ(report.rfind("Start Ping 10.0.0.1\n", 0), 0u);
    if (c.pass > 0) {
      EXPECT_NE(report.find("Min Ping:" + std::to_string(c.min) + "ms Max Ping:"), std::string::npos);
      EXPECT_NE(report.find("Method:IcmpDatagram\n"), std::string::npos);  // how the figure was measured
    } else {
      // A run without answers still reports its lost pings one by one, but leaves out the line of
      // times, whose -1 and 0 would read like measurements.
      EXPECT_NE(report.find("return:TimeOut time:-1\n"), std::string::npos);
      EXPECT_EQ(report.find("Min Ping:"), std::string::npos);
    }
  }
}

TEST_F(PingTest, ToStringShowsTimesOnlyWithAnswers) {
  EXPECT_EQ(Stats("h", "1.1.1.1", 4, 0, 0, -1, 0).ToString(), "Ping:h\nPing Times:4 Pass Times:0\n");
  EXPECT_EQ(Stats("h", "1.1.1.1", 4, 2, 50, 30, 40).ToString(),
            "Ping:h\nPing Times:4 Pass Times:2\nMin Ping:30ms Max Ping:50ms AVG:40\n");
}

// A host that answered at least half of its pings beats one that did not, whatever the averages: 2
// of 4 at 90 ms wins over 1 of 4 at 10 ms. Within the same group the lower average wins. The last
// number of each record is that average.
TEST_F(PingTest, SelectionTable) {
  struct Case {
    const char* name;
    std::vector<Stats> list;
    std::string best;  // "" for the empty record
  };
  const std::vector<Case> cases = {
      {"half_beats_quarter_even_when_slower", {{"a", "", 4, 2, 0, 0, 90}, {"b", "", 4, 1, 0, 0, 10}}, "a"},
      {"lower_average_wins", {{"a", "", 4, 4, 0, 0, 90}, {"b", "", 4, 4, 0, 0, 10}}, "b"},
      {"ties_keep_the_earlier", {{"a", "", 4, 4, 0, 0, 10}, {"b", "", 4, 4, 0, 0, 10}}, "a"},
      // Nobody reaches half: only hosts that answered at all may win, never a dead first entry.
      {"dead_first_is_not_best", {{"dead", "", 4, 0, 0, -1, 0}, {"b", "", 4, 1, 0, 0, 80}}, "b"},
      {"all_dead_is_no_best", {{"a", "", 4, 0, 0, -1, 0}, {"b", "", 4, 0, 0, -1, 0}}, ""},
      {"no_pings_made_is_no_division", {{"a", "", 0, 0, 0, -1, 0}, {"b", "", 4, 3, 0, 0, 5}}, "b"},
      {"one_entry", {{"a", "", 4, 4, 0, 0, 5}}, "a"},
      {"one_dead_entry", {{"a", "", 4, 0, 0, -1, 0}}, ""},
      {"none", {}, ""},
  };
  for (const Case& c : cases) {
    std::optional<Stats> got;
    EnginePingManager::SelectPingResult(c.list, [&](const Stats& s) { got = s; });
    // No frame is stepped between the call and this check, so the selection has to answer before
    // it returns, also for an empty list.
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(got->host, c.best) << c.name;
  }
  EnginePingManager::SelectPingResult(cases[0].list, nullptr);  // no callback: nothing, no crash
}

TEST_F(PingTest, BestHostOfAListAndOneChoiceAtATime) {
  fake.Script("10.0.0.1", {80, 80});
  fake.Script("10.0.0.2", {20, 20});
  std::vector<Stats> answers;
  EnginePingManager::PingGetOptimalItem({"10.0.0.1", "10.0.0.2"}, [&](const Stats& s) { answers.push_back(s); }, 4, 2);
  EnginePingManager::PingGetOptimalItem({"10.0.0.1"}, [&](const Stats& s) { answers.push_back(s); }, 4, 2);  // ignored
  ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }));
  // Extra frames give an unwanted second answer time to arrive before the count is checked.
  Frames(5);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].host, "10.0.0.2");
  EXPECT_FALSE(EnginePingManager::isRunPingGetOptimalItem);
}

// The answer comes inside the call, with no frame stepped, and the running flag is down again, so
// a later choice is not blocked.
TEST_F(PingTest, AnEmptyListAnswersWithTheEmptyRecord) {
  std::optional<Stats> got;
  EnginePingManager::PingGetOptimalItem({}, [&](const Stats& s) { got = s; }, 4, 4);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->host, "");
  EXPECT_TRUE(log.Contains("hostList is Empty!"));
  EXPECT_FALSE(EnginePingManager::isRunPingGetOptimalItem);
}

// An empty host cannot start a run, so no result will ever come from it. It still gets an entry in
// the statistics, which is why two are expected although only one host was pinged.
TEST_F(PingTest, AHostWithoutARunCountsAsDeadAndTheChoiceStillEnds) {
  fake.Script("10.0.0.2", {20});
  std::optional<Stats> got;
  EnginePingManager::PingGetOptimalItem({"", "10.0.0.2"}, [&](const Stats& s) { got = s; }, 4, 1);
  ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->host, "10.0.0.2");
  ASSERT_EQ(EnginePingManager::pingStatistics.size(), 2u);
}

TEST_F(PingTest, AStalledChoiceEndsAtItsTimeOut) {
  EnginePingManager::OptimalChoiceTimeoutSeconds() = 1;
  fake.Script("10.0.0.2", {20});
  std::optional<Stats> got;
  // The first host never answers and its own time-out is far away: only the choice's time-out ends it.
  EnginePingManager::PingGetOptimalItem({"10.0.0.1", "10.0.0.2"}, [&](const Stats& s) { got = s; }, 600, 1);
  // At 1/30 s a frame, 100 frames are about 3.3 s: enough for the choice's 1 s limit, far too few
  // for the host's 600 s.
  ASSERT_TRUE(RunUntil([&] { return got.has_value(); }, 100));
  // The limit is a shared setting that outlasts this choice, so a usual value is put back for the
  // ones that follow.
  EnginePingManager::OptimalChoiceTimeoutSeconds() = 30;
  EXPECT_EQ(got->host, "10.0.0.2");
  EXPECT_FALSE(EnginePingManager::isRunPingGetOptimalItem);
  EXPECT_TRUE(log.Contains("PingGetOptimalItem timed out"));
}

// An unscripted address gives no answer, so two pings of 0.5 s each take about 30 frames to run
// out, and each reports its own result before the run completes.
TEST_F(PingTest, EachPingEndsAtItsTimeOutOrOnLostNetwork) {
  std::vector<EnginePing::PingResult> results;
  bool complete = false;
  auto ping = EnginePing::CreatePing("10.0.0.9", [&](const auto& r) { results.push_back(r); },
                                     [&](const auto&) { complete = true; }, 0.5f, 2);
  ASSERT_TRUE(ping);
  ASSERT_TRUE(RunUntil([&] { return complete; }, 100));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].errorReason, EnginePing::ErrorReason::TimeOut);
  EXPECT_EQ(results[0].pingTime, -1);
  // The run's object goes 0.5 s after its last result.
  ASSERT_TRUE(RunUntil([&] { return engine::SceneObject::Find(EnginePing::c_ObjectName) == nullptr; }, 30));

  // The time-out is now 4 s, or 120 frames, but the wait below is only 100 frames. The run can
  // therefore complete in time only because the network is reported as lost.
  fake.reachability = online::NetworkReachability::NotReachable;
  results.clear();
  complete = false;
  EnginePing::CreatePing("10.0.0.9", [&](const auto& r) { results.push_back(r); }, [&](const auto&) { complete = true; },
                         4, 1);
  ASSERT_TRUE(RunUntil([&] { return complete; }, 100));
  EXPECT_EQ(results.at(0).errorReason, EnginePing::ErrorReason::NetNotReachable);
}

TEST_F(PingTest, AddressesLiteralsResolvedNamesAndUnresolvableHosts) {
  EXPECT_EQ(EnginePing::ResolveAddress("127.0.0.1"), std::make_pair(std::string("127.0.0.1"), online::AddressFamily::InterNetwork));
  EXPECT_TRUE(fake.lookups.empty());  // a literal needs no lookup
  EXPECT_EQ(EnginePing::ResolveAddress("::1").first, "0000:0000:0000:0000:0000:0000:0000:0001");
  EXPECT_EQ(EnginePing::ResolveAddress("2001:db8::ab").first, "2001:0db8:0000:0000:0000:0000:0000:00ab");
  fake.names["game.test"] = {"not-an-address", "10.1.2.3", "10.9.9.9"};
  EXPECT_EQ(EnginePing::ResolveAddress("game.test").first, "10.1.2.3");

  std::vector<EnginePing::PingResult> results;
  bool complete = false;
  EnginePing::CreatePing("nowhere.test", [&](const auto& r) { results.push_back(r); },
                         [&](const auto&) { complete = true; }, 4, 3);
  // Ten frames are a third of a second, well below the 4 s time-out: an unresolvable host fails
  // its three pings without waiting, yet still reports each of them.
  ASSERT_TRUE(RunUntil([&] { return complete; }, 10));
  ASSERT_EQ(results.size(), 3u);
  for (const auto& r : results) {
    EXPECT_EQ(r.errorReason, EnginePing::ErrorReason::UnreachableAddress);
    EXPECT_EQ(r.pingTime, -1);
  }
  EXPECT_TRUE(log.Contains("nowhere.test Dns.GetHostAddresses:"));
  EXPECT_TRUE(log.Contains("host :nowhere.test to ip : AddressFamily:Unknown"));
}

// An empty host or a missing result callback gives a null run. A count of 0 does return a run, but
// one that calls neither callback and leaves no scene object behind.
TEST_F(PingTest, RunsThatCannotStart) {
  int calls = 0;
  EXPECT_FALSE(EnginePing::CreatePing("", [&](const auto&) { ++calls; }, nullptr, 4, 4));
  EXPECT_FALSE(EnginePing::CreatePing("10.0.0.1", nullptr, nullptr, 4, 4));
  EXPECT_TRUE(EnginePing::CreatePing("10.0.0.1", [&](const auto&) { ++calls; }, [&](const auto&) { ++calls; }, 4, 0));
  Frames(20);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.Contains("Ping runTimes cant < 1, now:0"));
  EXPECT_EQ(engine::SceneObject::Find(EnginePing::c_ObjectName), nullptr);
}

// The real layer, on loopback.
TEST(HostPing, LoopbackAnswersByTheFirstAllowedMethod) {
  auto probe = platform::StartPing("127.0.0.1");
  // The real layer works in real time, so the loop polls with 1 ms sleeps and gives up after 2000
  // of them instead of hanging.
  for (int i = 0; i < 2000 && !probe->IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(probe->IsDone());
  // ICMP where the system allows it; else a TCP connect, which loopback refuses at once: an answer too.
  EXPECT_NE(probe->Method(), platform::PingMethod::None);
  EXPECT_GE(probe->TimeMs(), 0) << platform::PingMethodName(probe->Method());
}

TEST(HostPing, TcpConnectTimeToAListeningPort) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, which makes bind pick a free one. getsockname then reads it back, in
  // network byte order, hence the ntohs below.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The kernel completes handshakes for a listening socket by itself, so the probe can connect
  // although accept is not called. The listener has to stay open until the probe is done.
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  platform::PingOptions options;
  options.method = platform::PingMethod::TcpConnect;
  options.tcpPort = ntohs(addr.sin_port);
  auto probe = platform::StartPing("127.0.0.1", options);
  for (int i = 0; i < 2000 && !probe->IsDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ::close(listener);
  ASSERT_TRUE(probe->IsDone());
  EXPECT_EQ(probe->Method(), platform::PingMethod::TcpConnect);
  EXPECT_GE(probe->TimeMs(), 0);
}

// The failure is there when StartPing returns: no polling, a time of -1 and no method.
TEST(HostPing, NotAnAddressFailsAtOnce) {
  auto probe = platform::StartPing("not an address");
  EXPECT_TRUE(probe->IsDone());
  EXPECT_EQ(probe->TimeMs(), -1);
  EXPECT_EQ(probe->Method(), platform::PingMethod::None);
}

TEST_F(PingTest, TheRunnerOnTheRealLayerPingsLoopback) {
  // Layer() hands out a reference, so this assignment replaces the scripted layer for the runs
  // that follow.
  online::EnginePing::Layer() = online::EnginePing::DefaultLayer();
  std::optional<Stats> got;
  std::string report;
  EnginePingManager::Ping("127.0.0.1", 4, 2, [&](const std::string& r, const Stats& s) {
    report = r;
    got = s;
  });
  ASSERT_TRUE(RunUntil(
      [&] {
        // The sleep keeps game time, at 1 ms a frame, close to real time. At the usual 1/30 s a
        // frame, the 4 s time-out would pass in 120 quick frames, perhaps before the real answer
        // came.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return got.has_value();
      },
      3000, 0.001f));
  EXPECT_EQ(got->pingPass, 2) << report;
  EXPECT_NE(report.find("Method:"), std::string::npos);
}

// The panels.
class PanelTest : public PingTest {
 protected:
  // Members are built before the constructor body, so `recorder` already exists when it is handed
  // to the GUI.
  PanelTest() { engine::Gui::SetBackend(recorder); }
  ~PanelTest() override { engine::Gui::ResetForTests(); }
  std::shared_ptr<engine::RecordingGuiBackend> recorder = std::make_shared<engine::RecordingGuiBackend>();
};

TEST_F(PanelTest, PingGUIPingsItsListAtStartAndShowsEachReport) {
  fake.Script("10.0.0.1", {5, 5});
  auto& object = engine::SceneObject::Create("panel");
  auto& gui = object.AddComponent<online::PingGUI>();
  // Set before the first frame is stepped, because the panel starts its pings from these fields
  // when it starts. `pingTime` is the number of pings per host, as "Pass Times:2" shows.
  gui.hostLists = {"10.0.0.1"};
  gui.pingTime = 2;
  ASSERT_TRUE(RunUntil([&] { return gui.resultString.size() == 1; }, 100));
  EXPECT_NE(gui.resultString[0].find("Pass Times:2"), std::string::npos);
  // Two outcomes cover one run of two pings, so the second run gets its own script.
  fake.Script("10.0.0.1", {5, 5});
  gui.PingGetOptimalItem();
  ASSERT_TRUE(RunUntil([&] { return gui.resultString.size() == 2; }, 100));
  EXPECT_EQ(gui.resultString[1].rfind("Ping:10.0.0.1\n", 0), 0u);
  world->Step(1.0f / 30);
  std::vector<std::string> buttons = recorder->Texts(engine::GuiElementKind::Button);
  EXPECT_NE(std::find(buttons.begin(), buttons.end(), "Ping List All"), buttons.end());
  EXPECT_NE(std::find(buttons.begin(), buttons.end(), "PingGetOptimalItem"), buttons.end());
  recorder->Click("Clear");
  // The click takes effect while the GUI is drawn, so one more frame is needed before the list is
  // empty.
  world->Step(1.0f / 30);
  EXPECT_TRUE(gui.resultString.empty());
}

TEST_F(PanelTest, TestIPKeepsABoundedLogAndLetsGoOfItWhenDestroyed) {
  auto& object = engine::SceneObject::Create("panel");
  auto& panel = object.AddComponent<online::TestIP>();
  world->Step(1.0f / 30);  // started: subscribed
  engine::Debug::Log("hello panel");
  // Each line takes at least 110 bytes with its "[Warning]" tag and newline, so 2000 of them make
  // 220,000 bytes, written from a second thread to show that logging need not come from the main
  // one.
  std::thread other([] {
    for (int i = 0; i < 2000; ++i) engine::Debug::LogWarning(std::string(100, 'w'));
  });
  other.join();
  std::string text = panel.LogText();
  EXPECT_LE(text.size(), online::TestIP::kMaxLogBytes);
  EXPECT_EQ(text.find("hello panel"), std::string::npos);  // pushed out by the newer lines
  EXPECT_NE(text.find("[Warning]" + std::string(100, 'w') + "\n"), std::string::npos);
  panel.Clear();
  EXPECT_TRUE(panel.LogText().empty());
  world->Destroy(object);
  world->Step(1.0f / 30);
  engine::Debug::Log("after the panel");  // no handler left to reach it
  SUCCEED();
}

}  // namespace
