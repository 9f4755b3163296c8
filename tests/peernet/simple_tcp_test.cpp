// The framed TCP library: frame extraction table, then client and server on loopback, and the
// transport adapter's reason mapping.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/base/log.h"
#include "peernet/net_debug.h"
#include "peernet/simple_tcp.h"
#include "peernet/simple_tcp_transport.h"
#include "platform/tcp_socket.h"
#include "tests/peernet/raw_peer.h"
#include "tests/support/no_new_threads.h"

namespace {

using peernet::tcp::FrameReader;
using peernet::tcp::Message;

// Puts the payload length in front as four bytes, high byte first: "ABC" becomes 00 00 00 03 41 42
// 43.
std::vector<std::uint8_t> Frame(const std::string& payload) {
  std::vector<std::uint8_t> f;
  peernet_test::RawPeer::PutU32(f, static_cast<std::uint32_t>(payload.size()));
  for (char c : payload) f.push_back(static_cast<std::uint8_t>(c));
  return f;
}

// Feeds `chunks` one by one and collects the frames and whether a bad length was met.
std::pair<std::vector<std::string>, bool> Feed(const std::vector<std::vector<std::uint8_t>>& chunks, int max = 52428800) {
  // After each chunk the reader is drained until it has no whole frame left, since one chunk can
  // complete several. A bad length ends the feed at once and later chunks are not looked at. The
  // default limit is 50 MiB.
  FrameReader reader(max);
  std::vector<std::string> frames;
  std::vector<std::uint8_t> payload;
  for (const auto& c : chunks) {
    reader.Append(c);
    for (;;) {
      auto r = reader.ReadData(payload);
      if (r == FrameReader::Result::Frame) frames.emplace_back(payload.begin(), payload.end());
      else if (r == FrameReader::Result::BadLength) return {frames, true};
      else break;
    }
  }
  return {frames, false};
}

// The byte-by-byte case cuts through the length as well as the payload. An empty frame has to
// arrive as an empty payload, which differs from the incomplete case, where nothing arrives and no
// error is reported.
TEST(FrameReader, ExtractsFramesWhateverTheReadBoundaries) {
  auto abc = Frame("ABC");
  auto two = Frame("ABC");
  auto de = Frame("DE");
  two.insert(two.end(), de.begin(), de.end());
  struct Case {
    const char* what;
    std::vector<std::vector<std::uint8_t>> chunks;
    std::vector<std::string> frames;
  };
  const std::vector<Case> cases = {
      {"one frame", {abc}, {"ABC"}},
      {"two in one read", {two}, {"ABC", "DE"}},
      {"split byte by byte", {{0}, {0}, {0}, {3}, {'A'}, {'B'}, {'C'}}, {"ABC"}},
      {"an empty frame alone", {Frame("")}, {""}},
      {"incomplete", {{0, 0, 0, 9, 'x'}}, {}},
  };
  for (const auto& k : cases) {
    auto [frames, bad] = Feed(k.chunks);
    EXPECT_EQ(frames, k.frames) << k.what;
    EXPECT_FALSE(bad) << k.what;
  }
}

TEST(FrameReader, LengthOutOfRangeIsReported) {
  // The length alone is judged, before any payload is there. ff ff ff ff is -1 as a signed number.
  // The limit itself is allowed: 03 20 00 00 would be 52428800, so one more is the first length
  // refused, just as 101 is with a limit of 100.
  EXPECT_TRUE(Feed({{0xff, 0xff, 0xff, 0xff}}).second);       // negative
  EXPECT_TRUE(Feed({{0x03, 0x20, 0x00, 0x01}}).second);       // 52428801
  EXPECT_FALSE(Feed({Frame(std::string(100, 'x'))}, 100).second);  // exactly the limit
  EXPECT_TRUE(Feed({Frame(std::string(101, 'x'))}, 100).second);
}

TEST(FrameReader, ManySmallFramesInOneReadAllArrive) {
  // 100000 frames of 14 bytes make 1.4 MB in a single Append. A reader that moved the remaining
  // bytes down after every frame would copy far more than it reads and get very slow here.
  std::vector<std::uint8_t> big;
  for (int i = 0; i < 100000; ++i) {
    auto f = Frame("0123456789");
    big.insert(big.end(), f.begin(), f.end());
  }
  EXPECT_EQ(Feed({big}).first.size(), 100000u);
}

// Takes events off the queue and drops those of another type until the wanted one comes or three
// seconds are over. A test using it therefore shows that an event came, not that no other came
// before it.
bool Next(peernet::tcp::Common& c, Message& m, peernet::tcp::EventType type) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < deadline) {
    if (c.GetNextMessage(m)) {
      if (m.eventType == type) return true;
      // Another event may be waiting already, so the pause is skipped.
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(SimpleTcp, ClientAndServerExchangeFramesAndReportOneDisconnect) {
  peernet::tcp::Server server;
  ASSERT_TRUE(server.Start(0, "127.0.0.1"));
  // A running server refuses a second start and goes on with the first one.
  EXPECT_FALSE(server.Start(0, "127.0.0.1"));
  peernet::tcp::Client client;
  EXPECT_FALSE(client.Send(std::vector<std::uint8_t>{1}));  // not connected: reported, not lost silently
  client.Connect("127.0.0.1", server.LocalPort());
  Message m;
  ASSERT_TRUE(Next(client, m, peernet::tcp::EventType::Connected));
  ASSERT_TRUE(Next(server, m, peernet::tcp::EventType::Connected));
  EXPECT_EQ(m.connectionId, 1);
  const int id = m.connectionId;
  EXPECT_EQ(server.GetClientAddress(id), "127.0.0.1");

  // Each frame carries its own number, so a lost or reordered frame shows up as a wrong byte on
  // the server.
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(client.Send(std::vector<std::uint8_t>{static_cast<std::uint8_t>(i)}));
  for (int i = 0; i < 120; ++i) {
    ASSERT_TRUE(Next(server, m, peernet::tcp::EventType::Data));
    EXPECT_EQ(m.data, std::vector<std::uint8_t>{static_cast<std::uint8_t>(i)});
  }
  ASSERT_TRUE(server.Send(id, std::vector<std::uint8_t>{'h', 'i'}));
  ASSERT_TRUE(Next(client, m, peernet::tcp::EventType::Data));
  EXPECT_EQ(m.data, (std::vector<std::uint8_t>{'h', 'i'}));

  client.Disconnect();
  ASSERT_TRUE(Next(client, m, peernet::tcp::EventType::Disconnected));
  // The side that called Disconnect gets DisconnectPeerCalled; the other side sees the closed
  // connection as ConnectionFailed.
  EXPECT_EQ(m.disconnectReason, peernet::tcp::DisconnectReason::DisconnectPeerCalled);
  EXPECT_FALSE(client.GetNextMessage(m));  // exactly one
  ASSERT_TRUE(Next(server, m, peernet::tcp::EventType::Disconnected));
  EXPECT_EQ(m.disconnectReason, peernet::tcp::DisconnectReason::ConnectionFailed);
  // The id is no longer known after the disconnect, and the send reports that by returning false.
  EXPECT_FALSE(server.Send(id, std::vector<std::uint8_t>{1}));

  server.Stop();
  const int port = 0;
  // The same server and client objects are used again, so neither may keep anything from the first
  // session that hinders a second.
  ASSERT_TRUE(server.Start(port, "127.0.0.1"));
  client.Connect("127.0.0.1", server.LocalPort());
  ASSERT_TRUE(Next(server, m, peernet::tcp::EventType::Connected));
  EXPECT_EQ(m.connectionId, 1);  // ids restart after a stop
}

// The server ends a connection while its reader is still cutting frames out of one large read: no
// data of that connection may follow its Disconnected, since the session has ended (and whoever
// owns the queue may be gone by then).
TEST(SimpleTcp, NoDataFollowsADisconnectMadeWhileAReadIsBeingCut) {
  peernet::tcp::Server server;
  ASSERT_TRUE(server.Start(0, "127.0.0.1"));
  peernet_test::RawPeer peer(server.LocalPort());
  ASSERT_TRUE(peer.Connected());
  Message m;
  ASSERT_TRUE(Next(server, m, peernet::tcp::EventType::Connected));
  const int id = m.connectionId;
  std::vector<std::uint8_t> burst;
  for (int i = 0; i < 100000; ++i) {
    const auto f = Frame("0123456789");
    burst.insert(burst.end(), f.begin(), f.end());
  }
  // Sending runs on its own thread because 1.4 MB can be more than the socket buffers hold, and
  // the send would then block the loop below.
  std::thread sender([&] { peer.SendRaw(burst); });  // fails part way once the server closes: fine
  std::vector<Message> events;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The first event shows that the reader has begun to cut frames, which is when the disconnect
  // has to come.
  while (events.empty() && std::chrono::steady_clock::now() < deadline) {
    if (server.GetNextMessage(m)) events.push_back(std::move(m));
    else std::this_thread::yield();
  }
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().eventType, peernet::tcp::EventType::Data);
  ASSERT_TRUE(server.Disconnect(id));  // the reader is busy queueing the rest of what it read
  sender.join();
  // Stopped before the queue is emptied, so that nothing can be added behind the last event
  // collected.
  server.Stop();
  while (server.GetNextMessage(m)) events.push_back(std::move(m));
  // The size stands for "not found", which the check after the loop turns into a failure. If a
  // Disconnected was found, it has to be the very last event.
  std::size_t disconnected = events.size();
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].eventType == peernet::tcp::EventType::Disconnected) {
      disconnected = i;
      break;
    }
  }
  ASSERT_LT(disconnected, events.size());
  EXPECT_EQ(events.size(), disconnected + 1) << events.size() - disconnected - 1 << " events after the Disconnected";
}

