/*
 * Checks the tick clock's text form and its replaceable source, the counters a session keeps while
 * its statistics are on, and the client-wide totals over several sessions. Traffic goes in as a
 * property number and a byte count, with no connection behind it; the session sorts it into its
 * statistics object, and the client object draws on those same objects for its sums and its text.
 * Times are passed in as ticks, which keeps the expected strings exact.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "peernet/net_clock.h"
#include "peernet/net_statistics.h"
#include "peernet/session.h"

namespace {

using peernet::ClientNetStatistics;
using peernet::NetClock;
using peernet::Session;

// Ticks count from 0001-01-01 00:00:00, with 10,000,000 to the second. This value lies 20,813 days
// and 45,296 seconds after 1970-01-01, and 45,296 seconds are 12:34:56.
constexpr std::int64_t k20261226_123456 = 639338852960000000;  // 2026-12-26 12:34:56
constexpr std::int64_t k20000229_235959 = 630874655990000000;  // 2000-02-29 23:59:59
constexpr std::int64_t kSecond = NetClock::kTicksPerSecond;

TEST(NetClockTest, FormatsLocalTicks) {
  EXPECT_EQ(NetClock::FormatLocal(0), "0001-01-01 00:00:00");
  EXPECT_EQ(NetClock::FormatLocal(k20261226_123456), "2026-12-26 12:34:56");
  // A century leap day: a calendar that lacked the 400-year rule would print March 1 here.
  EXPECT_EQ(NetClock::FormatLocal(k20000229_235959), "2000-02-29 23:59:59");
  EXPECT_EQ(NetClock::FormatLocal(621355968000000000), "1970-01-01 00:00:00");
}

TEST(NetClockTest, InjectedSourceDrivesTicksAndSeconds) {
  // The source is static state, so it would stay in force for later tests in this process if the
  // nullptr call below did not remove it.
  NetClock::SetLocalTicksSource([] { return k20261226_123456 + 3 * kSecond; });
  EXPECT_EQ(NetClock::LocalNowTicks(), k20261226_123456 + 3 * kSecond);
  // The second within the minute, not a running count: 56 + 3 = 59.
  EXPECT_EQ(NetClock::LocalSecond(), 59);
  NetClock::SetLocalTicksSource(nullptr);
  const std::int64_t now = NetClock::LocalNowTicks();
  EXPECT_GT(now, k20261226_123456 - 400LL * 86400 * kSecond);  // the real clock again
}

TEST(SessionStatisticsTest, OffCountsNothing) {
  Session s(1);
  s.SetConnectTimeInStatistic(k20261226_123456);
  s.StatisticReceivePackets(0, 100);
  s.StatisticSendPackets(1, 5);
  // The statistics object exists even while counting is off, so it can be read; neither the
  // packets nor the connect time reached it.
  const auto& st = *s.Statistics();
  EXPECT_EQ(st.ReceiveAllPackets, 0);
  EXPECT_EQ(st.SendAllPackets, 0);
  EXPECT_EQ(st.ConnectTime, 0);
}

TEST(SessionStatisticsTest, RoutesByPropertyFromTheClientsSide) {
  Session s(1);
  s.OpenNetStatistics(true);
  s.StatisticSendPackets(1, 5);    // heartbeat ask, header only
  s.StatisticSendPackets(3, 13);   // ping: header and an 8-byte stamp
  s.StatisticSendPackets(0, 40);
  s.StatisticSendPackets(2, 5);    // a server's answer: totals only
  s.StatisticReceivePackets(2, 5); // heartbeat answer
  s.StatisticReceivePackets(4, 13);
  s.StatisticReceivePackets(0, 30);
  s.StatisticReceivePackets(1, 5);  // what a server receives: totals only
  s.StatisticReceivePackets(3, 13);
  const auto& st = *s.Statistics();
  // The totals take every packet whatever its property: 5 + 13 + 40 + 5 = 63 bytes sent, and 5 +
  // 13 + 30 + 5 + 13 = 66 received.
  EXPECT_EQ(st.SendAllPackets, 4);
  EXPECT_EQ(st.SendAllBytes, 63);
  EXPECT_EQ(st.SendHeatBeatPackets, 1);
  EXPECT_EQ(st.SendHeatBeatBytes, 5);
  EXPECT_EQ(st.SendPingPackets, 1);
  EXPECT_EQ(st.SendPingBytes, 13);
  EXPECT_EQ(st.SendDataPackets, 1);
  EXPECT_EQ(st.SendDataBytes, 40);
  EXPECT_EQ(st.ReceiveAllPackets, 5);
  EXPECT_EQ(st.ReceiveAllBytes, 66);
  EXPECT_EQ(st.ReceiveHeatBeatPackets, 1);
  EXPECT_EQ(st.ReceiveHeatBeatBytes, 5);
  EXPECT_EQ(st.ReceivePingPackets, 1);
  EXPECT_EQ(st.ReceivePingBytes, 13);
  EXPECT_EQ(st.ReceiveDataPackets, 1);
  EXPECT_EQ(st.ReceiveDataBytes, 30);
}

TEST(SessionStatisticsTest, TextForm) {
  Session s(1);
  s.SetUseStatistics(true);
  s.SetConnectTimeInStatistic(k20261226_123456);
  // 65 seconds carry into the minutes: 12:34:56 becomes 12:36:01.
  s.SetDisconnectTimeInStatistic(k20261226_123456 + 65 * kSecond);
  s.StatisticReceivePackets(0, 30);
  // A heartbeat answer has no line of its own in this text and shows only in the totals: 2
  // packets, and 30 + 5 = 35 bytes.
  s.StatisticReceivePackets(2, 5);
  s.StatisticSendPackets(0, 40);
  EXPECT_EQ(s.Statistics()->ToString(),
            "ConnectTime:2026-12-26 12:34:56\n"
            "DisconnectTime:2026-12-26 12:36:01\n"
            "ReceiveAllPackets:2\n"
            "ReceiveDataPackets:1\n"
            "ReceiveAllBytes:35\n"
            "ReceiveDataBytes:30\n"
            "SendAllPackets:1\n"
            "SendDataPackets:1\n"
            "SendAllBytes:40\n"
            "SendDataBytes:40");
  EXPECT_EQ(Session(5).ToString(), "ConnectionId:5");
}

TEST(SessionStatisticsTest, CountersAreSafeFromSeveralThreads) {
  Session s(1);
  s.SetUseStatistics(true);
  {
    // The inner scope ends by destroying the jthreads, which joins them, so the exact counts below
    // are read after the last increment.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&s] {
        for (int i = 0; i < 10000; ++i) {
          s.StatisticSendPackets(0, 2);
          s.StatisticReceivePackets(4, 1);
        }
      });
  }
  EXPECT_EQ(s.Statistics()->SendDataPackets, 40000);
  EXPECT_EQ(s.Statistics()->SendAllBytes, 80000);
  EXPECT_EQ(s.Statistics()->ReceivePingPackets, 40000);
}

TEST(ClientNetStatisticsTest, SumsSessionsAcrossReconnects) {
  ClientNetStatistics client;
  auto first = std::make_shared<Session>(1);
  first->SetUseStatistics(true);
  client.MarkConnected(k20261226_123456);
  // Added before any traffic: the packets counted later still show in the client's sums.
  client.AddDetail(first->Statistics());
  EXPECT_EQ(client.AllNoConnnectTime, 0);  // a first connection adds nothing
  for (int i = 0; i < 3; ++i) {
    first->StatisticSendPackets(0, 20);
    first->StatisticReceivePackets(0, 20);
  }
  first->StatisticSendPackets(1, 5);
  client.MarkDisconnect(k20261226_123456 + 60 * kSecond);
  // Counting the same statistics twice would make the data packets sent 3 + 3 + 1 = 7 instead of
  // 4.
  client.AddDetail(first->Statistics());  // listed once
  EXPECT_EQ(client.Details().size(), 1u);

  auto second = std::make_shared<Session>(2);
  second->SetUseStatistics(true);
  // Disconnected at +60 s and connected again at +70 s, which gives the gap of 10 s in the text.
  client.MarkConnected(k20261226_123456 + 70 * kSecond);
  client.AddDetail(second->Statistics());
  second->StatisticReceivePackets(2, 5);
  second->StatisticSendPackets(0, 9);

  EXPECT_EQ(client.ConnectTimes, 2);
  EXPECT_EQ(client.DisconnectTimes, 1);
  EXPECT_EQ(client.GetSendDataPackets(), 4);
  EXPECT_EQ(client.GetReceiveDataPackets(), 3);
  EXPECT_EQ(client.ToString(),
            "ConnectTimes:2\n"
            "DisconnectTimes:1\n"
            "ReceiveDataPackets:3\n"
            "SendDataPackets:4\n"
            "ReceiveHeatBeatPackets:1\n"
            "SendHeatBeatPackets:1\n"
            "AllNoConnnectTime(s):10");
}

TEST(ClientNetStatisticsTest, GapSecondsAreTruncated) {
  ClientNetStatistics client;
  client.MarkConnected(0);
  client.MarkDisconnect(100);
  // One tick short of 25 seconds, so rounding would print 25 where truncation prints 24.
  client.MarkConnected(100 + 25 * kSecond - 1);
  EXPECT_EQ(client.ToString().substr(client.ToString().rfind('\n') + 1), "AllNoConnnectTime(s):24");
}

}  // namespace
