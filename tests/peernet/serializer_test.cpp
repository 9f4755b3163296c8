/*
 * Pins down how messages and single values turn into bytes and back again. Each message struct
 * writes its fields in one fixed order and reads them in the same order, with nothing in the bytes
 * to mark where a field begins, so the two methods of a struct have to change together. A message
 * body is a length-prefixed type name followed by those fields; reading goes from the name to a
 * new object, which then reads itself. The fixture fills the shared type registry before it sets
 * up a big-endian serializer. The last two tests skip the name and move engine::Value objects by
 * their run-time type, which the reader has to be told.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflect/type_registry.h"
#include "fake_host.h"
#include "peernet/net_custom_serializer.h"
#include "peernet/net_data_extensions.h"
#include "peernet/net_data_value.h"
#include "tests/support/log_capture.h"
#include "test_bytes.h"

namespace peernet_test_messages {

// A message without fields: its whole body is the name, which makes it the smallest case for the
// name prefix.
struct Signal2Server : peernet::INetSerializable {
  void Serialize(peernet::NetDataWriter&) const override {}
  void Deserialize(peernet::NetDataReader&) override {}
};
BOOST_DESCRIBE_STRUCT(Signal2Server, (peernet::INetSerializable), ())

struct Item {
  std::int32_t id = 0;
  std::string name;
  // Plain members and not overrides, because Item has no INetSerializable base. EveryKind hands
  // the type to PutListData and GetListData, and the last test counts on GetValue refusing it.
  void Serialize(peernet::NetDataWriter& w) const {
    w.Put(id);
    w.Put(name);
  }
  void Deserialize(peernet::NetDataReader& r) {
    id = r.GetInt();
    name = r.GetString();
  }
  // The defaulted comparison is what lets EveryKind::operator== compare its two vectors of Item.
  friend bool operator==(const Item&, const Item&) = default;
};

// The golden test spells out this layout byte by byte, so reordering, widening or adding a field
// here breaks it.
struct Login2Server : peernet::INetSerializable {
  std::int32_t loginType = 0;
  std::string key;
  std::string password;
  void Serialize(peernet::NetDataWriter& w) const override {
    w.Put(loginType);
    w.Put(key);
    w.Put(password);
  }
  void Deserialize(peernet::NetDataReader& r) override {
    loginType = r.GetInt();
    key = r.GetString();
    password = r.GetString();
  }
};
BOOST_DESCRIBE_STRUCT(Login2Server, (peernet::INetSerializable), ())

// One field of every kind the wire has.
struct EveryKind : peernet::INetSerializable {
  bool flag = false;
  std::uint8_t u8 = 0;
  std::int8_t i8 = 0;
  std::int16_t i16 = 0;
  std::uint16_t u16 = 0;
  char16_t ch = 0;
  std::int32_t i32 = 0;
  std::uint32_t u32 = 0;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  float f = 0;
  double d = 0;
  std::string text;
  std::vector<std::string> texts;
  std::vector<bool> flags;
  std::vector<std::int32_t> ints;
  std::vector<double> doubles;
  std::vector<std::uint8_t> bytes;
  std::vector<Item> items;
  std::uint64_t packed = 0;
  engine::Vector3 position;
  engine::Color colour;

  // This order is the format. Deserialize must call the matching getter for each line in the same
  // sequence; if two lines are swapped on one side only, the reader takes one field's bytes for
  // another's.
  void Serialize(peernet::NetDataWriter& w) const override {
    w.Put(flag);
    w.Put(u8);
    w.Put(i8);
    w.Put(i16);
    w.Put(u16);
    w.Put(ch);
    w.Put(i32);
    w.Put(u32);
    w.Put(i64);
    w.Put(u64);
    w.Put(f);
    w.Put(d);
    w.Put(text);
    w.PutArray(texts);
    w.PutArray(flags);
    w.PutArray(ints);
    w.PutArray(doubles);
    w.PutBytes(bytes);
    peernet::PutListData<Item>(w, items);
    // packed and u64 have the same C++ type but go through different calls, so the reader needs
    // GetPackedULong for one and GetULong for the other.
    peernet::PutPackedULong(w, packed);
    peernet::Put(w, position);
    peernet::Put(w, colour);
  }
  void Deserialize(peernet::NetDataReader& r) override {
    flag = r.GetBool();
    u8 = r.GetByte();
    i8 = r.GetSByte();
    i16 = r.GetShort();
    u16 = r.GetUShort();
    ch = r.GetChar();
    i32 = r.GetInt();
    u32 = r.GetUInt();
    i64 = r.GetLong();
    u64 = r.GetULong();
    f = r.GetFloat();
    d = r.GetDouble();
    text = r.GetString();
    texts = r.GetStringArray();
    flags = r.GetBoolArray();
    ints = r.GetIntArray();
    doubles = r.GetDoubleArray();
    bytes = r.GetByteArray();
    items = peernet::GetListData<Item>(r);
    packed = peernet::GetPackedULong(r);
    position = peernet::GetVector3(r);
    colour = peernet::GetColor(r);
  }
  // A field missing here would let a broken round trip pass unseen, so a new field needs a line in
  // Serialize, Deserialize and this comparison. Floats are compared exactly, since the wire has to
  // give back the same value and not a near one.
  bool operator==(const EveryKind& o) const {
    return flag == o.flag && u8 == o.u8 && i8 == o.i8 && i16 == o.i16 && u16 == o.u16 && ch == o.ch && i32 == o.i32 &&
           u32 == o.u32 && i64 == o.i64 && u64 == o.u64 && f == o.f && d == o.d && text == o.text &&
           texts == o.texts && flags == o.flags && ints == o.ints && doubles == o.doubles && bytes == o.bytes &&
           items == o.items && packed == o.packed && position == o.position && colour == o.colour;
  }
};
BOOST_DESCRIBE_STRUCT(EveryKind, (peernet::INetSerializable), ())

// A message that is a subclass of another message travels under its own name.
struct Derived2Client : Signal2Server {
  // The overrides do not call Signal2Server's, which write nothing, so the fields of this message
  // are just the four bytes of extra.
  std::int32_t extra = 0;
  void Serialize(peernet::NetDataWriter& w) const override { w.Put(extra); }
  void Deserialize(peernet::NetDataReader& r) override { extra = r.GetInt(); }
};
// Only the direct base is named, so INetSerializable is reached through Signal2Server. The table
// test expects this type to count as a message all the same.
BOOST_DESCRIBE_STRUCT(Derived2Client, (Signal2Server), ())

}  // namespace peernet_test_messages

namespace other_namespace {
// Shares its simple name with the message in the other namespace, so that the twin test has two
// types wanting the same table key.
struct Signal2Server : peernet::INetSerializable {
  void Serialize(peernet::NetDataWriter&) const override {}
  void Deserialize(peernet::NetDataReader&) override {}
};
BOOST_DESCRIBE_STRUCT(Signal2Server, (peernet::INetSerializable), ())
}  // namespace other_namespace

namespace {

using peernet::NetCustomSerializer;
using peernet_test::Hex;
using peernet_test::ToHex;
namespace msg = peernet_test_messages;

class SerializerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry is shared by the whole process while SetUp runs before each test, so
    // registering the same type again has to be harmless.
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<msg::Signal2Server>();
    registry.Register<msg::EveryKind>();
    registry.Register<msg::Derived2Client>();
    registry.Register<msg::Login2Server>();
    serializer.Init(peernet::ByteOrder::BigEndian);
  }
  NetCustomSerializer serializer;
};

TEST_F(SerializerTest, BodyIsTheSimpleNameThenTheFields) {
  msg::Signal2Server logout;
  EXPECT_EQ(serializer.GetMsgType(logout), "Signal2Server");
  // The name is an argument of its own and not taken from the object; the test of unknown names
  // uses this to write a name that has no type.
  const auto body = serializer.Serialize(serializer.GetMsgType(logout), &logout);
  // "Signal2Server" has 13 characters, hence the length 0d in four big-endian bytes.
  auto expected = Hex("00 00 00 0d");
  const auto name = peernet_test::Bytes("Signal2Server");
  expected.insert(expected.end(), name.begin(), name.end());
  EXPECT_EQ(ToHex(body), ToHex(expected));

  std::string type;
  auto back = serializer.Deserialize(body, type);
  EXPECT_EQ(type, "Signal2Server");
  ASSERT_NE(back, nullptr);
  // The object was made from the name in the bytes alone, so the cast checks that the name led to
  // the right class.
  EXPECT_NE(dynamic_cast<msg::Signal2Server*>(back.get()), nullptr);

  msg::Derived2Client derived;
  derived.extra = 7;
  EXPECT_EQ(serializer.GetMsgType(derived), "Derived2Client");
  auto again = serializer.Deserialize(serializer.Serialize("Derived2Client", &derived), type);
  ASSERT_NE(dynamic_cast<msg::Derived2Client*>(again.get()), nullptr);
  EXPECT_EQ(dynamic_cast<msg::Derived2Client&>(*again).extra, 7);
}

TEST_F(SerializerTest, GoldenBodyOfAMessageWithFields) {
  // loginType and password keep their defaults and still take four bytes each: a default is
  // written, not left out. The body is 4 + 12 + 4 + 4 + 6 + 4 = 34 bytes.
  msg::Login2Server login;
  login.key = "705928";
  const auto body = serializer.Serialize(serializer.GetMsgType(login), &login);
  EXPECT_EQ(ToHex(body),
            "00 00 00 0c 4c 6f 67 69 6e 32 53 65 72 76 65 72 "  // "Login2Server"
            "00 00 00 00 "                                      // loginType 0
            "00 00 00 06 37 30 35 39 32 38 "                    // key "705928"
            "00 00 00 00");                                     // no password
  peernet::NetCustomSerializer little;
  little.Init(peernet::ByteOrder::LittleEndian);
  const auto littleBody = little.Serialize("Login2Server", &login);
  // Only the length is compared, since it shows the byte order: 12 is now 0c 00 00 00. The
  // characters of the name have no byte order.
  EXPECT_EQ(ToHex(std::span(littleBody).first(4)), "0c 00 00 00");
}

TEST_F(SerializerTest, EveryFieldKindRoundTripsInBothOrders) {
  // The numbers are picked so that a getter of the wrong width or sign gives another value: 250
  // read as a signed byte would be -6, and 60000 read as a signed short would be -5536.
  msg::EveryKind m;
  m.flag = true;
  m.u8 = 250;
  m.i8 = -7;
  m.i16 = -300;
  m.u16 = 60000;
  m.ch = u'字';
  m.i32 = -70000;
  m.u32 = 4000000000u;
  m.i64 = -(1LL << 40);
  m.u64 = ~0ULL;
  m.f = 3.5f;
  m.d = -0.125;
  m.text = "文本 text";
  // The empty string in the middle checks that an element without characters still keeps its place
  // in the array.
  m.texts = {"a", "", "ccc"};
  m.flags = {true, false};
  m.ints = {1, -2, 3};
  m.doubles = {1e-9};
  m.bytes = {0, 255};
  m.items = {{1, "one"}, {2, "two"}};
  m.packed = 67824;
  m.position = {1, 2, 3};
  m.colour = {0.5f, 0.25f, 1.0f, 1.0f};
  for (auto order : {peernet::ByteOrder::BigEndian, peernet::ByteOrder::LittleEndian}) {
    // This serializer registers nothing itself; it finds EveryKind through the registry that SetUp
    // filled.
    NetCustomSerializer s;
    s.Init(order);
    std::string type;
    auto back = s.Deserialize(s.Serialize("EveryKind", &m), type);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(dynamic_cast<msg::EveryKind&>(*back), m);
  }
}

TEST_F(SerializerTest, UnknownOrMissingParts) {
  testing_support::LogCapture log;
  std::vector<std::string> errors;
  peernet::NetDebug::SetLogError([&](std::string_view t) { errors.emplace_back(t); });

  std::string type;
  // The inner call runs first: with no object it logs the first error but still writes the name.
  // Deserialize then finds no such type, logs the second and returns null, having already filled
  // in type.
  EXPECT_EQ(serializer.Deserialize(serializer.Serialize("Nobody2Server", nullptr), type), nullptr);
  EXPECT_EQ(type, "Nobody2Server");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "cant change INetSerializable");
  EXPECT_EQ(errors[1], "No msgType:Nobody2Server");

  // A known type whose fields are cut short: the message's own read error reaches the caller.
  auto body = serializer.Serialize("EveryKind", nullptr);
  // Without an object the body ends after the name. The added byte is enough for flag, and the
  // read of u8 then finds nothing left.
  body.push_back(1);
  EXPECT_THROW(serializer.Deserialize(body, type), std::out_of_range);
  // The name claims nine bytes and one follows, so this read fails before any type is looked up.
  EXPECT_THROW(serializer.Deserialize(Hex("00 00 00 09 41"), type), std::out_of_range);
  // The hook refers to the local errors, so it must not outlive this test.
  peernet::NetDebug::SetLogError(nullptr);
}

TEST_F(SerializerTest, TableHoldsOnlyMessagesAndRefusesTwinNames) {
  const auto& table = serializer.Types();
  EXPECT_TRUE(table.contains("Signal2Server"));
  EXPECT_TRUE(table.contains("EveryKind"));
  EXPECT_TRUE(table.contains("Derived2Client"));
  EXPECT_FALSE(table.contains("INetSerializable"));
  // Both types have the simple name Signal2Server, and a table keyed by that name can hold only
  // one. BuildTable throws instead of letting one hide the other.
  const engine::TypeInfo* twins[] = {&engine::TypeOf<msg::Signal2Server>(), &engine::TypeOf<other_namespace::Signal2Server>()};
  EXPECT_THROW(NetCustomSerializer::BuildTable(twins), std::logic_error);
}

TEST(NetDataValueTest, WritesByRunTimeType) {
  using engine::Value;
  peernet::NetDataWriter w;
  peernet::PutValue(w, Value(std::vector<std::int32_t>{1, 2}));
  // The count comes first in four bytes, then the elements; a writer that was given no order
  // writes big-endian.
  EXPECT_EQ(ToHex(w.Written()), "00 00 00 02 00 00 00 01 00 00 00 02");

  const std::vector<Value> values = {Value(true),         Value(std::uint8_t{9}), Value(std::vector<std::uint8_t>{1}),
                                     Value(u'x'),         Value(2.5),             Value(1.5f),
                                     Value(std::int64_t{-1}), Value(std::int8_t{-3}), Value(std::int16_t{4}),
                                     Value(std::string("s")), Value(std::uint32_t{5}), Value(std::uint64_t{6}),
                                     Value(std::uint16_t{7}), Value(engine::Vector2{1, 2}),
                                     Value(engine::Vector3Int{1, 2, 3}), Value(std::vector<std::uint16_t>{8})};
  peernet::NetDataWriter all;
  for (const auto& v : values) peernet::PutValue(all, v);
  peernet::NetDataReader r;
  r.SetSource(all);
  for (const auto& v : values) {
    // Nothing in the bytes says what comes next, so the type has to be supplied from the original
    // value.
    const Value back = peernet::GetValue(r, *v.Type());
    EXPECT_EQ(back.Type(), v.Type());
  }
  // The loop compares types only. Reaching the end exactly shows that the reads together took as
  // many bytes as were written.
  EXPECT_TRUE(r.EndOfData());
}

TEST(NetDataValueTest, MessagesAndRefusals) {
  // This test has no fixture, so it registers the type itself and does not depend on which tests
  // ran before.
  engine::TypeRegistry::Instance().Register<msg::Derived2Client>();
  msg::Derived2Client m;
  m.extra = 42;
  peernet::NetDataWriter w;
  peernet::PutValue(w, engine::Value(m));
  // A message held by value and one held by shared_ptr give the same four bytes, 42 being 2a, and
  // no type name goes with them.
  peernet::PutValue(w, engine::Value(std::make_shared<msg::Derived2Client>(m)));
  EXPECT_EQ(ToHex(w.Written()), "00 00 00 2a 00 00 00 2a");
  peernet::NetDataReader r;
  r.SetSource(w);
  EXPECT_EQ(peernet::GetValue(r, engine::TypeOf<msg::Derived2Client>()).As<msg::Derived2Client>().extra, 42);

  testing_support::LogCapture log;
  // An empty Value is reported in the log, while a type that cannot be written throws.
  peernet::PutValue(w, engine::Value());
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"PutValue is null"});
  try {
    peernet::PutValue(w, engine::Value(std::vector<std::string>{"x"}));
    FAIL();
  } catch (const std::invalid_argument& e) {
    // rfind with position 0 is a starts-with test, which leaves the type name at the end of the
    // text open.
    EXPECT_EQ(std::string(e.what()).rfind("NetDataReader cannot write type ", 0), 0u);
  }
  EXPECT_THROW(peernet::GetValue(r, engine::TypeOf<msg::Item>()), std::invalid_argument);
}

}  // namespace