TEST(SimpleTcp, BadLengthClosesThatConnectionAndAClosedPortFails) {
  peernet::tcp::Server server;
  ASSERT_TRUE(server.Start(0, "127.0.0.1"));
  peernet_test::RawPeer peer(server.LocalPort());
  ASSERT_TRUE(peer.Connected());
  // The length is negative, and the two bytes after it must not be waited for or delivered.
  ASSERT_TRUE(peer.SendRaw({0xff, 0xff, 0xff, 0xf0, 1, 2}));
  EXPECT_TRUE(peer.ClosedByPeer());
  // The port is read while the server runs; after the stop nobody listens there. The failed
  // attempt then arrives as an event, not as an error from Connect.
  const int port = server.LocalPort();
  server.Stop();
  peernet::tcp::Client client;
  client.Connect("127.0.0.1", port);
  Message m;
  ASSERT_TRUE(Next(client, m, peernet::tcp::EventType::Disconnected));
  EXPECT_EQ(m.disconnectReason, peernet::tcp::DisconnectReason::ConnectionFailed);
}

// Connect, send and disconnect over and over: the client's threads start, meet and end in every order
// (the ThreadSanitizer run watches this one).
TEST(SimpleTcp, ConnectSendDisconnectLoop) {
  peernet::tcp::Server server;
  ASSERT_TRUE(server.Start(0, "127.0.0.1"));
  Message m;
  for (int round = 0; round < 20; ++round) {
    peernet::tcp::Client client;
    client.Connect("127.0.0.1", server.LocalPort());
    ASSERT_TRUE(Next(client, m, peernet::tcp::EventType::Connected)) << round;
    ASSERT_TRUE(client.Send(std::vector<std::uint8_t>{static_cast<std::uint8_t>(round)}));
    // The server's queue also holds the Connected of this round and the Disconnected of earlier
    // ones; Next passes over them.
    ASSERT_TRUE(Next(server, m, peernet::tcp::EventType::Data)) << round;
    EXPECT_EQ(m.data, std::vector<std::uint8_t>{static_cast<std::uint8_t>(round)});
    if (round % 2 == 0) client.Disconnect();  // the odd rounds leave it to the destructor
  }
  // A client dropped while it is still connecting.
  for (int round = 0; round < 5; ++round) {
    // Goes out of scope right after Connect returns, so the destructor has to cope with an attempt
    // that may still be under way.
    peernet::tcp::Client client;
    client.Connect("127.0.0.1", server.LocalPort());
  }
}

