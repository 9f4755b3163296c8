/*
 * Checks how messages become packet bytes and come back, by comparing packets, received contents
 * and logged texts with fixed values. In the plug-in tests, Start joins configuration, plug-in and
 * fake host, Send wraps the Logout2Server body, and ReceveProcess unwraps a parsed packet and
 * passes its contents to the host, which records them. The session holds what lasts between
 * packets: the send counter, the stored key and its index, and the statistics. Later tests enter
 * through ReceivePacket, which adds parsing, logging and counting, and the last one lets two
 * complete ends answer each other.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fake_host.h"
#include "peernet/data_type_msg_process_plugin.h"
#include "peernet/msg_packest.h"
#include "peernet/packet_receiver.h"
#include "peernet/net_configuration.h"
#include "test_bytes.h"

namespace {

using peernet::ByteOrder;
using peernet::DataTypeMsgProcessPlugin;
using peernet::MsgPackest;
using peernet::NetConfiguration;
using peernet::Session;
using peernet_test::Hex;
using peernet_test::ToHex;

// Returns the exception's text, or an empty string when parsing succeeds, so a missing throw shows
// up as a text mismatch in the caller. Only std::runtime_error is caught; another kind would fail
// the test by itself.
std::string ParseError(std::span<const std::uint8_t> payload) {
  try {
    MsgPackest p(ByteOrder::BigEndian, nullptr, payload);
    return "";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

TEST(MsgPackestTest, ParsesHeaderAndContents) {
  const auto heartbeat = Hex("00 01 00 00 00");
  MsgPackest p(ByteOrder::BigEndian, nullptr, heartbeat);
  EXPECT_EQ(p.msgProperty, 1);
  EXPECT_TRUE(p.contents.empty());

  // The header is five single bytes: version 0, property 4, encryption flag 1, compression flag 1,
  // compressor type 7. None of them spans two bytes, so the little-endian order given here is
  // stored without changing how they are read.
  const auto data = Hex("00 04 01 01 07 aa bb");
  MsgPackest q(ByteOrder::LittleEndian, std::make_shared<Session>(3), data);
  EXPECT_EQ(q.msgProperty, 4);
  EXPECT_EQ(q.isEncryption, 1);
  EXPECT_EQ(q.isCompress, 1);
  EXPECT_EQ(q.compressType, 7);
  EXPECT_EQ(q.contents, Hex("aa bb"));
  EXPECT_EQ(q.session->ConnectionId(), 3);
  EXPECT_EQ(q.byteOrder, ByteOrder::LittleEndian);
}

TEST(MsgPackestTest, ShortOrForeignPayloadsThrowTheirTexts) {
  // Four bytes are one short of the header, and an empty payload fails with the same text.
  EXPECT_EQ(ParseError(Hex("00 00 00 00")), "消息Data 没有完整的消息头");
  EXPECT_EQ(ParseError({}), "消息Data 没有完整的消息头");
  EXPECT_EQ(ParseError(Hex("01 00 00 00 00")), "消息版本不一致：1 Loacal:0");
  // The version byte is reported as an unsigned number, so ff gives 255 and not -1.
  EXPECT_EQ(ParseError(Hex("ff 00 00 00 00 12")), "消息版本不一致：255 Loacal:0");
}

TEST(MsgPackestTest, Write2BytesPutsThePropertySecond) {
  // The property is the last number passed but the second byte written: 1, 0, 0, 3 becomes 00 03
  // 01 00 00, followed by the contents unchanged.
  EXPECT_EQ(ToHex(MsgPackest::Write2Bytes(ByteOrder::BigEndian, 1, 0, 0, 3, Hex("09 08"))), "00 03 01 00 00 09 08");
  EXPECT_EQ(ToHex(MsgPackest::Write2Bytes(ByteOrder::BigEndian, 0, 0, 0, 2, {})), "00 02 00 00 00");
}

// `n` bytes of `v` from `offset`, as text.
std::string HexAt(const std::vector<std::uint8_t>& v, std::size_t offset, std::size_t n) {
  return ToHex(std::span(v).subspan(offset, n));
}

// The body of a message named Logout2Server with no fields.
std::vector<std::uint8_t> LogoutBody() {
  // The name goes behind a 4-byte big-endian length, here 13 (0d), which makes a body of 17 bytes.
  auto body = Hex("00 00 00 0d");
  const auto name = peernet_test::Bytes("Logout2Server");
  body.insert(body.end(), name.begin(), name.end());
  return body;
}

class DataPluginTest : public ::testing::Test {
 protected:
  void Start(NetConfiguration& config) {
    // The plug-in is added before Init so that Init can connect it to the host; without that link
    // nothing would arrive in host->received.
    config.AddPlugin(plugin);
    host = std::make_unique<peernet_test::FakeHost>(config);
    config.Init(*host);
    // Fixing the second at 7 makes the chosen key index repeatable, 0x0004d74f, so encrypted
    // packets can be compared with literal bytes.
    peernet_test::FixKeySecond(config, 7);
  }
  // value() throws when SendProcess returns nothing, so a dropped message fails the calling test
  // at once.
  std::vector<std::uint8_t> Send(const peernet::SessionPtr& s) { return plugin->SendProcess(s, 0, LogoutBody()).value(); }

  std::shared_ptr<DataTypeMsgProcessPlugin> plugin = std::make_shared<DataTypeMsgProcessPlugin>();
  std::unique_ptr<peernet_test::FakeHost> host;
  peernet::SessionPtr session = std::make_shared<Session>(1);
};

TEST_F(DataPluginTest, GoldenPacketsForEachPipeline) {
  struct Case {
    const char* name;
    bool gzip;
    bool rc4;
    const char* packet;
  };
  // Computed independently (Python: zlib, a hand-written RC4 and the same generator constants).
  const std::vector<Case> cases = {
      {"plain", false, false, "00 00 00 00 00 00 00 00 01 00 00 00 0d 4c 6f 67 6f 75 74 32 53 65 72 76 65 72"},
      {"gzip", true, false,
       "00 00 00 01 00 1f 8b 08 00 00 00 00 00 00 ff 63 60 60 60 64 60 60 e0 f5 c9 4f cf 2f 2d 31 0a 4e 2d 2a 4b "
       "2d 02 00 b6 d8 8f 7c 15 00 00 00"},
      {"rc4", false, true,
       "00 00 01 00 00 00 04 d7 4f 75 d5 1a eb 01 88 f1 65 fa ac f1 80 3d ca bd db 5e 72 cf 10 3b"},
      {"gzip and rc4", true, true,
       "00 00 01 01 00 00 04 d7 4f 6a 5e 12 ea 01 88 f1 68 b6 3c f5 8f 28 de eb e8 5b e0 4c bc 06 c1 aa 38 56 2a "
       "66 0d 66 89 7c 9e 79 8b 48 e6 c4 c1 d6 a1 68"},
  };
  for (const auto& c : cases) {
    NetConfiguration config(nullptr);
    if (c.gzip) config.SetMsgCompress("gzip");
    if (c.rc4) config.EnableEncryption();
    // Each case gets its own plug-in and session, so no setup from the previous configuration
    // carries over and the counter in every expected packet is 1.
    plugin = std::make_shared<DataTypeMsgProcessPlugin>();
    Start(config);
    auto s = std::make_shared<Session>(1);
    const auto packet = Send(s);
    // Passing the literal through Hex and ToHex evens out its spacing, and a mismatch prints as
    // readable bytes.
    EXPECT_EQ(ToHex(packet), ToHex(Hex(c.packet))) << c.name;

    // And back: a fresh receiving session follows the index in the packet.
    MsgPackest received(ByteOrder::BigEndian, std::make_shared<Session>(2), packet);
    plugin->ReceveProcess(received);
    ASSERT_EQ(host->received.size(), 1u) << c.name;
    EXPECT_EQ(host->received[0].contents, LogoutBody()) << c.name;
  }
}

TEST_F(DataPluginTest, CounterCountsEveryPacketOfTheSession) {
  NetConfiguration config(nullptr);
  Start(config);
  // In an unencrypted, uncompressed packet the counter sits right behind the header, at bytes 5 to
  // 8. It is raised before it is written, so the first packet carries 1.
  EXPECT_EQ(HexAt(Send(session), 5, 4), "00 00 00 01");
  EXPECT_EQ(HexAt(Send(session), 5, 4), "00 00 00 02");
  auto other = std::make_shared<Session>(2);
  // The same plug-in starts again at 1 for another session, because the counter belongs to the
  // session.
  EXPECT_EQ(HexAt(Send(other), 5, 4), "00 00 00 01");
  EXPECT_EQ(session->sendMsgCounter, 2u);
}

TEST_F(DataPluginTest, LittleEndianConfigurationTurnsCounterAndIndex) {
  NetConfiguration config(nullptr);
  config.SetByteOrder(ByteOrder::LittleEndian).EnableEncryption();
  Start(config);
  const auto packet = Send(session);
  // The index 0x0004d74f appears as 4f d7 04 00, while the five header bytes keep their places.
  EXPECT_EQ(HexAt(packet, 0, 9), "00 00 01 00 00 4f d7 04 00");
}

TEST_F(DataPluginTest, EncryptedPacketWithoutCipherIsDropped) {
  NetConfiguration config(nullptr);
  config.EnableEncryption();
  Start(config);
  // The packet must be built before Release, while the configuration still has its cipher.
  const auto packet = Send(session);
  config.Release();  // drops the cipher
  peernet_test::FakeHost bare(config);
  DataTypeMsgProcessPlugin receiver;
  receiver.Init(bare);
  peernet_test::ErrorLog log;
  MsgPackest p(ByteOrder::BigEndian, std::make_shared<Session>(2), packet);
  receiver.ReceveProcess(p);
  EXPECT_TRUE(bare.received.empty());
  ASSERT_EQ(log.lines.size(), 1u);
  // An encrypted packet that meets no cipher is logged and dropped without an exception, and its
  // contents never reach the host.
  EXPECT_EQ(log.lines[0], "不支持消息解密：SimpleNetCore.MsgPackest");
}

TEST_F(DataPluginTest, BadIncomingPacketsAreDroppedOrThrown) {
  NetConfiguration config(nullptr);
  config.SetMsgCompress("gzip").EnableEncryption();
  Start(config);
  peernet_test::ErrorLog log;
  auto receive = [&](const std::vector<std::uint8_t>& payload) {
    MsgPackest p(ByteOrder::BigEndian, std::make_shared<Session>(5), payload);
    plugin->ReceveProcess(p);
  };

  // The compression flag is 1 and the type is 9. This is logged, not thrown.
  receive(Hex("00 00 00 01 09 00 00 00 01"));  // an unknown compressor
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "不支持的压缩方式：9");

  // The encryption flag is 1, but only two bytes follow the header where the index needs four.
  receive(Hex("00 00 01 00 00 00 01"));  // contents shorter than the key index
  ASSERT_EQ(log.lines.size(), 2u);
  // Looking for the text at position 0 only checks how the line begins; what follows the line
  // break is left open.
  EXPECT_EQ(log.lines[1].rfind("消息解密错误：SimpleNetCore.MsgPackest \n", 0), 0u) << log.lines[1];

  // Contents that do not decompress: the error reaches the receive loop, which drops the packet.
  EXPECT_THROW(receive(Hex("00 00 00 01 00 de ad be ef")), std::runtime_error);
  // Plain contents shorter than the counter.
  EXPECT_THROW(receive(Hex("00 00 00 00 00 01 02")), std::out_of_range);
  EXPECT_TRUE(host->received.empty());

  // A flag other than 1 means the step was not applied.
  receive(Hex("00 00 02 05 00 00 00 00 07 61"));
  ASSERT_EQ(host->received.size(), 1u);
  // Flags 2 and 5 switch on neither step, so 00 00 00 07 is taken off as the counter and 61
  // remains.
  EXPECT_EQ(host->received[0].contents, Hex("61"));
}

TEST_F(DataPluginTest, StoredKeyOfAnotherKindIsReplaced) {
  NetConfiguration config(nullptr);
  config.EnableEncryption();
  Start(config);
  peernet_test::ErrorLog log;
  // The index has the right type but the password is a string where bytes are expected, so only
  // the password has to be replaced.
  session->SetAttribute(peernet::MsgEncryptionRC4::Key_Index, std::int32_t{12});
  session->SetAttribute(peernet::MsgEncryptionRC4::Key_Password, std::string("not bytes"));
  const auto packet = plugin->SendProcess(session, 0, LogoutBody());
  // The key is derived again for the stored index; nothing fails.
  ASSERT_TRUE(packet.has_value());
  // 0c is the stored index 12; the fixed second 7 would have given 00 04 d7 4f.
  EXPECT_EQ(HexAt(*packet, 5, 4), "00 00 00 0c");
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(session->sendMsgCounter, 1u);
}

}  // namespace

namespace {

TEST(ReceivePacketTest, OneBadPayloadCostsOnlyItself) {
  peernet::NetConfiguration config(nullptr);
  config.SetMsgCompress("gzip");
  auto plugin = std::make_shared<peernet::DataTypeMsgProcessPlugin>();
  config.AddPlugin(plugin);
  peernet_test::FakeHost host(config);
  config.Init(host);
  auto session = std::make_shared<peernet::Session>(4);
  session->SetUseStatistics(true);
  peernet_test::ErrorLog log;

  const auto good = plugin->SendProcess(session, 0, LogoutBody()).value();
  const std::vector<std::vector<std::uint8_t>> events = {
      Hex("00 00 00"),                     // no whole header
      Hex("01 00 00 00 00"),               // another protocol version
      Hex("00 07 00 00 00"),               // nobody owns property 7
      Hex("00 00 00 01 00 de ad be ef"),   // does not decompress: the plug-in throws
      good,                                // and the next packet still arrives
  };
  int taken = 0;
  // ReceivePacket returns false for a packet it gives up on instead of throwing, so the loop goes
  // on to the next one.
  for (const auto& e : events) taken += peernet::ReceivePacket(config, session, e) ? 1 : 0;
  EXPECT_EQ(taken, 1);
  ASSERT_EQ(host.received.size(), 1u);
  EXPECT_EQ(host.received[0].contents, LogoutBody());
  // Each of the four bad payloads leaves one line, in the order of the events.
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[0].rfind("Parse MsgPackest Error :", 0), 0u);
  EXPECT_NE(log.lines[0].find("消息Data 没有完整的消息头"), std::string::npos);
  EXPECT_NE(log.lines[1].find("消息版本不一致：1 Loacal:0"), std::string::npos);
  EXPECT_EQ(log.lines[2], "No NetMsgProcessPluginBase By msgProperty:7");
  EXPECT_EQ(log.lines[3].rfind("ReceveProcess error:", 0), 0u);
  // Every packet whose header parsed is counted, with its whole length.
  EXPECT_EQ(session->Statistics()->ReceiveAllPackets, 3);
  // The packet with property 7 counts in the total of 3 but not as data. The two data packets are
  // the one that fails to decompress, 9 bytes long, and the good one.
  EXPECT_EQ(session->Statistics()->ReceiveDataPackets, 2);
  EXPECT_EQ(session->Statistics()->ReceiveDataBytes, static_cast<std::int64_t>(9 + good.size()));
}

}  // namespace

namespace {

// Two stacks with gzip and RC4 on, as both facades run them: the server's reply carries the index the
// client chose, and each end reads the other's packets.
TEST(TwoEndsTest, ServerAnswersUnderTheClientsIndex) {
  // One complete stack. The configuration and plug-in are built by their member initializers
  // before the constructor body runs, so the body can link them and then create the host.
  struct End {
    peernet::NetConfiguration config{nullptr};
    std::shared_ptr<peernet::DataTypeMsgProcessPlugin> plugin = std::make_shared<peernet::DataTypeMsgProcessPlugin>();
    std::unique_ptr<peernet_test::FakeHost> host;
    peernet::SessionPtr session;
    End(int second, std::int64_t id) : session(std::make_shared<peernet::Session>(id)) {
      config.SetMsgCompress("gzip").EnableEncryption().AddPlugin(plugin);
      host = std::make_unique<peernet_test::FakeHost>(config);
      config.Init(*host);
      peernet_test::FixKeySecond(config, second);
    }
    void Receive(const std::vector<std::uint8_t>& payload) {
      // A failed ASSERT here leaves only Receive, not the test, so the callers check the received
      // count themselves.
      ASSERT_TRUE(peernet::ReceivePacket(config, session, payload));
    }
  };
  // The two ends use different seconds, so the index in a reply shows whose choice it was.
  End client(7, 1), server(42, 9);
  const auto ask = client.plugin->SendProcess(client.session, 0, LogoutBody()).value();
  EXPECT_EQ(HexAt(ask, 0, 9), "00 00 01 01 00 00 04 d7 4f");
  server.Receive(ask);
  ASSERT_EQ(server.host->received.size(), 1u);
  EXPECT_EQ(server.host->received[0].contents, LogoutBody());

  // This must come after server.Receive(ask), because receiving is what leaves the client's index
  // in the server's session.
  const auto reply = server.plugin->SendProcess(server.session, 0, peernet_test::Bytes("reply body")).value();
  EXPECT_EQ(HexAt(reply, 0, 9), "00 00 01 01 00 00 04 d7 4f");  // not the index of the server's own second
  client.Receive(reply);
  ASSERT_EQ(client.host->received.size(), 1u);
  EXPECT_EQ(client.host->received[0].contents, peernet_test::Bytes("reply body"));
}

}  // namespace
