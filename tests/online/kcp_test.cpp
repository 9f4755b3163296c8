// The KCP engine: its segments match the standard format byte for byte (hand-built from the layout), it
// refuses malformed input, and two engines stay reliable and ordered under loss, reordering, duplication
// and a clock that wraps.

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "engine/base/text.h"
#include "platform/kcp.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A segment written from the published layout: conv u32, cmd u8, frg u8, wnd u16, ts u32, sn u32, una u32,
// len u32 (little-endian), then the data.
Bytes Segment(std::uint32_t conv, std::uint8_t cmd, std::uint8_t frg, std::uint16_t wnd, std::uint32_t ts,
              std::uint32_t sn, std::uint32_t una, const std::string& data) {
  Bytes b;
  auto u32 = [&](std::uint32_t v) {
    // Shifting out the low byte first gives little-endian bytes on any host, so the expected data
    // does not depend on the machine. A serial of 500 (0x1F4) becomes F4 01 00 00.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  u32(conv);
  b.push_back(cmd);
  b.push_back(frg);
  b.push_back(static_cast<std::uint8_t>(wnd));
  b.push_back(static_cast<std::uint8_t>(wnd >> 8));
  u32(ts);
  u32(sn);
  u32(una);
  // The header ends after this field at 4 + 1 + 1 + 2 + 4 + 4 + 4 + 4 = 24 bytes, the offset the
  // fragment test uses to find the data.
  u32(static_cast<std::uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Puts segments back to back, the way several of them share one datagram.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// An engine with the game link's tuning whose datagrams are collected.
struct Endpoint {
  std::vector<Bytes> sent;
  // The callback holds this Endpoint's address, so an Endpoint must stay where it was built. It
  // copies the bytes because a span does not own them. `sent` is declared before `kcp` so that it
  // exists first and is destroyed last.
  platform::Kcp kcp{1, [this](std::span<const std::uint8_t> d) { sent.emplace_back(d.begin(), d.end()); }};
  Endpoint() {
    kcp.NoDelay(1, 10, 2, 1);
    kcp.WindowSize(128, 128);
  }
  std::string Receive() {
    const int size = kcp.PeekSize();
    if (size < 0) return "<none>";
    std::string out(static_cast<std::size_t>(size), '\0');
    kcp.Recv(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
    return out;
  }
};

using engine::AsBytes;

TEST(KcpWire, SegmentsOnTheWayOutMatchTheFormat) {
  struct Case {
    const char* name;
    // An ASSERT inside one of these lambdas leaves the lambda and not the test, so the check on
    // the number of datagrams still runs after it.
    std::function<void(Endpoint&)> act;
    Bytes expected;
  };
  // The first ack echoes the push's timestamp, 777, and not the clock of 2000. A message received
  // but not yet read takes a window slot: one leaves 128 - 1 = 127, two leave 126. The una field
  // is the next serial awaited, so it is 1 and then 2.
  const std::vector<Case> cases = {
      {"push of a short message",
       [](Endpoint& e) {
         e.kcp.Send(AsBytes("hello"));
         e.kcp.Update(1000);
       },
       Segment(1, 81, 0, 128, 1000, 0, 0, "hello")},
      {"ack of a received push, before the message is read",
       [](Endpoint& e) {
         e.kcp.Update(2000);
         ASSERT_EQ(e.kcp.Input(Segment(1, 81, 0, 128, 777, 0, 0, "abc")), 0);
         e.kcp.Flush();
       },
       Segment(1, 82, 0, 127, 777, 0, 1, "")},
      {"window tell in answer to a window ask",
       [](Endpoint& e) {
         e.kcp.Update(3000);
         ASSERT_EQ(e.kcp.Input(Segment(1, 83, 0, 64, 0, 0, 0, "")), 0);
         e.kcp.Flush();
       },
       Segment(1, 84, 0, 128, 0, 0, 0, "")},
      {"two acks share one datagram",
       [](Endpoint& e) {
         e.kcp.Update(10);
         ASSERT_EQ(e.kcp.Input(Join({Segment(1, 81, 0, 128, 5, 0, 0, "a"), Segment(1, 81, 0, 128, 6, 1, 0, "b")})), 0);
         e.kcp.Flush();
       },
       Join({Segment(1, 82, 0, 126, 5, 0, 2, ""), Segment(1, 82, 0, 126, 6, 1, 2, "")})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Endpoint e;
    c.act(e);
    ASSERT_EQ(e.sent.size(), 1u);
    EXPECT_EQ(e.sent[0], c.expected);
  }
}

TEST(KcpWire, HandBuiltSegmentsAreReadOnTheWayIn) {
  Endpoint e;
  e.kcp.Update(100);
  // Two fragments of one message (frg 1 then 0), arriving in reverse order, one of them twice.
  EXPECT_EQ(e.kcp.Input(Segment(1, 81, 0, 128, 1, 1, 0, "world")), 0);
  // Serial 1 is held but cannot be delivered while serial 0 is absent, so no message is ready yet.
  EXPECT_EQ(e.kcp.PeekSize(), -1);
  EXPECT_EQ(e.kcp.Input(Segment(1, 81, 1, 128, 1, 0, 0, "hello ")), 0);
  // A repeated serial is no error. It returns 0 and adds nothing, which the second Receive below
  // confirms.
  EXPECT_EQ(e.kcp.Input(Segment(1, 81, 1, 128, 1, 0, 0, "hello ")), 0);
  EXPECT_EQ(e.Receive(), "hello world");
  EXPECT_EQ(e.Receive(), "<none>");
}

TEST(KcpWire, AnAckRemovesTheSegmentAndUnaAdvances) {
  Endpoint e;
  e.kcp.Send(AsBytes("x"));
  e.kcp.Update(500);
  ASSERT_EQ(e.kcp.WaitSend(), 1);
  // The ack names serial 0 and echoes its timestamp, 500; una 1 says that the serials below 1 have
  // arrived.
  EXPECT_EQ(e.kcp.Input(Segment(1, 82, 0, 128, 500, 0, 1, "")), 0);
  EXPECT_EQ(e.kcp.WaitSend(), 0);
  // The next push carries serial 1.
  e.sent.clear();
  e.kcp.Send(AsBytes("y"));
  e.kcp.Update(520);
  ASSERT_EQ(e.sent.size(), 1u);
  EXPECT_EQ(e.sent[0], Segment(1, 81, 0, 128, 520, 1, 0, "y"));
}

TEST(KcpWire, ALongMessageIsCutIntoFragmentsCountingDown) {
  Endpoint e;
  const std::string message(5000, 'k');  // 1376 bytes of data per segment at MTU 1400
  ASSERT_EQ(e.kcp.Send(AsBytes(message)), 0);
  e.kcp.Update(0);
  std::vector<Bytes> segments;
  for (const Bytes& d : e.sent) {
    std::size_t at = 0;
    while (at < d.size()) {
      // The length field starts at offset 4 + 1 + 1 + 2 + 4 + 4 + 4 = 20. Adding 24 + len leads to
      // the next segment, so the walk also copes with several segments in one datagram.
      const std::uint32_t len = d[at + 20] | (d[at + 21] << 8) | (d[at + 22] << 16) | (d[at + 23] << 24);
      segments.emplace_back(d.begin() + static_cast<std::ptrdiff_t>(at), d.begin() + static_cast<std::ptrdiff_t>(at + 24 + len));
      at += 24 + len;
    }
    EXPECT_LE(d.size(), 1400u);
  }
  ASSERT_EQ(segments.size(), 4u);
  const std::size_t sizes[] = {1376, 1376, 1376, 872};
  for (std::size_t i = 0; i < 4; ++i) {
    // 5000 = 3 x 1376 + 872. The frg field tells how many fragments still follow, 3, 2, 1, 0,
    // while the serials rise from 0 to 3.
    EXPECT_EQ(segments[i], Segment(1, 81, static_cast<std::uint8_t>(3 - i), 128, 0, static_cast<std::uint32_t>(i), 0,
                                   std::string(sizes[i], 'k')));
  }
}

TEST(KcpWire, MalformedInputIsRefused) {
  struct Case {
    const char* name;
    Bytes input;
    int result;
  };
  Bytes truncated = Segment(1, 81, 0, 128, 0, 0, 0, "abcdef");
  // The length field still says 6 while 4 bytes of data remain.
  truncated.resize(truncated.size() - 2);
  const std::vector<Case> cases = {
      {"shorter than a header", Bytes(23, 0), -1},
      {"another conversation", Segment(2, 81, 0, 128, 0, 0, 0, "x"), -1},
      {"data past the end", truncated, -2},
      {"unknown command", Segment(1, 99, 0, 128, 0, 0, 0, ""), -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Endpoint e;
    e.kcp.Update(0);
    EXPECT_EQ(e.kcp.Input(c.input), c.result);
    EXPECT_EQ(e.kcp.PeekSize(), -1);
  }
}

TEST(KcpWire, SerialsOutsideTheWindowAreNotKept) {
  Endpoint e;
  e.kcp.Update(0);
  // With serial 0 awaited and a window of 128, serials 0 to 127 fit, so 500 is too far ahead. It
  // is dropped without an error code.
  EXPECT_EQ(e.kcp.Input(Segment(1, 81, 0, 128, 0, 500, 0, "far")), 0);
  // In wrapping arithmetic this serial lies 16 before 0, so it must count as old and not as far
  // ahead.
  EXPECT_EQ(e.kcp.Input(Segment(1, 81, 0, 128, 0, 0xFFFFFFF0u, 0, "old")), 0);
  EXPECT_EQ(e.kcp.Input(Segment(1, 81, 0, 128, 0, 0, 0, "now")), 0);
  EXPECT_EQ(e.Receive(), "now");
  EXPECT_EQ(e.Receive(), "<none>");
}

TEST(KcpTuning, TheGameLinkTuning) {
  Endpoint e;
  EXPECT_EQ(e.kcp.NoDelayMode(), 1);
  EXPECT_EQ(e.kcp.MinRto(), 30u);
  EXPECT_EQ(e.kcp.Interval(), 10u);
  EXPECT_EQ(e.kcp.FastResend(), 2);
  EXPECT_TRUE(e.kcp.NoCongestionWindow());
  EXPECT_EQ(e.kcp.SendWindow(), 128u);
  EXPECT_EQ(e.kcp.ReceiveWindow(), 128u);
  EXPECT_EQ(e.kcp.Mtu(), 1400);
}

// Two engines joined by a lossy in-memory link, stepped 10 ms at a time from `start`.
struct Link {
  Endpoint a, b;
  // Zero switches a fault off. `count` runs on over both directions, so acks are hit as well as
  // data.
  int drop_every = 0, duplicate_every = 0, reorder_every = 0;
  std::size_t count = 0;
  std::uint32_t now;
  explicit Link(std::uint32_t start) : now(start) {}

  void Carry(std::vector<Bytes>& from, platform::Kcp& to) {
    std::deque<Bytes> held;
    for (Bytes& d : from) {
      ++count;
      // The drop test comes first, then the reorder test, so one datagram suffers one fault at
      // most. With 7, 5 and 6, number 30 is held back and not also doubled, and number 42 is lost.
      if (drop_every && count % static_cast<std::size_t>(drop_every) == 0) continue;
      if (reorder_every && count % static_cast<std::size_t>(reorder_every) == 0) {
        held.push_back(d);
        continue;
      }
      to.Input(d);
      if (duplicate_every && count % static_cast<std::size_t>(duplicate_every) == 0) to.Input(d);
      // A held datagram is delivered right after the next one that gets through, which swaps their
      // order.
      while (!held.empty()) {
        to.Input(held.front());
        held.pop_front();
      }
    }
    // Whatever was held at the end of the batch still arrives; otherwise reordering would turn
    // into loss.
    for (Bytes& d : held) to.Input(d);
    from.clear();
  }
  void Step() {
    now += 10;
    a.kcp.Update(now);
    b.kcp.Update(now);
    Carry(a.sent, b.kcp);
    Carry(b.sent, a.kcp);
  }
};

// Sends a message on every second step and collects what arrives, until the wanted number is there
// or the steps run out. The caller must check the count, since a stalled link returns a short
// list.
std::vector<std::string> Exchange(Link& link, int messages, int max_steps) {
  std::vector<std::string> got;
  int sent = 0;
  for (int step = 0; step < max_steps && static_cast<int>(got.size()) < messages; ++step) {
    if (sent < messages && step % 2 == 0) {
      // The padding grows by 37 dots per message, from 37 up to 2220 for the 60th. From "message
      // 36" on (10 + 1369 = 1379 bytes) a message exceeds 1376 bytes and needs two fragments.
      const std::string m = "message " + std::to_string(sent) + std::string(static_cast<std::size_t>((sent + 1) * 37 % 3000), '.');
      ++sent;
      link.a.kcp.Send(AsBytes(m));
    }
    link.Step();
    // One step can complete several messages, so the receiver is drained. Cutting at the first dot
    // removes the padding and leaves the number to compare.
    for (std::string r = link.b.Receive(); r != "<none>"; r = link.b.Receive()) got.push_back(r.substr(0, r.find('.')));
  }
  return got;
}

TEST(KcpLink, ReliableAndOrderedUnderFaults) {
  struct Case {
    const char* name;
    int drop, duplicate, reorder;
    std::uint32_t start;
  };
  const std::vector<Case> cases = {
      {"clean", 0, 0, 0, 0},
      {"every 5th datagram lost", 5, 0, 0, 0},
      {"every 3rd datagram lost", 3, 0, 0, 0},
      {"reordered", 0, 0, 4, 0},
      {"duplicated", 0, 3, 0, 0},
      {"all three", 7, 5, 6, 0},
      {"the clock wraps during the exchange", 4, 0, 0, 0xFFFFFF00u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at 0xFFFFFF00, 256 ms before the wrap, the clock passes zero on step 26 (260 ms).
    // Sending 60 messages takes at least 119 steps, so traffic runs on both sides of the wrap.
    Link link(c.start);
    link.drop_every = c.drop;
    link.duplicate_every = c.duplicate;
    link.reorder_every = c.reorder;
    const auto got = Exchange(link, 60, 20000);
    ASSERT_EQ(got.size(), 60u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], "message " + std::to_string(i));
  }
}

TEST(KcpLink, RetransmitsOnTimeAcrossTheClockWrap) {
  // A segment lost just before the wrap is sent again within a few retransmission time-outs: with an
  // unsigned comparison the resend time past the wrap would look far in the past or future and stall.
  Link link(0xFFFFFFF0u);
  link.a.kcp.Send(AsBytes("across"));
  link.a.kcp.Update(link.now);
  link.a.sent.clear();  // the first transmission is lost
  int steps = 0;
  // The step limit ends the loop if the resend stalls, and the checks below then fail instead of
  // the test hanging.
  while (link.b.kcp.PeekSize() < 0 && steps < 100) {
    link.Step();
    ++steps;
  }
  EXPECT_EQ(link.b.Receive(), "across");
  EXPECT_LE(steps, 25);  // the first time-out is 200 ms
  // The unsigned difference stays correct across the wrap. A next update time that lay before
  // `now` would give a huge number and fail here.
  EXPECT_LE(link.a.kcp.Check(link.now) - link.now, 10u);
}

}  // namespace