// A log hook that disconnects the client runs on the client's reader thread: the session must not
// try to join that thread (which ended the process) and must still report its one disconnect.
TEST(SimpleTcp, DisconnectFromTheReadersOwnLogLine) {
  // A bare listening socket takes the place of the server, so the test alone decides which bytes
  // reach the client.
  const int listener = platform::tcp::OpenListener(0, "127.0.0.1", false);
  ASSERT_GE(listener, 0);
  peernet::tcp::Client client;
  std::atomic<int> hooked{0};
  // The hook is shared by the whole process and refers to locals of this test, which is why the
  // defaults are put back before they go away.
  peernet::tcp::Logger::SetLog([&](std::string_view text) {
    if (text.find("Buffer异常保护") != std::string_view::npos) {
      ++hooked;
      client.Disconnect();
    }
  });
  client.Connect("127.0.0.1", platform::tcp::BoundPort(listener));
  const int accepted = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  Message m;
  ASSERT_TRUE(Next(client, m, peernet::tcp::EventType::Connected));
  const std::uint8_t bad[] = {0xff, 0xff, 0xff, 0xff};
  // A length of -1 makes the reader log its complaint, and that runs the hook. MSG_NOSIGNAL keeps
  // a closed connection from ending the process with SIGPIPE.
  ASSERT_EQ(::send(accepted, bad, sizeof bad, MSG_NOSIGNAL), 4);
  ASSERT_TRUE(Next(client, m, peernet::tcp::EventType::Disconnected));
  EXPECT_EQ(hooked.load(), 1);
  EXPECT_FALSE(client.Connected());
  EXPECT_FALSE(client.GetNextMessage(m));  // exactly one
  peernet::tcp::Logger::ResetToDefaults();
  ::close(accepted);
  ::close(listener);
}

