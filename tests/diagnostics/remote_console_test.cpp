// The remote console server end to end on loopback with the console client: login, the login sequence,
// switches, log streaming, information, invocation, discovery and malformed input.

#include <gtest/gtest.h>

#include <regex>

#include "console_fixture.h"
#include "engine/base/player_prefs.h"
#include "peernet/lan_discovery.h"
#include "tests/peernet/raw_peer.h"

namespace {

using testing_support::ConsoleFixture;
using testing_support::kDigest;
using testing_support::kKey;

class RemoteConsoleTest : public ConsoleFixture {
 protected:
  // Every test in this fixture begins with a running server; a failed assertion here keeps the
  // test body from running.
  void SetUp() override { ASSERT_TRUE(diag::ERCServerStarter::ConsoleStart()); }
};

TEST_F(RemoteConsoleTest, StartsOnceAndNeverInRelease) {
  EXPECT_TRUE(diag::ERCServerStarter::IsStart());
  EXPECT_FALSE(diag::ERCServerStarter::ConsoleStart());  // already running
  // The running server is reset first, so that the refusal below comes from the Release mode and
  // not from the "already running" case.
  diag::ERCServerStarter::ResetForTests();
  engine::PlayerPrefs::SetString("AppMode", "Release");
  EXPECT_FALSE(diag::ERCServerStarter::ConsoleStart());
  EXPECT_EQ(peernet::NetServer::NetManager(), nullptr);
}

TEST_F(RemoteConsoleTest, LoginRightWrongAndRateLimited) {
  testing_support::LogCapture log;
  diag::ConsoleServerSettings s = diag::ConsoleSettings();
  // Three matches the number of wrong cases below: each uses up one attempt, and the right
  // credentials tried afterwards then meet a spent budget.
  s.maxFailedLogins = 3;
  diag::SetConsoleSettings(s);

  console::ConsoleClient good;
  ASSERT_TRUE(ConnectAndLogin(good));
  EXPECT_EQ(good.logins[0].code, 0u);
  // The pattern is that of a random (version 4) UUID: the third group starts with 4 and the fourth
  // with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(good.logins[0].playerID,
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));

  struct Case {
    const char* key;
    const char* digest;
  };
  const Case wrong[] = {{"705929", kDigest}, {kKey, "3fa1c07e52d94b68e0a7c513f92d6b05"},
                        {kKey, "3FA1C07E52D94B68E0A7C513F92D6B04"}};
  console::ConsoleClient bad;
  for (const auto& c : wrong) {
    ASSERT_TRUE(ConnectAndLogin(bad, c.key, c.digest));
    // One client makes all the attempts and its answers pile up in `logins`, so the last one
    // belongs to this case. A wrong key and a wrong digest get the same code, so the answer does
    // not tell which was at fault.
    EXPECT_EQ(bad.logins.back().code, 102u) << c.key << " " << c.digest;
  }
  // The budget is spent: even the right credentials are refused for now, with the same answer.
  ASSERT_TRUE(ConnectAndLogin(bad));
  EXPECT_EQ(bad.logins.back().code, 102u);
  // A session already logged in stays; another login of the same credentials is a new player.
  EXPECT_EQ(peernet::PlayerManager::GetAllPlayers().size(), 1u);
  // Log lines must not reveal the digest; its first eight characters are enough to find it.
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("3fa1c07e"), std::string::npos) << line.text;
}

