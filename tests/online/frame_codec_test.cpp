// The JSON frame codec: splitting received chunks on '&', the escape, compression and protection on both
// ways, the MsgCode sequence rules, bad frames and the bound on an unfinished frame.

#include <gtest/gtest.h>

#include "capture_socket.h"
#include "fake_game_server.h"
#include "online/json_network_service.h"
#include "online/message_json.h"
#include "online_fixture.h"

namespace {

using online::JsonNetworkService;
using online::NetWorkMessage;

// Joins a codec to a capture socket in both directions: Receive feeds bytes into the codec, whose
// messages gather in delivered, and what the codec sends is kept in transport->sent.
class FrameCodecTest : public testing_support::OnlineFixture {
 protected:
  FrameCodecTest() {
    auto socket = std::make_unique<testing_support::CaptureSocket>();
    transport = socket.get();
    // The codec takes ownership here. transport was taken before the move and is only borrowed, so
    // it is valid just as long as the codec keeps this socket.
    codec.m_socketService = std::move(socket);
    transport->m_byteCallBack = [this](std::span<const std::uint8_t> d, int& offset, int length) {
      codec.SpiltMessage(d, offset, length);
    };
    codec.m_messageCallBack = [this](NetWorkMessage m) { delivered.push_back(std::move(m)); };
    codec.Connect();
  }
  // The limit is static and outlives a test. Without this, the 64 bytes set by the endless-frame
  // test would hold for the tests after it; 8u << 20 is 8388608 bytes.
  ~FrameCodecTest() override { JsonNetworkService::MaxFrameBytes = 8u << 20; }

  std::vector<std::string> Types() const {
    std::vector<std::string> out;
    for (const auto& m : delivered) out.push_back(m.m_MessageType);
    return out;
  }

  JsonNetworkService codec;
  testing_support::CaptureSocket* transport = nullptr;
  std::vector<NetWorkMessage> delivered;
};

TEST_F(FrameCodecTest, ChunksAreSplitIntoFrames) {
  const std::string chinese = "{\"MT\":\"中文\"}";
  // The character starts at byte 7, so mid is 8 and the first chunk ends after one of its three
  // bytes. This passes only if the codec joins raw bytes and decodes text once the frame is whole.
  const std::size_t mid = chinese.find("中") + 1;  // inside the three bytes of 中
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> types;
  };
  const std::vector<Case> cases = {
      {"two frames in one chunk", {"{\"MT\":\"A\"}&{\"MT\":\"B\"}&"}, {"A", "B"}},
      {"one frame in two chunks", {"{\"MT\":", "\"A\"}&"}, {"A"}},
      {"nothing until the terminator", {"{\"MT\":\"A\"}"}, {}},
      {"a multi-byte character split across chunks", {chinese.substr(0, mid), chinese.substr(mid) + "&"}, {"中文"}},
      {"a chunk of just '&' completes the frame", {"{\"MT\":\"A\"}", "&"}, {"A"}},
      {"'&&' gives one frame and skips the empty one", {"{\"MT\":\"A\"}&&"}, {"A"}},
      {"a lone '&' is an empty frame", {"&"}, {}},
      {"frames and tails mixed", {"{\"MT\":\"A\"}&{\"M", "T\":\"B\"}&{\"MT\":\"C\"}&{"}, {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case without a terminator leaves its text in the buffer, which would otherwise run into
    // the first chunk of the next case.
    codec.Connect();  // a fresh buffer
    delivered.clear();
    for (const auto& chunk : c.chunks) transport->Receive(chunk);
    EXPECT_EQ(Types(), c.types);
  }
}

TEST_F(FrameCodecTest, TheEscapeRoundTrips) {
  core::JsonObject body;
  body.insert_or_assign("text", engine::Value(std::string("a&b&&c")));
  codec.SendMessage("Echo", body);
  ASSERT_EQ(transport->sent.size(), 1u);
  // Each '&' is replaced by itself, so "&&" becomes two markers, and the only bare '&' left is the
  // one that ends the frame.
  EXPECT_EQ(transport->sent[0], "{\"text\":\"a<FCP:AND>b<FCP:AND><FCP:AND>c\",\"MT\":\"Echo\"}&");
  transport->Receive(transport->sent[0]);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].m_data.at("text").As<std::string>(), "a&b&&c");
  EXPECT_EQ(delivered[0].m_MsgCode, 0);  // no sequence code in the frame
}

