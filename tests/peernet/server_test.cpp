// The server end to end on loopback: our own clients and a raw peer written from the wire format.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "engine/base/application.h"
#include "engine/base/log.h"
#include "peernet/login_service.h"
#include "peernet/net_debug.h"
#include "tests/peernet/loopback_fixture.h"
#include "tests/peernet/raw_cipher.h"
#include "tests/peernet/raw_peer.h"

namespace {

using namespace peernet_test_loopback;
using peernet::NetServer;
using peernet_test::RawPeer;

// Captures the engine log's lines for the life of the object.
class EngineLog {
 public:
  // The handler can be called from other threads, so lines_ is touched only under lock_. It
  // captures this, which is why the destructor has to remove it before the members go away.
  EngineLog() {
    id_ = engine::Debug::AddThreadedHandler([this](const std::string& text, const std::string&, engine::LogType) {
      std::lock_guard lock(lock_);
      lines_.push_back(text);
    });
  }
  ~EngineLog() { engine::Debug::RemoveHandler(id_); }
  bool Contains(const std::string& part) {
    std::lock_guard lock(lock_);
    for (const auto& l : lines_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  engine::LogHandlerId id_;
  std::mutex lock_;
  std::vector<std::string> lines_;
};

// Pumps the server until the raw peer has its next frame.
bool ReadReply(RawPeer& peer, std::optional<std::vector<std::uint8_t>>& reply) {
  // The assignment inside the condition leaves the frame in reply when the wait succeeds; if time
  // runs out, reply is empty and the result is false. The empty list means there are no clients of
  // our own to pump.
  return PumpUntil([&] { return (reply = peer.ReadFrame(1)).has_value(); }, {});
}

class ServerTest : public ::testing::Test {
 protected:
  // Players are kept in static state that a former test may have filled, so the list is emptied
  // before the server starts.
  void SetUp() override {
    RegisterTestTypes();
    peernet::PlayerManager::Clear();
    StartServer(0);
  }
  // Server and settings are static too. The server is stopped before its players are cleared, and
  // the default settings come back last, so a test that chose its own does not pass them on to the
  // next.
  void TearDown() override {
    NetServer::Stop();
    peernet::PlayerManager::Clear();
    NetServer::SetSettings({});
  }
  // A test that wants other settings stops the server, sets them and calls this again. Port 0 lets
  // the system pick a free port, so the real one has to be read back. The login handler is
  // installed anew after each start.
  void StartServer(int port) {
    NetServer::Start(port);
    port_ = NetServer::LocalPort();
    handler_ = std::make_shared<TestLoginHandler>();
    NetServer::ServiceManager().Get<peernet::LoginService>()->SetPlayerLoginHandler(handler_);
  }
  // True means that the client has seen the connection; it says nothing about a login.
  bool Connect(TestClient& c) {
    c.net->Connect("127.0.0.1", port_);
    return PumpUntil([&] { return c.net->IsConnected(); }, {&c});
  }

  int port_ = 0;
  std::shared_ptr<TestLoginHandler> handler_;
};

TEST_F(ServerTest, LoginRightWrongAndTwice) {
  TestClient good, bad;
  ASSERT_TRUE(Connect(good));
  ASSERT_TRUE(Connect(bad));
  good.Login("tester", "secret");
  bad.Login("tester", "wrong");
  // Both clients are pumped until each has its answer, since the two answers may come in either
  // order.
  ASSERT_TRUE(PumpUntil([&] { return !good.logins.empty() && !bad.logins.empty(); }, {&good, &bad}));
  EXPECT_EQ(good.logins[0].code, 0u);
  EXPECT_EQ(good.logins[0].playerID, "p1");
  EXPECT_EQ(good.logins[0].appData->serverAppName, engine::Application::ProductName());
  // A refused login gets an answer of its own, with code 102, no player id and the same app data
  // as an accepted one.
  EXPECT_EQ(bad.logins[0].code, 102u);
  EXPECT_EQ(bad.logins[0].playerID, "");
  EXPECT_EQ(bad.logins[0].appData->serverAppVersion, engine::Application::Version());

  good.Login("tester", "secret");  // the session already has a player
  bad.Login("tester", "secret");   // a refused session may try again
  ASSERT_TRUE(PumpUntil([&] { return good.logins.size() == 2 && bad.logins.size() == 2; }, {&good, &bad}));
  EXPECT_EQ(good.logins[1].code, 100u);
  EXPECT_EQ(bad.logins[1].code, 0u);
  // The account is logged in on two sessions and makes two players, so the handler gives the
  // sessions different ids; an id already in use would be refused, as the next test shows.
  EXPECT_EQ(peernet::PlayerManager::GetAllPlayers().size(), 2u);
}

TEST_F(ServerTest, DuplicateIdAndMissingHandler) {
  TestClient a, b, c;
  ASSERT_TRUE(Connect(a));
  ASSERT_TRUE(Connect(b));
  a.Login("dup", "x");
  // Waiting for the first answer before the second login goes out settles which session gets the
  // id.
  ASSERT_TRUE(PumpUntil([&] { return a.logins.size() == 1; }, {&a}));
  b.Login("dup", "x");
  ASSERT_TRUE(PumpUntil([&] { return b.logins.size() == 1; }, {&b}));
  EXPECT_EQ(a.logins[0].code, 0u);
  EXPECT_EQ(b.logins[0].code, 103u);
  // The refusal leaves the first player in place and adds none.
  EXPECT_EQ(peernet::PlayerManager::GetAllPlayers().size(), 1u);

  // With no handler the server still answers, with code 101, so a client is not left waiting.
  NetServer::ServiceManager().Get<peernet::LoginService>()->SetPlayerLoginHandler(nullptr);
  ASSERT_TRUE(Connect(c));
  c.Login("tester", "secret");
  ASSERT_TRUE(PumpUntil([&] { return c.logins.size() == 1; }, {&c}));
  EXPECT_EQ(c.logins[0].code, 101u);
}

TEST_F(ServerTest, MessagesNeedALoginThenRoundTripInOrder) {
  // Created before the first message goes out, so that the log line about it cannot be missed.
  EngineLog log;
  TestClient c;
  ASSERT_TRUE(Connect(c));
  c.Echo("too early");
  c.Login("tester", "secret");
  ASSERT_TRUE(PumpUntil([&] { return c.logins.size() == 1; }, {&c}));
  ASSERT_TRUE(PumpUntil([&] { return log.Contains("No Login cant use msg:Echo2Server"); }, {&c}));
  // The echo sent before the login must not come back: exactly 50 are expected and the first has
  // to be "m0", which a late "too early" would push out of place.
  for (int i = 0; i < 50; ++i) c.Echo("m" + std::to_string(i));
  ASSERT_TRUE(PumpUntil([&] { return c.echoes.size() == 50; }, {&c}));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(c.echoes[static_cast<std::size_t>(i)], "m" + std::to_string(i));
}

TEST_F(ServerTest, PlainPeerFromTheWireFormat) {
  // SetUp already started a server with default settings, so it is stopped and started again
  // without compression and encryption.
  NetServer::Stop();
  NetServer::SetSettings({.compressAndEncrypt = false});
  StartServer(0);
  RawPeer peer(port_);
  ASSERT_TRUE(peer.Connected());
  // Login2Server {Account, "raw", no password}.
  std::vector<std::uint8_t> body;
  RawPeer::PutString(body, "Login2Server");
  RawPeer::PutU32(body, 0);
  RawPeer::PutString(body, "raw");
  RawPeer::PutString(body, "");
  // The first argument of DataPacket is the packet counter: 1 for the login, 2 for the echo
  // further down.
  ASSERT_TRUE(peer.SendFrame(RawPeer::DataPacket(1, body)));
  std::optional<std::vector<std::uint8_t>> reply;
  ASSERT_TRUE(ReadReply(peer, reply));
  // Header all plain, the server's first counter 1, then Login2Client {0, "raw-1", app data}.
  ASSERT_GE(reply->size(), 9u);
  EXPECT_EQ(std::vector<std::uint8_t>(reply->begin(), reply->begin() + 5), (std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(RawPeer::GetU32(*reply, 5), 1u);
  // The body starts after five header bytes and a four-byte counter. GetString moves at past what
  // it reads, while GetU32 leaves it alone, hence the += 4 after the code.
  std::size_t at = 9;
  EXPECT_EQ(RawPeer::GetString(*reply, at), "Login2Client");
  EXPECT_EQ(RawPeer::GetU32(*reply, at), 0u);
  at += 4;
  EXPECT_EQ(RawPeer::GetString(*reply, at), "raw-1");
  EXPECT_EQ(RawPeer::GetString(*reply, at), engine::Application::ProductName());

  // An Echo2Server {"wire"} comes back as Echo2Client {"wire"} with the server's counter 2.
  body.clear();
  RawPeer::PutString(body, "Echo2Server");
  RawPeer::PutString(body, "wire");
  ASSERT_TRUE(peer.SendFrame(RawPeer::DataPacket(2, body)));
  ASSERT_TRUE(ReadReply(peer, reply));
  // The whole frame is compared, so nothing may follow the echoed text.
  std::vector<std::uint8_t> expected{0, 0, 0, 0, 0};
  RawPeer::PutU32(expected, 2);
  RawPeer::PutString(expected, "Echo2Client");
  RawPeer::PutString(expected, "wire");
  EXPECT_EQ(*reply, expected);

  // A heartbeat ask gets its answer; a ping gets its contents back.
  ASSERT_TRUE(peer.SendFrame({0, 1, 0, 0, 0}));
  ASSERT_TRUE(ReadReply(peer, reply));
  EXPECT_EQ(*reply, (std::vector<std::uint8_t>{0, 2, 0, 0, 0}));
  ASSERT_TRUE(peer.SendFrame({0, 3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_TRUE(ReadReply(peer, reply));
  EXPECT_EQ(*reply, (std::vector<std::uint8_t>{0, 4, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// Each session knows the host it came from (what per-source limits count against), whichever
// loopback address the peer connected from.
TEST_F(ServerTest, SessionsKnowTheHostTheyConnectedFrom) {
  NetServer::Stop();
  NetServer::SetSettings({.compressAndEncrypt = false});
  StartServer(0);
  for (const char* from : {"127.0.0.1", "127.0.0.2"}) {
    SCOPED_TRACE(from);
    // The server may not have noticed yet that the peer of the round before is gone; without this
    // its player could still be listed, and the size below would be 2.
    peernet::PlayerManager::Clear();
    // The second argument is the local address to connect from. On Linux the whole loopback range
    // is local, so the second address needs no setup.
    RawPeer peer(port_, from);
    ASSERT_TRUE(peer.Connected());
    std::vector<std::uint8_t> body;
    RawPeer::PutString(body, "Login2Server");
    RawPeer::PutU32(body, 0);
    RawPeer::PutString(body, "raw");
    RawPeer::PutString(body, "");
    ASSERT_TRUE(peer.SendFrame(RawPeer::DataPacket(1, body)));
    std::optional<std::vector<std::uint8_t>> reply;
    ASSERT_TRUE(ReadReply(peer, reply));
    const auto players = peernet::PlayerManager::GetAllPlayers();
    ASSERT_EQ(players.size(), 1u);
    // A listener on every address sees IPv4 peers as IPv4-mapped IPv6 where the host has both.
    const std::string address = players[0]->session()->RemoteAddress();
    EXPECT_TRUE(address == from || address == std::string("::ffff:") + from) << address;
  }
}

// The same peer with gzip and RC4 as both facades speak by default: the server's answer carries the
// key index the peer chose, under the same key.
TEST_F(ServerTest, EncryptedPeerFromTheWireFormat) {
  using peernet_test::Gzip;
  using peernet_test::Rc4;
  // Uses the server from SetUp as it is, since this test is about the default settings.
  RawPeer peer(port_);
  ASSERT_TRUE(peer.Connected());
  const std::int32_t index = 4242;
  const std::string key = peernet_test::Rc4KeyOf(index);
  // Builds a packet from the inside out: counter and body are joined, compressed and then
  // encrypted. The header and the key index stay readable in front, because the receiver needs the
  // index to find the key. The counter is inside the sealed part here, while a plain packet has it
  // right after the header.
  auto packet = [&](std::uint32_t counter, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> plain;
    RawPeer::PutU32(plain, counter);
    plain.insert(plain.end(), body.begin(), body.end());
    // The third byte marks encryption, the fourth compression, and the fifth is the compress type.
    std::vector<std::uint8_t> p{0, 0, 1, 1, 0};
    RawPeer::PutU32(p, static_cast<std::uint32_t>(index));
    const auto sealed = Rc4(key, Gzip(plain, true));
    p.insert(p.end(), sealed.begin(), sealed.end());
    return p;
  };
  std::vector<std::uint8_t> body;
  RawPeer::PutString(body, "Login2Server");
  RawPeer::PutU32(body, 0);
  RawPeer::PutString(body, "raw");
  RawPeer::PutString(body, "");
  ASSERT_TRUE(peer.SendFrame(packet(1, body)));
  std::optional<std::vector<std::uint8_t>> reply;
  ASSERT_TRUE(ReadReply(peer, reply));
  ASSERT_GE(reply->size(), 9u);
  EXPECT_EQ(std::vector<std::uint8_t>(reply->begin(), reply->begin() + 5), (std::vector<std::uint8_t>{0, 0, 1, 1, 0}));
  // In an encrypted packet these four bytes are the key index; a plain one has its counter there.
  EXPECT_EQ(RawPeer::GetU32(*reply, 5), static_cast<std::uint32_t>(index));
  // Undone in reverse order, decrypting first and unpacking second. RC4 is symmetric, so the same
  // function serves both ways.
  const auto plain = Gzip(Rc4(key, std::vector<std::uint8_t>(reply->begin() + 9, reply->end())), false);
  std::size_t at = 4;  // past the server's counter
  EXPECT_EQ(RawPeer::GetU32(plain, 0), 1u);
  EXPECT_EQ(RawPeer::GetString(plain, at), "Login2Client");
  EXPECT_EQ(RawPeer::GetU32(plain, at), 0u);
}

TEST_F(ServerTest, MalformedInputCostsOnlyItsSender) {
  // This client is the bystander: its echoes show that the server goes on serving others while the
  // raw peer sends rubbish.
  TestClient c;
  ASSERT_TRUE(Connect(c));
  c.Login("tester", "secret");
  ASSERT_TRUE(PumpUntil([&] { return c.logins.size() == 1; }, {&c}));

  struct Case {
    const char* what;
    std::vector<std::uint8_t> payload;
  };
  // The header is version, kind, encrypted, compressed, compress type. Each case breaks one step
  // of reading: the short key index has two of its four bytes, the truncated body promises a name
  // of 12 characters and brings 4, and the huge count claims 2147483647 characters with none
  // behind it.
  const std::vector<Case> cases = {
      {"short packet", {0, 0, 0}},
      {"wrong version", {7, 0, 0, 0, 0, 1}},
      {"unknown property", {0, 42, 0, 0, 0}},
      {"unknown compress type", {0, 0, 0, 1, 9, 1, 2, 3}},
      {"not gzip", {0, 0, 0, 1, 0, 1, 2, 3, 4, 5}},
      {"short key index", {0, 0, 1, 0, 0, 1, 2}},
      {"truncated body", {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 12, 'E', 'c', 'h', 'o'}},
      {"huge string count", {0, 0, 0, 0, 0, 0, 0, 0, 1, 0x7f, 0xff, 0xff, 0xff}},
  };
  RawPeer peer(port_);
  ASSERT_TRUE(peer.Connected());
  for (const auto& k : cases) ASSERT_TRUE(peer.SendFrame(k.payload)) << k.what;
  c.Echo("still here");
  ASSERT_TRUE(PumpUntil([&] { return c.echoes.size() == 1; }, {&c}));
  EXPECT_FALSE(peer.ClosedByPeer(50));  // bad packets are dropped, the connection stays

  // A frame length above the limit closes that connection alone.
  ASSERT_TRUE(peer.SendRaw({0x00, 0x01, 0x00, 0x00, 0xAA}));
  EXPECT_TRUE(peer.ClosedByPeer());
  c.Echo("and after");
  ASSERT_TRUE(PumpUntil([&] { return c.echoes.size() == 2; }, {&c}));
}

TEST_F(ServerTest, SilentConnectionIsDroppedAfterTheIdleTime) {
  NetServer::Stop();
  // Only the idle time is changed; the other settings keep their defaults. The peer then sends
  // nothing at all.
  NetServer::SetSettings({.idleTimeoutMs = 200});
  StartServer(0);
  RawPeer silent(port_);
  ASSERT_TRUE(silent.Connected());
  bool closed = false;
  ASSERT_TRUE(PumpUntil([&] { return closed = silent.ClosedByPeer(10); }, {}, std::chrono::milliseconds(3000)));
  EXPECT_TRUE(closed);
}

// Heartbeats keep a peer from looking silent, not from having to log in: one that never logs in is
// dropped at the login deadline, while one that logged in stays.
TEST_F(ServerTest, PeerThatDoesNotLogInIsDroppedWhateverKeepAlivesItSends) {
  NetServer::Stop();
  NetServer::SetSettings({.compressAndEncrypt = false, .loginTimeoutMs = 300});
  StartServer(0);
  // Has to exist before the deadline passes, or the line checked below could be missed.
  EngineLog log;
  RawPeer lurker(port_);
  RawPeer member(port_);
  ASSERT_TRUE(lurker.Connected());
  std::vector<std::uint8_t> body;
  RawPeer::PutString(body, "Login2Server");
  RawPeer::PutU32(body, 0);
  RawPeer::PutString(body, "raw");
  RawPeer::PutString(body, "");
  ASSERT_TRUE(member.SendFrame(RawPeer::DataPacket(1, body)));
  std::optional<std::vector<std::uint8_t>> reply;
  ASSERT_TRUE(ReadReply(member, reply));
  // The clock starts only after the member's login, when part of the lurker's 300 ms has already
  // gone. That is why the lower bound below is 150 ms and not 300.
  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  ASSERT_TRUE(PumpUntil([&] {
    // Each pass sends another ask, so the close cannot come from the peer being silent.
    lurker.SendFrame({0, 1, 0, 0, 0});  // a heartbeat ask, again and again
    lurker.ReadFrame(1);                // its answer
    return closed = lurker.ClosedByPeer(5);
  }, {}, std::chrono::milliseconds(5000)));
  EXPECT_TRUE(closed);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_TRUE(log.Contains("did not log in in time"));
  // The member has sent nothing since its login and its deadline has passed as well, so the login
  // is what keeps it connected.
  EXPECT_FALSE(member.ClosedByPeer(100));
}

TEST_F(ServerTest, ConnectionsBeyondTheSettingAreRefusedAndTheOthersServed) {
  NetServer::Stop();
  NetServer::SetSettings({.maxConnections = 2});
  StartServer(0);
  EngineLog log;
  TestClient a, b;
  ASSERT_TRUE(Connect(a));
  ASSERT_TRUE(Connect(b));
  // The refusal is seen as a close and not as a failed connect, since the system may complete the
  // TCP handshake before the server decides. For that reason Connected is not checked here.
  RawPeer third(port_);
  bool closed = false;
  ASSERT_TRUE(PumpUntil([&] { return closed = third.ClosedByPeer(5); }, {&a, &b}));
  EXPECT_TRUE(log.Contains("connections open, the limit"));
  // A connection made before the limit was reached can still log in after the refusal.
  a.Login("tester", "secret");
  ASSERT_TRUE(PumpUntil([&] { return a.logins.size() == 1; }, {&a, &b}));
  EXPECT_EQ(a.logins[0].code, 0u);
}

TEST_F(ServerTest, DisconnectLogsThePlayerOutOnce) {
  TestClient c;
  ASSERT_TRUE(Connect(c));
  int logouts = 0;
  // The address of the local counter serves as the handler's identity.
  NetServer::ServiceManager().Get<peernet::LoginService>()->OnPlayerLogout.Add(
      engine::HandlerId{&logouts, nullptr}, [&](const peernet::PlayerPtr&) { ++logouts; });
  c.Login("tester", "secret");
  ASSERT_TRUE(PumpUntil([&] { return c.logins.size() == 1; }, {&c}));
  ASSERT_EQ(peernet::PlayerManager::GetAllPlayers().size(), 1u);
  // The client sends no logout message; losing the connection alone has to log the player out.
  c.net->Disconnect();
  ASSERT_TRUE(PumpUntil([&] { return peernet::PlayerManager::GetAllPlayers().empty(); }, {&c}));
  // The condition is never true, so this just pumps for 100 ms, giving a second logout time to
  // show up before the count is checked.
  PumpUntil([] { return false; }, {&c}, std::chrono::milliseconds(100));
  EXPECT_EQ(logouts, 1);
}

TEST_F(ServerTest, LogoutAnswersAndFreesThePlayer) {
  TestClient c;
  ASSERT_TRUE(Connect(c));
  c.Login("tester", "secret");
  ASSERT_TRUE(PumpUntil([&] { return c.logins.size() == 1; }, {&c}));
  c.net->Send(peernet::Logout2Server{});
  ASSERT_TRUE(PumpUntil([&] { return c.logouts == 1; }, {&c}));
  // Checked without pumping any further: by the time the client has its answer, the player must
  // already be gone.
  EXPECT_TRUE(peernet::PlayerManager::GetAllPlayers().empty());
}

TEST_F(ServerTest, ClientReconnectsAfterTheServerRestarts) {
  TestClient c(true, /*reconnect=*/true);
  ASSERT_TRUE(Connect(c));
  std::vector<peernet::NetConnectState> states;
  // Added after the first connect, so the list starts with the loss of the connection. The last
  // entry can therefore be Connected only through the reconnect.
  c.net->OnNetConnectStateChange.Add(engine::HandlerId{&states, nullptr},
                                     [&](peernet::NetConnectState s, const peernet::EDisconnectInfo&) { states.push_back(s); });
  // The client goes on trying the port it knows, so the new server has to take that one and not a
  // free one picked by the system.
  const int port = port_;
  NetServer::Stop();
  ASSERT_TRUE(PumpUntil([&] { return !c.net->IsConnected(); }, {&c}));
  StartServer(port);
  // The longer limit leaves room for several attempts with pauses in between.
  ASSERT_TRUE(PumpUntil([&] { return c.net->IsConnected(); }, {&c}, std::chrono::milliseconds(8000)));
  c.Login("tester", "secret");
  ASSERT_TRUE(PumpUntil([&] { return c.logins.size() == 1; }, {&c}));
  EXPECT_EQ(c.logins[0].code, 0u);
  // The reconnect loop may show Connecting in the frame before the disconnect itself is handled.
  EXPECT_NE(std::find(states.begin(), states.end(), peernet::NetConnectState::DisConnected), states.end());
  EXPECT_NE(std::find(states.begin(), states.end(), peernet::NetConnectState::Connecting), states.end());
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), peernet::NetConnectState::Connected);
}

TEST_F(ServerTest, StopsCleanlyWithClientsConnected) {
  // The unique_ptrs own the clients, while PumpUntil takes plain pointers; both vectors live to
  // the end of the test, so the pointers stay valid.
  std::vector<std::unique_ptr<TestClient>> clients;
  std::vector<TestClient*> raw;
  for (int i = 0; i < 5; ++i) {
    clients.push_back(std::make_unique<TestClient>());
    raw.push_back(clients.back().get());
    clients.back()->net->Connect("127.0.0.1", port_);
  }
  ASSERT_TRUE(PumpUntil([&] {
    for (auto* c : raw)
      if (!c->net->IsConnected()) return false;
    return true;
  }, raw));
  // Stops with five open connections. The manager is gone as soon as the call returns, and each
  // client then has to notice the close by itself.
  NetServer::Stop();
  EXPECT_EQ(NetServer::NetManager(), nullptr);
  ASSERT_TRUE(PumpUntil([&] {
    for (auto* c : raw)
      if (c->net->IsConnected()) return false;
    return true;
  }, raw));
}

// A service added after a stop (as a scene component may before the next start) is not linked to the
// network manager that the stop destroyed; the next start links every service to the new one.
TEST_F(ServerTest, ServiceAddedAfterAStopHasNoStaleManager) {
  NetServer::Stop();
  // Added between stop and start, when there is no manager to link the service to.
  auto* service = NetServer::ServiceManager().Add<peernet::LoginService>();
  ASSERT_NE(service, nullptr);  // before the fix this read the freed manager (AddressSanitizer)
  StartServer(0);
  EXPECT_NE(NetServer::NetManager(), nullptr);
}

}  // namespace