// A connection whose threads cannot start is refused with a log line; the server goes on (once, the
// failure escaped the accept loop and ended the whole process).
TEST(SimpleTcp, AConnectionWhoseThreadsCannotStartIsRefused) {
  // In this style the child process runs the test program anew instead of going on from a fork, so
  // threads left by other tests do not matter.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 2 if the setup failed, 1 if a peer was not closed or the server stopped,
  // and 0 if all went well. Threads are forbidden only after Start, so the accept loop is already
  // running. The second peer shows that the loop survived refusing the first. The expected text is
  // looked for in the child's stderr.
  EXPECT_EXIT(
      {
        peernet::tcp::Server server;
        if (!server.Start(0, "127.0.0.1") || !test_support::ForbidNewThreads()) ::_exit(2);
        peernet_test::RawPeer first(server.LocalPort());
        peernet_test::RawPeer second(server.LocalPort());
        const bool ok = first.ClosedByPeer() && second.ClosedByPeer() && server.Active();
        ::_exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "its threads cannot start");
}

TEST(SimpleTcp, ConnectionIdsStopAtTheLimit) {
  peernet::tcp::Server server;
  // Two below the largest int: the next id, 2147483646, is the last one given out. After that the
  // call throws instead of wrapping round to ids that may be in use.
  server.SetCounterForTest(2147483645);
  EXPECT_EQ(server.NextConnectionId(), 2147483646);
  EXPECT_THROW(server.NextConnectionId(), std::overflow_error);
}

TEST(SimpleTcpLogger, DefaultsToTheStandardStreamsAndTheAdapterRoutesToTheEngineLog) {
  // The log targets are shared by the process, so one set by an earlier test is removed first.
  peernet::tcp::Logger::ResetToDefaults();
  struct Case {
    void (*write)(std::string_view);
    bool toStderr;
  };
  const Case cases[] = {{&peernet::tcp::Logger::Log, false},
                        {&peernet::tcp::Logger::LogWarning, false},
                        {&peernet::tcp::Logger::LogError, true}};
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    c.write("库日志");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // Each call adds one line break and leaves the UTF-8 text as it is. The other stream has to
    // stay empty, so a line written to both would fail.
    EXPECT_EQ(c.toStderr ? err : out, "库日志\n");
    EXPECT_EQ(c.toStderr ? out : err, "");
  }
  std::vector<std::pair<std::string, engine::LogType>> lines;
  const auto id = engine::Debug::AddThreadedHandler(
      [&](const std::string& text, const std::string&, engine::LogType type) { lines.emplace_back(text, type); });
  {
    // Creating the transport is enough to redirect the library's log; it needs no connection for
    // that.
    peernet::SimpleTCPTransport transport(false);
    peernet::tcp::Logger::Log("a");
    peernet::tcp::Logger::LogWarning("b");
    peernet::tcp::Logger::LogError("c");
  }
  engine::Debug::RemoveHandler(id);
  // The redirection reaches beyond this test, so the defaults are restored for the tests that
  // follow.
  peernet::tcp::Logger::ResetToDefaults();
  EXPECT_EQ(lines, (std::vector<std::pair<std::string, engine::LogType>>{
                       {"a", engine::LogType::Log}, {"b", engine::LogType::Warning}, {"c", engine::LogType::Error}}));
}