TEST_F(FrameCodecTest, HeartbeatBytesAndTheTypeInTheBody) {
  core::JsonObject empty;
  codec.SendMessage("HB", empty);
  core::JsonObject typed;
  typed.insert_or_assign("MT", engine::Value(std::string("Y")));
  codec.SendMessage("X", typed);
  ASSERT_EQ(transport->sent.size(), 2u);
  EXPECT_EQ(transport->sent[0], "{\"MT\":\"HB\"}&");
  // An "MT" already in the body wins over the type passed to SendMessage, so "X" does not appear.
  EXPECT_EQ(transport->sent[1], "{\"MT\":\"Y\"}&");
}

TEST_F(FrameCodecTest, TheMsgCodeSequence) {
  struct Step {
    int code;
    bool delivered;
    const char* log;
  };
  // The expected code starts at 0 and becomes 1 after the first step. Code 3 is ahead of 1: it is
  // logged but delivered, and the codec then expects 4. Code 2 is behind 4, so it is logged and
  // dropped without moving the expectation, which is why 4 is then accepted silently and leaves 5.
  const std::vector<Step> steps = {
      {0, true, nullptr},
      {3, true, "MsgCode error currentCode 1 server code 3"},
      {2, false, "MsgCode error currentCode 4 server code 2"},
      {4, true, nullptr},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.code);
    log.Clear();
    delivered.clear();
    transport->Receive("{\"MT\":\"S\",\"MsgCode\":" + std::to_string(s.code) + "}&");
    EXPECT_EQ(delivered.size(), s.delivered ? 1u : 0u);
    if (s.delivered) {
      EXPECT_EQ(delivered[0].m_MsgCode, s.code);
    }
    if (s.log) {
      EXPECT_EQ(log.Errors(), std::vector<std::string>{s.log});
    } else {
      EXPECT_TRUE(log.Errors().empty());
    }
  }
  EXPECT_EQ(codec.ExpectedMsgCode(), 5);
  transport->Receive("{\"MT\":\"S\",\"MsgCode\":\"5\"}&");  // a text holding the number counts too
  EXPECT_EQ(codec.ExpectedMsgCode(), 6);
  codec.Connect();  // a reconnect starts again at 0
  EXPECT_EQ(codec.ExpectedMsgCode(), 0);
}

TEST_F(FrameCodecTest, ABadFrameIsDroppedAndItsNeighboursStay) {
  // Bad in different ways: no JSON, no object, no type, a fractional code, a code text that is no
  // number, a type that is not text, and bytes that are not UTF-8. Each must cost exactly one
  // logged error and leave the frames on both sides alone.
  for (const std::string bad : {"not json", "[1,2]", "{\"no\":\"type\"}", "{\"MT\":\"A\",\"MsgCode\":1.5}",
                                "{\"MT\":\"A\",\"MsgCode\":\"x\"}", "{\"MT\":7}", "\xff\xfe"}) {
    SCOPED_TRACE(bad);
    codec.Connect();
    delivered.clear();
    log.Clear();
    transport->Receive("{\"MT\":\"Before\"}&" + bad + "&{\"MT\":\"After\"}&");
    EXPECT_EQ(Types(), (std::vector<std::string>{"Before", "After"}));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0].rfind("Message error ->", 0), 0u);
  }
}

TEST_F(FrameCodecTest, AnEndlessFrameClosesTheConnection) {
  JsonNetworkService::MaxFrameBytes = 64;
  codec.Connect();
  transport->Receive(std::string(40, 'x'));
  EXPECT_EQ(transport->closes, 0);
  // The first 40 bytes stay under the limit of 64; with these the unfinished frame reaches 80 and
  // the connection is closed.
  transport->Receive(std::string(40, 'x'));
  EXPECT_EQ(transport->closes, 1);
  EXPECT_TRUE(log.Contains("a frame longer than 64 bytes"));
  // What was buffered is gone: the next frame stands alone.
  transport->Receive("{\"MT\":\"A\"}&");
  EXPECT_EQ(Types(), std::vector<std::string>{"A"});
}