// Plain packets on the wire, so that a raw peer can log in from another loopback address.
class PlainConsoleTest : public ConsoleFixture {
 protected:
  void SetUp() override {
    // Chosen before ConsoleStart so that the server starts with plain packets, which the
    // hand-built frames below rely on.
    peernet::NetServer::SetSettings({.compressAndEncrypt = false});
    ASSERT_TRUE(diag::ERCServerStarter::ConsoleStart());
  }
  // Login2Server from a raw peer at `from`; the answer's code, or none.
  std::optional<std::uint32_t> RawLogin(const char* from, const std::string& digest) {
    // Each call makes a connection of its own from the given address, so a budget that carries
    // over between calls must be kept by address and not by connection.
    peernet_test::RawPeer peer(Port(), from);
    if (!peer.Connected()) return std::nullopt;
    std::vector<std::uint8_t> body;
    // The order of the writes is the wire format: message name, a 32-bit number, key, then the
    // digest in the wrapping the console client uses. Swapping two of them would make the server
    // read the wrong fields.
    peernet_test::RawPeer::PutString(body, "Login2Server");
    peernet_test::RawPeer::PutU32(body, 0);
    peernet_test::RawPeer::PutString(body, kKey);
    peernet_test::RawPeer::PutString(body, console::ConsoleClient::WrapDigest(digest));
    if (!peer.SendFrame(peernet_test::RawPeer::DataPacket(1, body))) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> reply;
    // The condition stores the frame while polling for it, so `reply` is filled once Pump
    // succeeds. An answer that never comes gives no code, which equals none of the expected codes
    // and fails the caller's check.
    if (!Pump([&] { return (reply = peer.ReadFrame(1)).has_value(); }, {})) return std::nullopt;
    // The message starts at byte 9 of the frame. Reading the name moves `at` past it, so the next
    // read yields the code.
    std::size_t at = 9;
    if (peernet_test::RawPeer::GetString(*reply, at) != "Login2Client") return std::nullopt;
    return peernet_test::RawPeer::GetU32(*reply, at);
  }
};