TEST(SimpleTCPTransport, MapsTheLibraryReasons) {
  peernet::SimpleTCPTransport server(true);
  server.SetBindAddress("127.0.0.1");
  ASSERT_TRUE(server.Start(0));
  peernet::SimpleTCPTransport client(false);
  ASSERT_TRUE(client.Connect("127.0.0.1", server.LocalPort()));
  // Works like Next, one level up: events of another type are dropped, and after three seconds the
  // caller gets a default event.
  auto wait = [](peernet::INetworkTransport& t, peernet::ENetworkEvent type) {
    peernet::TransportEventData e;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
      if (t.Receive(e) && e.type == type) return e;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return peernet::TransportEventData{};
  };
  EXPECT_EQ(wait(client, peernet::ENetworkEvent::ConnectEvent).type, peernet::ENetworkEvent::ConnectEvent);
  auto s = wait(server, peernet::ENetworkEvent::ConnectEvent);
  ASSERT_EQ(s.type, peernet::ENetworkEvent::ConnectEvent);
  // The client has a single connection and addresses it as 0, whereas the server tells its
  // connections apart by id.
  ASSERT_TRUE(client.Send(0, std::vector<std::uint8_t>{0, 1, 0, 0, 0}));
  EXPECT_EQ(wait(server, peernet::ENetworkEvent::DataEvent).data, (std::vector<std::uint8_t>{0, 1, 0, 0, 0}));
  client.Disconnect(0, peernet::EDisconnectReason::Timeout);  // the reason is not passed on
  // The two ends report the same pair of reasons as the library does in the exchange test, carried
  // over to the transport's own enum.
  EXPECT_EQ(wait(client, peernet::ENetworkEvent::DisconnectEvent).disconnectInfo.Reason,
            peernet::EDisconnectReason::DisconnectPeerCalled);
  EXPECT_EQ(wait(server, peernet::ENetworkEvent::DisconnectEvent).disconnectInfo.Reason,
            peernet::EDisconnectReason::ConnectionFailed);
}

}  // namespace