TEST_F(FrameCodecTest, LongFramesAreCompressedBothWays) {
  codec.msgCompress = std::make_shared<online::MsgCompressGzip>();
  core::JsonObject body;
  body.insert_or_assign("v", engine::Value(std::string(6000, 'q')));
  codec.SendMessage("Big", body);
  ASSERT_EQ(transport->sent.size(), 1u);
  // The compressed frame opens with this marker instead of the '{' of a plain one. The same bytes
  // are then fed back, so the codec must recognise and unpack its own output.
  EXPECT_EQ(transport->sent[0].substr(0, 6), "04gzip");
  transport->Receive(transport->sent[0]);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].m_data.at("v").As<std::string>().size(), 6000u);
}

TEST_F(FrameCodecTest, ProtectedFramesOnBothWays) {
  fakeserver::Options options;
  // No connection is made to this server. It only supplies the public key and, through Frame,
  // signed replies that the test hands to the capture socket.
  options.tcp = false;
  options.sign = true;
  options.compress = true;
  fakeserver::FakeGameServer server(options);
  online::EncryptionService::SetPublicKey(server.PublicKeyXml());
  online::EncryptionService::SetIsSecret(true);
  codec.msgCompress = std::make_shared<online::MsgCompressGzip>();

  core::JsonObject hb, body;
  codec.SendMessage("HB", hb);
  body.insert_or_assign("pw", engine::Value(std::string("secret&token")));
  codec.SendMessage("UserLogin2Server", body);
  ASSERT_EQ(transport->sent.size(), 2u);
  EXPECT_EQ(transport->sent[0], "{\"MT\":\"HB\"}&");  // never encrypted
  // rfind with position 0 matches only at the start, so this checks a prefix: the login body is
  // wrapped in an envelope, and the next line checks that its plain text is not visible.
  EXPECT_EQ(transport->sent[1].rfind("{\"securityKey\":\"", 0), 0u);
  EXPECT_EQ(transport->sent[1].find("secret"), std::string::npos);

  // Signed (and, when long, compressed after signing) by the server; verified and unescaped here.
  const std::string reply = "{\"MT\":\"R\",\"text\":\"x&y\",\"pad\":\"" + std::string(6000, 'p') + "\"}";
  transport->Receive(server.Frame(reply, 0) + "&" + server.Frame("{\"MT\":\"Short\"}", 0) + "&");
  ASSERT_EQ(Types(), (std::vector<std::string>{"R", "Short"}));
  // The '&' inside the reply neither split the frame nor stayed escaped.
  EXPECT_EQ(delivered[0].m_data.at("text").As<std::string>(), "x&y");

  // Unsigned and forged replies are dropped.
  delivered.clear();
  transport->Receive("{\"MT\":\"Forged\"}&{\"sign\":\"AAAA\",\"msg\":\"{\\\"MT\\\":\\\"Forged\\\"}\"}&{\"MT\":\"HB\"}&");
  // The unsigned heartbeat is still delivered while signing is required; the unsigned reply and
  // the one with a wrong signature are not.
  EXPECT_EQ(Types(), std::vector<std::string>{"HB"});
}

TEST_F(FrameCodecTest, AFrameThatCannotBeEncryptedIsNotSent) {
  online::EncryptionService::SetIsSecret(true);
  // The key element has no modulus or exponent, so encryption cannot work. The message must then
  // be withheld and logged, not sent in plain text.
  online::EncryptionService::SetPublicKey("<RSAKeyValue/>");
  core::JsonObject body;
  codec.SendMessage("Pay2Server", body);
  EXPECT_TRUE(transport->sent.empty());
  EXPECT_TRUE(log.Contains("SendMessage Error MT:Pay2Server"));
}

}  // namespace