TEST_F(PlainConsoleTest, TheLoginBudgetIsPerSourceAddress) {
  testing_support::LogCapture log;
  diag::ConsoleServerSettings s = diag::ConsoleSettings();
  s.maxFailedLogins = 2;
  diag::SetConsoleSettings(s);
  const std::string wrong = "00000000000000000000000000000000";
  EXPECT_EQ(RawLogin("127.0.0.1", wrong), 102u);
  EXPECT_EQ(RawLogin("127.0.0.1", wrong), 102u);
  EXPECT_EQ(RawLogin("127.0.0.1", kDigest), 102u);  // spent for 127.0.0.1 ...
  EXPECT_EQ(RawLogin("127.0.0.2", kDigest), 0u);    // ... not for another source
  EXPECT_EQ(RawLogin("127.0.0.2", wrong), 102u);
  EXPECT_EQ(RawLogin("127.0.0.2", kDigest), 0u);    // one failure left it under the budget
  bool named = false;
  // The warning has to name the blocked address, so that a reader of the log can tell which source
  // spent its budget.
  for (const auto& line : log.Lines()) named |= line.text.find("too many failed attempts from 127.0.0.1") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(RemoteConsoleTest, LoginSequenceSwitchesInformationMethodsThenLogCopy) {
  engine::Debug::Log("before login");
  console::ConsoleClient c;
  ASSERT_TRUE(LoggedIn(c));
  // The copy of the kept lines comes one message a line, so the first may arrive alone: wait for the
  // line logged before the login itself.
  const auto sawBefore = [&] {
    for (const auto& l : c.logs)
      if (l.condition == "before login") return true;
    return false;
  };
  ASSERT_TRUE(Pump(sawBefore, {&c})) << "the line logged before the login never arrived";
  // Squash the runs of one message type to see the order of the blocks.
  std::vector<std::string> blocks;
  // With 52 information messages in a row, a single "AppInfoData2Client" remains, so the
  // comparison does not depend on how many messages a block has.
  for (const auto& name : c.sequence)
    if (blocks.empty() || blocks.back() != name) blocks.push_back(name);
  const std::vector<std::string> expected = {"Login2Client",          "FunctionSwitch2Client:AppInfo",
                                             "AppInfoData2Client",    "FunctionSwitch2Client:Log",
                                             "FunctionSwitch2Client:RemoteInvoking", "MethodData2Client",
                                             "LogData2Client"};
  // More blocks may follow, for example when further lines are logged, so the comparison takes
  // just the first seven; this check keeps the iterator range within bounds.
  ASSERT_GE(blocks.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(blocks.begin(), blocks.begin() + 7), expected);
  EXPECT_EQ(c.infos.size(), 52u);
  EXPECT_EQ(c.infos.front().Path(), "System Info/Device/UniqueIdentifier");
  EXPECT_EQ(c.infos[23].key, "Max Tex Size");
  EXPECT_EQ(c.infos[23].valueTypeStr, "System.Int32");
  EXPECT_EQ(c.infos[32].Path(), "Engine Info/Engine/Engine Pro");
  // Methods arrive in a fixed order, four of type "Frame" before the "System" ones. The indices
  // used here and in InvocationTable rest on it, so registering a method earlier in the list
  // shifts them.
  ASSERT_EQ(c.methods.size(), 6u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.methods[static_cast<std::size_t>(i)].methodType, "Frame");
  EXPECT_EQ(c.methods[4].methodType, "System");
  EXPECT_EQ(c.methods[0].paramsDatas[0].defaultValueStr, "\"\"");
  EXPECT_EQ(c.methods[0].paramsDatas[0].selectItemValues, (std::vector<std::string>{" Developing", "QA", "Release"}));
  EXPECT_EQ(c.methods[4].paramsDatas[1].selectItemValues,
            (std::vector<std::string>{"Error", "Assert", "Warning", "Log", "Exception"}));
}

TEST_F(RemoteConsoleTest, SwitchTable) {
  console::ConsoleClient c;
  ASSERT_TRUE(LoggedIn(c));
  // The login sequence already delivered switches, so the answers are counted from here.
  const std::size_t before = c.switches.size();
  c.Switch("Log", false);
  ASSERT_TRUE(Pump([&] { return c.switches.size() == before + 1; }, {&c}));
  EXPECT_EQ(c.switches.back().functionName, "Log");
  EXPECT_FALSE(c.switches.back().isOpenFunction);
  EXPECT_FALSE(engine::Debug::Enabled());
  // The default of -1 separates a stored 0 from a setting that was never written.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Log", -1), 0);
  c.Switch("Log", false);  // the current state: answered, no hook
  ASSERT_TRUE(Pump([&] { return c.switches.size() == before + 2; }, {&c}));
  EXPECT_FALSE(c.switches.back().isOpenFunction);
  // A name differing in case is nobody's: no answer; the next known switch answers first.
  c.Switch("log", true);
  c.Switch("AppInfo", true);
  // Two requests raise the count by one, from 2 to 3 above the start, and that answer is for
  // AppInfo: the misspelt name got none.
  ASSERT_TRUE(Pump([&] { return c.switches.size() == before + 3; }, {&c}));
  EXPECT_EQ(c.switches.back().functionName, "AppInfo");
  EXPECT_FALSE(engine::Debug::Enabled());
  // The logger switched on elsewhere: the next frame tells every console.
  engine::Debug::SetEnabled(true);
  ASSERT_TRUE(Pump([&] { return c.switches.size() == before + 4; }, {&c}));
  EXPECT_EQ(c.switches.back().functionName, "Log");
  EXPECT_TRUE(c.switches.back().isOpenFunction);
}

TEST_F(RemoteConsoleTest, LogBurstArrivesInOrderAndSurvivesADisconnectingConsole) {
  console::ConsoleClient a;
  auto b = std::make_unique<console::ConsoleClient>();
  ASSERT_TRUE(LoggedIn(a));
  ASSERT_TRUE(LoggedIn(*b));
  // Echoing is turned off for the 10000 lines of the burst and turned on again after the check.
  engine::Debug::SetConsoleEcho(false);
  // Lines received during login lie before this index and are left out of the count and of the
  // order check.
  const std::size_t start = a.logs.size();
  constexpr int kLines = 10000;
  for (int i = 0; i < kLines; ++i) {
    engine::Debug::Log("burst " + std::to_string(i));
    if (i == kLines / 2) b.reset();  // leaves mid-stream
  }
  // Lines of the disconnect are captured too, so count the burst's own lines, not all of them.
  auto burstLines = [&] {
    int n = 0;
    for (std::size_t i = start; i < a.logs.size(); ++i) n += a.logs[i].condition.rfind("burst ", 0) == 0;
    return n;
  };
  // The burst is logged before this pump runs, so a large backlog has to be delivered; hence the
  // longer limit of 30 seconds.
  ASSERT_TRUE(Pump([&] { return burstLines() >= kLines; }, {&a}, std::chrono::milliseconds(30000)));
  int next = 0;
  // `next` moves on only for burst lines, so a lost, repeated or swapped line breaks the
  // comparison of numbers from there on. The index must also rise over the line received just
  // before, whether or not that one is part of the burst.
  for (std::size_t i = start; i < a.logs.size(); ++i) {
    if (a.logs[i].condition.rfind("burst ", 0) != 0) continue;
    EXPECT_EQ(a.logs[i].condition, "burst " + std::to_string(next));
    if (i > 0) {
      EXPECT_GT(a.logs[i].index, a.logs[i - 1].index);
    }
    ++next;
  }
  EXPECT_EQ(next, kLines);
  engine::Debug::SetConsoleEcho(true);
  // The server still serves.
  console::ConsoleClient late;
  ASSERT_TRUE(LoggedIn(late));
}

TEST_F(RemoteConsoleTest, ClearThenOnlyNewLinesForALateConsole) {
  console::ConsoleClient a;
  ASSERT_TRUE(LoggedIn(a));
  engine::Debug::Log("old line");
  a.ClearLog();
  // The clear request travels over the network. Without this wait "new line" could be logged
  // before the server handles the request, and would then be cleared as well.
  PumpFor(std::chrono::milliseconds(200), {&a});
  engine::Debug::Log("new line");
  console::ConsoleClient late;
  ASSERT_TRUE(LoggedIn(late));
  // Waiting for the new line makes sure that the kept lines have started to arrive; the check for
  // the old one would otherwise pass on an empty list.
  ASSERT_TRUE(Pump([&] {
    for (const auto& l : late.logs)
      if (l.condition == "new line") return true;
    return false;
  }, {&late}));
  for (const auto& l : late.logs) EXPECT_NE(l.condition, "old line");
}

TEST_F(RemoteConsoleTest, InformationUpdatesReachLoggedInConsoles) {
  console::ConsoleClient c;
  ASSERT_TRUE(LoggedIn(c));
  const std::size_t before = c.infos.size();
  diag::GameInfoCollecter::AddPlayerInfoValue("Coins", std::int32_t{5});
  diag::GameInfoCollecter::AddPlayerInfoValue("Coins", std::int32_t{5});  // unchanged: nothing sent
  diag::GameInfoCollecter::AddPlayerInfoValue("Coins", std::int32_t{6});
  // Three calls should give two messages, for 5 and for the change to 6. The extra pumping
  // afterwards leaves time for a wrongly sent third one, and the exact count then catches it.
  ASSERT_TRUE(Pump([&] { return c.infos.size() >= before + 2; }, {&c}));
  PumpFor(std::chrono::milliseconds(100), {&c});
  ASSERT_EQ(c.infos.size(), before + 2);
  EXPECT_EQ(c.infos.back().Path(), "Custom Info/Player/Coins");
  EXPECT_EQ(c.infos.back().value, "6");
}

TEST_F(RemoteConsoleTest, InvocationTable) {
  console::ConsoleClient c;
  ASSERT_TRUE(LoggedIn(c));
  // A known value is stored first, so that the refused SetAppMode calls below can be shown to
  // leave it as it was.
  engine::PlayerPrefs::SetString("AppMode", "QA");
  struct Case {
    const char* cls;
    const char* method;
    std::map<std::string, std::string> args;
    // 0 means the method ran, -1 that its arguments were refused, and -2 that no method is known
    // under that class and name. Class names count in full: without "diag." the lookup fails.
    int code;
  };
  const std::string F = "diag.ConsolePanelFunction_Interaction";
  // Arguments travel as JSON text, so a string needs its own quotes: "\"TW\"" is accepted while a
  // bare word is refused, as is "yes" for a boolean.
  const Case cases[] = {
      {"diag.ConsolePanelFunction_Interaction", "SetDeviceLoginCountryCode", {{"countryCode", "\"TW\""}}, 0},
      {"diag.ConsolePanelFunction_Interaction", "SetServerTestMode", {{"isTestMode", "yes"}, {"testNetAreaURL", "\"u\""}}, -1},
      {"diag.ConsolePanelFunction_Interaction", "SetServerTestMode", {{"isTestMode", "true"}}, -1},  // one missing
      {"diag.ConsolePanelFunction_Interaction", "SetHotUpdateTestPath", {{"testPath", "bare"}}, -1},  // not a JSON text
      {"diag.ConsolePanelFunction_Interaction", "SetAppMode", {{"m_AppMode", "\" developing\""}}, -1},
      {"diag.ConsolePanelFunction_Interaction", "NoSuch", {}, -2},
      {"ConsolePanelFunction_Interaction", "SetAppMode", {{"m_AppMode", "\"QA\""}}, -2},
      {"diag.RemoteInvoking_SystemFunction", "Log", {{"content", "\"from console\""}, {"logType", "2"}}, 0},
  };
  for (const auto& k : cases) {
    const std::size_t before = c.results.size();
    c.Invoke(k.cls, k.method, k.args);
    ASSERT_TRUE(Pump([&] { return c.results.size() > before; }, {&c})) << k.method;
    EXPECT_EQ(c.results.back().code, k.code) << k.method;
    // An error text is expected with -1 alone; for 0 and for -2 it must be empty.
    EXPECT_EQ(c.results.back().error.empty(), k.code != -1) << k.method;
  }
  EXPECT_EQ(engine::PlayerPrefs::GetString("country_Code"), "TW");
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("GamePrepareFlow_UseTestMode"));  // nothing ran for the bad calls
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("SelectHotUpdateTestPath"));
  EXPECT_EQ(engine::PlayerPrefs::GetString("AppMode"), "QA");  // the unknown name was not stored
  // The next login shows the stored value as the default.
  console::ConsoleClient late;
  ASSERT_TRUE(LoggedIn(late));
  // The default is put together at login from the stored setting and is JSON text again, hence the
  // inner quotes around TW.
  EXPECT_EQ(late.methods[3].paramsDatas[0].defaultValueStr, "\"TW\"");
}

