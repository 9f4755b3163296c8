// The binary schema protocol: golden frames of every field kind, the decode rules, the schema texts and
// their mistakes, the receive ring (split frames, the wrap-around, overflow), hostile frames dropped alone,
// and the codec over a socket against a loopback fake that cuts frames by itself.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "capture_socket.h"
#include "fake_binary_server.h"
#include "online/message_json.h"
#include "online/protocol_network_service.h"
#include "online/socket_service.h"
#include "online_fixture.h"

namespace {

using fakeserver::Bytes;
using fakeserver::FromHex;
using fakeserver::ToHex;
using online::ProtocolCodec;
using online::ProtocolNetworkService;
using online::ProtocolSchemas;

std::string Hex(const std::vector<std::uint8_t>& b) { return ToHex(b); }

// Reads a schema text from the source tree, whose root comes from PLANET_SOURCE_DIR or, when that
// is unset, the working directory. A file that can't be opened gives an empty string and no error
// here, so a wrong root shows up only later, as failures in the tests that use the text.
std::string PackagedText(const std::string& name) {
  const char* root = std::getenv("PLANET_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/assets/Resources/Network/" + name + ".txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

engine::Value List(std::initializer_list<engine::Value> items) { return engine::Value(core::JsonArray(items)); }
// Builds the message data the tests send or expect. insert_or_assign means a name given twice
// keeps its last value.
core::JsonObject Obj(std::initializer_list<std::pair<const char*, engine::Value>> members) {
  core::JsonObject o;
  for (const auto& [k, v] : members) o.insert_or_assign(k, v);
  return o;
}

// A codec of one type T whose send and receive schemas are both `fields` (plus a nested Position).
ProtocolCodec OneType(const std::string& fields) {
  auto schemas = std::make_shared<ProtocolSchemas>();
  const std::string body = "{\n" + fields + "\n}\n";
  // Both directions get the same body, so the codec can read back the very frame it built.
  // Position is there for the cases that need a custom type.
  schemas->ReadProtocolInfo("message Position {\n  required int16 x = 1;\n  required int16 y = 2;\n}\n"
                            "message m_T_s " + body + "message m_T_c " + body);
  // Id 1 is what the hand-made frame headers in the tests below end with.
  schemas->ReadMethodNameInfo("1,T\n");
  return ProtocolCodec(std::move(schemas));
}

// Runs the service without a network. What it sends piles up in the capture socket, what Feed
// hands in goes through the byte callback into SpiltMessage, and each message decoded from it
// lands in received.
class ProtocolTest : public testing_support::OnlineFixture {
 protected:
  // Sets up the member service and must come before Socket() or Feed(). The ring size and nesting
  // limit in force during this call are the ones the service keeps, which the tests of those
  // limits rely on.
  ProtocolNetworkService& Service(const std::string& protocol = PackagedText("ProtocolInfo"),
                                  const std::string& method = PackagedText("MethodInfo")) {
    service.m_socketService = std::make_unique<testing_support::CaptureSocket>();
    service.InitFromTexts(protocol, method);
    service.m_socketService->m_byteCallBack = [this](std::span<const std::uint8_t> d, int& off, int len) {
      service.SpiltMessage(d, off, len);
    };
    service.m_messageCallBack = [this](online::NetWorkMessage m) { received.push_back(std::move(m)); };
    return service;
  }
  // The cast holds only once Service() has installed the CaptureSocket.
  testing_support::CaptureSocket& Socket() {
    return static_cast<testing_support::CaptureSocket&>(*service.m_socketService);
  }
  // Hands the bytes over as one received chunk, so the caller decides where a frame is split or
  // joined to the next.
  void Feed(const Bytes& bytes) {
    Socket().Receive(std::string(bytes.begin(), bytes.end()));
  }

  ProtocolNetworkService service;
  std::vector<online::NetWorkMessage> received;
};

TEST_F(ProtocolTest, PingFrameIsTheGoldenBytes) {
  Service();
  core::JsonObject data = Obj({{"time", std::int64_t{5}}});
  service.SendMessage("Ping", data);
  ASSERT_EQ(Socket().sent.size(), 1u);
  // The length 7 leaves out its own two bytes: three more header bytes and a four-byte body. The
  // id 1203 is 04 B3, high byte first, and the body is the int32 5.
  EXPECT_EQ(ToHex(Bytes(Socket().sent[0].begin(), Socket().sent[0].end())), "00 07 0C 04 B3 00 00 00 05");
  EXPECT_TRUE(log.Errors().empty());
}

// Each field kind, single and list: the value sent, the body on the wire, and the value read back.
TEST_F(ProtocolTest, EveryFieldKindEncodesToItsGoldenBodyAndBack) {
  // readBack is given where decoding returns another type or value than was sent: integers of
  // every width come back as int32, and a float comes back as a double. An int8 is read unsigned
  // (FF is 255) but an int16 signed (FF FF is -1).
  struct Case {
    const char* field;
    engine::Value value;
    const char* body;
    engine::Value readBack;  // empty: the value itself
  };
  // A list is a 16-bit count, a 32-bit size, then the items. For texts the size counts only the
  // characters: "a" and "bc" give 3, though their length prefixes bring the items to 7 bytes. For
  // nested bodies it includes each 4-byte length, so one Position gives 8. An int16 keeps the low
  // 16 bits: 70000 is 0x11170 and travels as 11 70.
  const Case cases[] = {
      {"required string v = 1;", std::string("h\xC3\xA9"), "00 03 68 C3 A9", {}},
      {"repeated string v = 1;", List({std::string("a"), std::string("bc")}), "00 02 00 00 00 03 00 01 61 00 02 62 63", {}},
      {"required int32 v = 1;", std::int64_t{-2}, "FF FF FF FE", std::int32_t{-2}},
      {"required int32 v = 1;", std::string("42"), "00 00 00 2A", std::int32_t{42}},
      {"repeated int32 v = 1;", List({std::int64_t{1}, std::int32_t{2}}), "00 02 00 00 00 08 00 00 00 01 00 00 00 02",
       List({std::int32_t{1}, std::int32_t{2}})},
      {"required int16 v = 1;", std::int64_t{-1}, "FF FF", std::int32_t{-1}},
      {"required int16 v = 1;", std::int64_t{70000}, "11 70", std::int32_t{0x1170}},
      {"repeated int16 v = 1;", List({std::int64_t{1}}), "00 01 00 00 00 02 00 01", List({std::int32_t{1}})},
      {"required int8 v = 1;", std::int64_t{255}, "FF", std::int32_t{255}},
      {"repeated int8 v = 1;", List({std::int64_t{1}, std::int64_t{2}}), "00 02 00 00 00 02 01 02",
       List({std::int32_t{1}, std::int32_t{2}})},
      {"required bool v = 1;", true, "01", {}},
      {"repeated bool v = 1;", List({true, false}), "00 02 00 00 00 02 01 00", {}},
      {"required double v = 1;", 1.5f, "3F F8 00 00 00 00 00 00", 1.5},
      {"required double v = 1;", 2.25, "40 02 00 00 00 00 00 00", 2.25},
      {"repeated double v = 1;", List({1.5}), "00 01 00 00 00 08 3F F8 00 00 00 00 00 00", {}},
      {"required Position v = 1;", Obj({{"x", std::int64_t{1}}, {"y", std::int64_t{2}}}), "00 00 00 04 00 01 00 02",
       Obj({{"x", std::int32_t{1}}, {"y", std::int32_t{2}}})},
      {"repeated Position v = 1;", List({Obj({{"x", std::int64_t{1}}, {"y", std::int64_t{2}}})}),
       "00 01 00 00 00 08 00 00 00 04 00 01 00 02", List({Obj({{"x", std::int32_t{1}}, {"y", std::int32_t{2}}})})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ProtocolCodec codec = OneType(c.field);
    const auto frame = codec.BuildFrame("T", Obj({{"v", c.value}}));
    const Bytes body = FromHex(c.body);
    // The expected header is made by hand, so a mistake in BuildFrame can't hide in the
    // expectation. The length is the body plus the three header bytes after it: the body FF gives
    // 00 04 00 00 01 FF.
    EXPECT_EQ(Hex(frame), Hex([&] {
                Bytes f = {static_cast<std::uint8_t>((body.size() + 3) >> 8),
                           static_cast<std::uint8_t>(body.size() + 3), 0, 0, 1};
                f.insert(f.end(), body.begin(), body.end());
                return f;
              }()));
    const online::NetWorkMessage m = codec.Analysis(frame);
    EXPECT_EQ(m.m_MessageType, "T");
    EXPECT_EQ(m.m_MsgCode, 0);
    core::JsonObject expected = Obj({{"v", c.readBack.Empty() ? c.value : c.readBack}});
    // Compared as written JSON, so only differences that the writer shows can fail here.
    EXPECT_EQ(online::message_json::Write(m.m_data), online::message_json::Write(expected));
  }
}

TEST_F(ProtocolTest, MissingFieldsTextsAreEmptyOthersLeftOut) {
  ProtocolCodec codec = OneType("required string s = 1;\nrequired int32 i = 2;\nrepeated string l = 3;\n"
                                "required bool b = 4;\nrequired Position p = 5;\nrepeated int8 r = 6;");
  // An absent text is two zero bytes; an absent list of texts an empty list (count and size).
  EXPECT_EQ(Hex(codec.GetSendByte("T", {}).Buffer()), "00 00 00 00 00 00 00 00");
}

TEST_F(ProtocolTest, DecodeRules) {
  struct Case {
    const char* field;
    const char* body;
    const char* json;
  };
  // Doubles are cut down to three decimals, not rounded to the nearest: 2.9999 gives 2.999, and
  // -0.0005 goes down to -0.001. A nested body of length zero is an empty object, and a bool byte
  // other than 1, here 07, still reads as true.
  const Case cases[] = {
      {"required double v = 1;", "3F F3 C0 C1 FC 8F 32 38", "{\"v\":1.234}"},  // 1.23456
      {"required double v = 1;", "40 07 FF CB 92 3A 29 C7", "{\"v\":2.999}"},  // 2.9999
      {"required double v = 1;", "BF 40 62 4D D2 F1 A9 FC", "{\"v\":-0.001}"}, // -0.0005
      {"required double v = 1;", "7F AC 7B 1F 3C AC 74 33", "{\"v\":1e+307}"},  // too large for decimals: kept
      {"required int8 v = 1;", "FF", "{\"v\":255}"},
      {"required int16 v = 1;", "FF FF", "{\"v\":-1}"},
      {"required bool v = 1;", "07", "{\"v\":true}"},
      {"required Position v = 1;", "00 00 00 00", "{\"v\":{}}"},
      {"repeated Position v = 1;", "00 02 00 00 00 08 00 00 00 00 00 00 00 00", "{\"v\":[{},{}]}"},
      // A nested body longer than its schema: the rest of it is skipped, the next field is in place.
      {"required Position v = 1;\nrequired int8 w = 2;", "00 00 00 06 00 01 00 02 AA BB 09",
       "{\"v\":{\"x\":1,\"y\":2},\"w\":9}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ProtocolCodec codec = OneType(c.field);
    Bytes frame = FromHex(c.body);
    // The bodies are framed by hand, since several of them, such as the bool 07 or the overlong
    // Position, are bytes the encoder would not write.
    const std::size_t length = frame.size() + 3;
    frame.insert(frame.begin(), {static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 0, 0, 1});
    EXPECT_EQ(online::message_json::Write(codec.Analysis(frame).m_data), c.json);
  }
  // Checked once after the loop, so it is enough that one of the cases logged it.
  EXPECT_TRUE(log.Contains("return"));
}

TEST_F(ProtocolTest, SchemaTextsAndTheirMistakes) {
  ProtocolSchemas s;
  s.ReadProtocolInfo(
      "message m_A_c {\r\n"
      "    required int32 stringId = 1;\r\n"     // a field name holding a type word: still int32
      "    optional int32 requiredLevel = 2;\n"  // optional: ignored, whatever its name holds
      "    repeated Item items = 3;\n"
      "    required int16\n"                     // too few words
      "}\n"
      "message m_A_c {\n    required bool other = 1;\n}\n"  // repeated block: the first stays
      "  message Indented {\n    required int8 x = 1;\n}\n"  // not at the line start: no name
      "message Item {\n    required string name=1;\n    repeated Missing m = 2;\n}\n");
  const online::ProtocolSchema* a = s.Find("m_A_c");
  ASSERT_NE(a, nullptr);
  // Only stringId and items count as fields. The optional line and the one with too few words are
  // left out, and the second m_A_c block adds nothing.
  ASSERT_EQ(a->size(), 2u);
  EXPECT_EQ((*a)[0].name, "stringId");
  EXPECT_EQ((*a)[0].type, ProtocolSchemas::TYPE_int32);
  EXPECT_EQ((*a)[1].spl, ProtocolSchemas::RT_repeated);
  EXPECT_EQ((*a)[1].type, ProtocolSchemas::TYPE_custom);
  EXPECT_EQ((*a)[1].vp, "Item");
  // "name=1;" is written without spaces around the equals sign, and the name must still end before
  // it.
  EXPECT_EQ(s.Find("Item")->at(0).name, "name");
  EXPECT_EQ(s.Find("Indented"), nullptr);
  EXPECT_TRUE(log.Contains("protocol 有重复的Key! :m_A_c"));
  // Lines are counted from 1 with the message line included, so the short field line is the fifth.
  // Like the other mistakes in this text, it is logged and reading goes on, so Item further down
  // is still found.
  EXPECT_TRUE(log.Contains("ProtocolInfo line 5: a field needs a label, a type and a name"));
  EXPECT_TRUE(log.Contains("a block without a name"));
  EXPECT_TRUE(log.Contains("Item.m names the type ->Missing<-"));
  // The numbers index the type and label names; one outside the range, such as 9 or -1, gives
  // "Error" instead of reading past the names.
  EXPECT_EQ(ProtocolSchemas::GetFieldType(5), "TYPE_custom");
  EXPECT_EQ(ProtocolSchemas::GetFieldType(9), "Error");
  EXPECT_EQ(ProtocolSchemas::GetRepeatType(1), "RT_repeated");
  EXPECT_EQ(ProtocolSchemas::GetRepeatType(-1), "Error");
}

TEST_F(ProtocolTest, MethodInfoLines) {
  ProtocolSchemas good;
  // A line without a comma is skipped, and line ends and blanks around the id and the name are
  // trimmed, so " 7 , Spaced" is stored as 7 and "Spaced".
  good.ReadMethodNameInfo("1203,Ping\r\nno comma here\n 7 , Spaced\n");
  EXPECT_EQ(good.m_methodIndexInfo.at("Ping"), 1203);
  EXPECT_EQ(good.m_methodNameInfo.at(7), "Spaced");
  struct Case {
    const char* text;
    const char* why;
  };
  // Unlike mistakes in the schema text, these throw. An id has two bytes in a frame, so 65537
  // would go out as 65537 - 65536 = 1 and be taken for A; it is refused at load, even though the
  // two numbers differ in the text.
  for (const Case c : {Case{"x12,Ping", "decimal id"}, Case{"1,A\n1,B", "used twice"}, Case{"1,A\n2,A", "listed twice"},
                       Case{"99999999999,A", "decimal id"}, Case{"1,", "no type name"},
                       Case{"1,A\n65537,B", "travels as 1"}}) {
    SCOPED_TRACE(c.text);
    ProtocolSchemas s;
    try {
      s.ReadMethodNameInfo(c.text);
      // ADD_FAILURE records the failure without leaving the test, so the remaining cases still
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const engine::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

TEST_F(ProtocolTest, SendFailuresSayWhereAndSendNothing) {
  Service();
  struct Case {
    const char* type;
    core::JsonObject data;
    std::vector<const char*> says;
  };
  // Every text in says must occur in the error. For a nested field the message names both the
  // outer field and the inner one. The two tags of 40000 characters each fit their own 16-bit
  // length, but together they pass the frame's limit of 65532, which is 65535 less the three
  // header bytes that the length also counts.
  const Case cases[] = {
      {"Nope", {}, {"ProtocolService GetSendByte Excepiton messageType is ->Nope<-", "ProtocolInfo NOT Exist ->m_Nope_s<-"}},
      {"Ping", Obj({{"time", std::string("soon")}}),
       {"GetCustomTypeByte Excepiton CustomType is ->m_Ping_s<-\nFieldName:->time<-\nFieldType:->TYPE_int32<-\n"
        "RepeatType:->RT_equired<-\nCustomType:->m_Ping_s<-\n",
        "->soon<- is no 32-bit integer"}},
      {"ClaimRewards", Obj({{"rewards", List({Obj({{"rewardType", true}})})}}),
       {"CustomType is ->Reward<-\nFieldName:->rewards<-", "FieldName:->rewardType<-", "a bool is no integer"}},
      {"ClaimRewards", Obj({{"code", std::string(70000, 'x')}}), {"longer than its 16-bit length can say"}},
      {"ClaimRewards", Obj({{"tags", List({std::string(40000, 'a'), std::string(40000, 'b')})}}),
       {"more than a frame carries (65532)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    core::JsonObject data = c.data;
    try {
      service.SendMessage(c.type, data);
      ADD_FAILURE() << "sent";
    } catch (const std::exception& e) {
      for (const char* s : c.says) EXPECT_NE(std::string(e.what()).find(s), std::string::npos) << e.what();
    }
  }
  // A sending schema without an id.
  ProtocolNetworkService other;
  other.InitFromTexts("message m_X_s {\n}\n", "1,Y\n");
  core::JsonObject empty;
  // The inner try checks the text and throws again, so that EXPECT_THROW can check the type as
  // well.
  EXPECT_THROW(
      {
        try {
          other.SendMessage("X", empty);
        } catch (const online::ProtocolError& e) {
          EXPECT_STREQ(e.what(), "GetMethodIndex ERROR! NOT Find X");
          throw;
        }
      },
      online::ProtocolError);
  // Covers all the cases of the loop: a message that fails to encode must not leave even part of a
  // frame on the socket.
  EXPECT_TRUE(Socket().sent.empty());
}

const char* kPingReply = "00 0F 0C 04 B3 00 00 00 09 3F E0 00 00 00 00 00 00";  // time 9, serverTime 0.5

TEST_F(ProtocolTest, RingDeliversSplitCoalescedAndWrappedFrames) {
  Service();
  const Bytes frame = FromHex(kPingReply);
  // The cut falls inside the two-byte length itself, so the service must wait before it can even
  // know how long the frame is.
  Feed(Bytes(frame.begin(), frame.begin() + 1));  // after its first byte
  EXPECT_TRUE(received.empty());
  Feed(Bytes(frame.begin() + 1, frame.end()));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(online::message_json::Write(received[0].m_data), "{\"time\":9,\"serverTime\":0.5}");

  Bytes two = frame;
  two.insert(two.end(), frame.begin(), frame.end());
  Feed(two);
  EXPECT_EQ(received.size(), 3u);
  for (std::uint8_t b : frame) Feed({b});  // a byte at a time
  EXPECT_EQ(received.size(), 4u);

  // Frames that end exactly at the ring's end, and that cross it at every offset of the frame.
  const std::size_t capacity = ProtocolNetworkService::RingSize.load();
  // With back at 17, the whole frame size, the frame ends exactly at the ring's end. With back at
  // 1 only the first length byte lies before the end, so the length itself has to be read across
  // the wrap.
  for (std::size_t back = 1; back <= frame.size(); ++back) {
    service.SetRingPosition(capacity - back);
    Feed(frame);
    // Each frame must be used up completely, or its rest would be taken for the start of the next
    // one.
    EXPECT_EQ(service.GetBufferLength(), 0u);
  }
  ASSERT_EQ(received.size(), 4u + frame.size());
  EXPECT_EQ(online::message_json::Write(received.back().m_data), "{\"time\":9,\"serverTime\":0.5}");
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ProtocolTest, HostileFramesAreDroppedAloneAndNeverOverRead) {
  Service();
  // The lengths are honest here; it is the content that is wrong. In the fourth frame, L = 6
  // leaves three body bytes where Ping's time needs four. The last one stops two bytes into the
  // four-byte size of a list.
  const struct {
    const char* frame;
    const char* says;
  } hostile[] = {
      {"00 07 0C 03 E7 00 00 00 05", "没有找到消息号！ 999"},
      {"00 01 00", "shorter than its header"},
      {"00 00", "shorter than its header"},
      {"00 06 0C 04 B3 00 00 00", "passes the end"},                // body shorter than its schema
      {"00 0B 0D 05 16 00 00 00 01 00 00 00 00", "passes the end"},   // ClaimRewards, short
  };
  // A frame whose L outruns the data waits; the hostile ones are dropped; each good one after them arrives.
  for (const auto& h : hostile) {
    SCOPED_TRACE(h.frame);
    // Cleared for each case, as received is below, so that no case can pass on what an earlier one
    // left behind.
    log.Clear();
    Feed(FromHex(h.frame));
    // The good frame is found only if dropping the bad one skips exactly its L + 2 bytes, no more
    // and no less.
    Feed(FromHex(kPingReply));
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().m_data.at("time").As<std::int32_t>(), 9);
    EXPECT_TRUE(log.Contains(h.says));
    received.clear();
  }
  EXPECT_EQ(service.GetBufferLength(), 0u);
}

// Every cut of a frame with texts, lists and nested dictionaries, its length field saying the cut length:
// each is refused with an error, never read past its end.
TEST_F(ProtocolTest, EveryTruncationOfAFrameIsRefusedAlone) {
  const core::JsonObject full = Obj({{"code", std::string("gift")},
                                     {"rewards", List({Obj({{"rewardType", std::int64_t{1}},
                                                            {"key", std::string("K")},
                                                            {"number", std::int64_t{3}}})})},
                                     {"tags", List({std::string("a"), std::string("bc")})}});
  const std::string fields = "{\n  required string code = 1;\n  repeated Reward rewards = 2;\n  repeated string tags = 3;\n}\n";
  auto schemas = std::make_shared<ProtocolSchemas>();
  schemas->ReadProtocolInfo("message Reward {\n  required int8 rewardType = 1;\n  required string key = 2;\n"
                            "  required int32 number = 3;\n}\nmessage m_Claim_s " + fields + "message m_Claim_c " + fields);
  schemas->ReadMethodNameInfo("1302,Claim\n");
  const ProtocolCodec both(schemas);
  const std::vector<std::uint8_t> frame = both.BuildFrame("Claim", full);
  // The whole frame must decode first; otherwise the refusals below could come from a wrong schema
  // and not from the cut.
  ASSERT_EQ(online::message_json::Write(both.Analysis(frame).m_data),
            "{\"code\":\"gift\",\"rewards\":[{\"rewardType\":1,\"key\":\"K\",\"number\":3}],\"tags\":[\"a\",\"bc\"]}");
  for (std::size_t cut = 0; cut + 1 < frame.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::vector<std::uint8_t> shorter(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(cut));
    while (shorter.size() < 2) shorter.push_back(0);
    // The length is rewritten to match the cut, so the frame looks whole from outside and the
    // decoder has to notice the shortage field by field. Cuts of 0, 1 and 2 bytes all become 00
    // 00, a frame shorter than its header.
    shorter[0] = static_cast<std::uint8_t>((shorter.size() - 2) >> 8);
    shorter[1] = static_cast<std::uint8_t>(shorter.size() - 2);
    EXPECT_THROW(both.Analysis(shorter), online::ProtocolError);
  }
}

TEST_F(ProtocolTest, CountsLengthsAndDepthAreBoundedBeforeAllocating) {
  // The limit is static and is read while Service() sets up, so it is lowered just for that call
  // and put back at once. The error below still says 8, and later tests are not left with the low
  // limit.
  ProtocolNetworkService::MaxNestingDepth = 8;
  Service();
  ProtocolNetworkService::MaxNestingDepth = 32;
  // id holds the three header bytes after the length, which is why the length is the body plus 3.
  auto frame = [](const std::string& id, const std::string& body) {
    const Bytes b = FromHex(body);
    Bytes f = {static_cast<std::uint8_t>((b.size() + 3) >> 8), static_cast<std::uint8_t>(b.size() + 3)};
    const Bytes i = FromHex(id);
    f.insert(f.end(), i.begin(), i.end());
    f.insert(f.end(), b.begin(), b.end());
    return f;
  };
  const std::string claim = "0D 05 16";  // ClaimRewards, 1302
  // Both counts and lengths must be checked against the bytes left before memory is set aside for
  // them. The first case claims 65535 items and the second a nested body of 0x7FFFFFFF bytes, each
  // with nothing behind it.
  const struct {
    Bytes frame;
    const char* says;
  } cases[] = {
      {frame(claim, "00 00 00 01 FF FF 00 00 00 00"), "a list of 65535 items where 0 bytes remain"},
      {frame(claim, "00 00 00 01 00 01 00 00 00 00 7F FF FF FF"), "a nested body of 2147483647 bytes where 0 remain"},
      {frame("0E 05 79", [] {  // GuildTree: a chain of nodes deeper than the limit
         Bytes node = FromHex("00 00 00 00 00 00 00 00");  // name "", no children (count and size)
         // Each turn wraps the node in a parent, adding 8 bytes of fields and a 4-byte length: 8 +
         // 12 * 12 = 152 bytes, so the two low length bytes suffice. Twelve levels pass the limit
         // of 8. The list size is left at 0, and the depth error is still the one expected.
         for (int i = 0; i < 12; ++i) {
           Bytes parent = FromHex("00 00 00 01 00 00 00 00");  // name "", one child
           const std::size_t n = node.size();
           parent.insert(parent.end(), {0, 0, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
           parent.insert(parent.end(), node.begin(), node.end());
           node = std::move(parent);
         }
         const std::size_t n = node.size();
         Bytes root = {0, 0, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
         root.insert(root.end(), node.begin(), node.end());
         return ToHex(root);
       }()),
       "nesting deeper than 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    log.Clear();
    Feed(c.frame);
    EXPECT_TRUE(log.Contains(c.says));
    EXPECT_TRUE(received.empty());
  }
}

TEST_F(ProtocolTest, AFrameLargerThanTheRingClosesTheConnection) {
  // Same order as for the nesting limit: the ring takes its size during Service(), and the static
  // is restored right after for the tests that follow.
  ProtocolNetworkService::RingSize = 64;
  Service();
  ProtocolNetworkService::RingSize = online::ProtocolRing::c_defaultSize;
  Socket().Connect();
  Feed(FromHex(kPingReply));  // small frames pass a small ring
  EXPECT_EQ(received.size(), 1u);
  Bytes big = FromHex("01 00 0C 04 B3");  // L = 256
  // Only 100 of the announced 258 bytes are fed. The frame could never fit into 64 bytes, so
  // waiting for its rest would never end; the connection is closed instead and the ring emptied.
  big.resize(100, 0);
  Feed(big);
  EXPECT_EQ(Socket().closes, 1);
  EXPECT_TRUE(log.Contains("a frame longer than the receive ring"));
  EXPECT_EQ(service.GetBufferLength(), 0u);
}

TEST_F(ProtocolTest, ConnectEmptiesTheRing) {
  Service();
  const Bytes frame = FromHex(kPingReply);
  // Six of the 17 bytes stay in the ring. If Connect kept them, the next 11 bytes would be taken
  // as the rest of this frame, and every later frame would be read from the wrong place.
  Feed(Bytes(frame.begin(), frame.begin() + 6));  // a frame cut by a lost connection
  service.Connect();
  Feed(frame);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].m_data.at("time").As<std::int32_t>(), 9);
}

TEST_F(ProtocolTest, PackagedSchemasReadCleanly) {
  // Init() looks the texts up among the assets itself, unlike InitFromTexts, so they are copied
  // there first. The stream is a temporary and is closed at the end of the statement, before
  // Init() reads the file.
  std::ofstream(assets.Path() / "Resources" / "ProtocolInfo.txt", std::ios::binary) << PackagedText("ProtocolInfo");
  std::ofstream(assets.Path() / "Resources" / "MethodInfo.txt", std::ios::binary) << PackagedText("MethodInfo");
  ProtocolNetworkService s;
  s.Init();
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(s.Codec()->Schemas().m_methodIndexInfo.size(), 4u);
  EXPECT_EQ(s.Codec()->Schemas().Find("m_PlayerInfo_c")->size(), 14u);  // the optional field is not one

  ProtocolNetworkService missing;
  // The schema text stays in place, so the throw comes from the missing id list alone.
  std::filesystem::remove(assets.Path() / "Resources" / "MethodInfo.txt");
  EXPECT_THROW(missing.Init(), engine::Exception);
}

// Over a real socket: the front made by name, frames cut by the fake itself.
TEST_F(ProtocolTest, FrontSpeaksBinaryFramesToALoopbackServer) {
  std::ofstream(assets.Path() / "Resources" / "ProtocolInfo.txt", std::ios::binary) << PackagedText("ProtocolInfo");
  std::ofstream(assets.Path() / "Resources" / "MethodInfo.txt", std::ios::binary) << PackagedText("MethodInfo");
  fakeserver::FakeBinaryServer server;
  server.SetHandler([](const Bytes& frame) {
    // Answers a Ping with its time + 4, by hand.
    if (frame.size() == 9 && frame[3] == 0x04 && frame[4] == 0xB3) {
      Bytes reply = FromHex(kPingReply);
      // Byte 8 is the lowest byte of time in both frames, after the five header bytes and three
      // higher ones: 5 + 4 = 9. The sum is kept in one byte, which is enough for the small time
      // sent here.
      reply[8] = static_cast<std::uint8_t>(frame[8] + 4);
      return reply;
    }
    return Bytes{};
  });
  std::vector<std::string> got;
  core::InputEventHandle<online::InputNetworkMessageEvent> listener;
  listener.Add([&](online::InputNetworkMessageEvent& e) {
    got.push_back(e.m_MessgaeType + online::message_json::Write(e.Data()));
  });
  // The listener is added before connecting, so no message can arrive unheard.
  core::InputManager::AddAllEventListener<online::InputNetworkMessageEvent>(listener);

  online::NetworkManager::Init("ProtocolService");
  online::NetworkManager::SetServer("127.0.0.1", server.Port());
  online::NetworkManager::Connect();
  // Connecting finishes some frames later, so the Ping is sent only once the manager reports a
  // connection.
  ASSERT_TRUE(FramesUntil([] { return online::NetworkManager::IsConnect(); }));
  core::JsonObject ping = Obj({{"time", std::int64_t{5}}});
  online::NetworkManager::SendMessage("Ping", ping);
  ASSERT_TRUE(FramesUntil([&] { return !got.empty(); }));
  EXPECT_EQ(got[0], "Ping{\"time\":9,\"serverTime\":0.5}");
  ASSERT_EQ(server.Frames().size(), 1u);
  EXPECT_EQ(ToHex(server.Frames()[0]), "00 07 0C 04 B3 00 00 00 05");

  // A pushed PlayerInfo with every kind of field, written by hand.
  server.Push(FromHex("00 5D 0D 05 15"
                      "00 00 00 07 00 02 41 42 03 FF FE 01 40 09 21 CA C0 83 12 6F"  // id 7, "AB", 3, -2, true, 3.1415
                      "00 00 00 04 00 01 00 02"                                      // position
                      "00 01 00 00 00 01 00 01 54"                                   // titles ["T"]
                      "00 01 00 00 00 04 00 00 00 08"                                // friends [8]
                      "00 00 00 00 00 00 00 00 00 00 00 00"                          // marks [], flags []
                      "00 01 00 00 00 01 00"                                         // unlocked [false]
                      "00 00 00 00 00 00"                                            // times []
                      "00 01 00 00 00 0C 00 00 00 08 02 00 01 4B 00 00 00 05"));    // rewards
  // The pushed length 0x5D is 93: three header bytes and 90 of body. The Ping reply is already in
  // got, so this message is the second.
  ASSERT_TRUE(FramesUntil([&] { return got.size() == 2; }));
  // The coins were sent as 3.1415 and arrive as 3.141, by the same cut to three decimals as in
  // DecodeRules.
  EXPECT_EQ(got[1],
            "PlayerInfo{\"userID\":7,\"nickName\":\"AB\",\"level\":3,\"score\":-2,\"online\":true,\"coins\":3.141,"
            "\"position\":{\"x\":1,\"y\":2},\"titles\":[\"T\"],\"friends\":[8],\"marks\":[],\"flags\":[],"
            "\"unlocked\":[false],\"times\":[],\"rewards\":[{\"rewardType\":2,\"key\":\"K\",\"number\":5}]}");
  // The manager is static and outlives this test, so it is shut down while the server and the
  // listener's got still exist.
  online::NetworkManager::Dispose();
}

}  // namespace