TEST_F(RemoteConsoleTest, MalformedPacketsLeaveTheServerServing) {
  const std::vector<std::vector<std::uint8_t>> junk = {
      {0x00}, {0xff}, {0, 0, 0, 0, 0}, std::vector<std::uint8_t>(300, 0xAB), {1, 2, 3, 4, 5, 6, 7, 8, 9}};
  for (const auto& payload : junk) {
    peernet_test::RawPeer raw(Port());
    ASSERT_TRUE(raw.Connected());
    std::vector<std::uint8_t> frame;
    frame.reserve(payload.size() + 4);
    // A frame is a four-byte length, highest byte first, and then the payload: 300 bytes are
    // announced as 00 00 01 2c. The length is right here, so the junk gets past the framing and
    // reaches the packet decoding.
    for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<std::uint8_t>(payload.size() >> shift));
    for (std::uint8_t b : payload) frame.push_back(b);
    raw.SendRaw(frame);
    // Announces 2147483647 bytes with none following; the server must not let this one peer hold
    // it up.
    raw.SendRaw({0x7f, 0xff, 0xff, 0xff});  // an absurd frame length
    PumpFor(std::chrono::milliseconds(30), {});
  }
  // A complete login by a new client is the proof that none of the junk stopped the server.
  console::ConsoleClient c;
  ASSERT_TRUE(LoggedIn(c));
}

TEST_F(RemoteConsoleTest, DiscoveryOnLoopbackCarriesTheVersions) {
  // The network and the broadcast address both point at loopback, so the search does not depend on
  // the machine's real interfaces.
  peernet::DiscoveryPeerManager discovery({peernet::NetworkInfo{"127.0.0.1", "255.0.0.0"}});
  discovery.SetBroadcastAddress("127.0.0.1");
  discovery.Start(Port());
  ASSERT_TRUE(Pump([&] {
    // Discovery is moved on by hand, one frame time per round, while Pump keeps the server side
    // going so that it can answer.
    discovery.Update(0.016f);
    return !discovery.GetDiscoverPeers().empty();
  }, {}));
  const auto peer = discovery.GetDiscoverPeers().front();
  EXPECT_EQ(peer.info.otherData,
            (std::map<std::string, std::string>{{"MinClientVersion", "0.2.0"}, {"ServerVersion", "0.3.0"}}));
  discovery.Close();
}

}  // namespace
