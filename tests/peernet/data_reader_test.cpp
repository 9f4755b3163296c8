/*
 * Covers reading typed values from a byte buffer, mostly by writing them with NetDataWriter or
 * spelling them in hex and then reading them back. The data carries no type marks, so reads must
 * follow the order of the writes and use the same byte order. Position is the state under test:
 * many checks look at where it stands after a success, a refusal or an exception. The last test
 * covers EndianBitConverter, which converts values at given offsets without a position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "peernet/endian_bit_converter.h"
#include "peernet/net_data_reader.h"
#include "peernet/net_data_writer.h"
#include "test_bytes.h"

namespace {

using peernet::ByteOrder;
using peernet::NetDataReader;
using peernet::NetDataWriter;
using peernet_test::Hex;

// The byte order is the parameter, so the same body runs once for each order listed in the
// instantiation below.
class ReaderRoundTrip : public ::testing::TestWithParam<ByteOrder> {};

TEST_P(ReaderRoundTrip, EveryKindReadsBackWhatWasWritten) {
  const ByteOrder order = GetParam();
  NetDataWriter w(order);
  w.Put(true);
  w.Put(std::uint8_t{200});
  w.Put(std::int8_t{-100});
  w.Put(u'é');
  w.Put(std::int16_t{-12345});
  w.Put(std::uint16_t{54321});
  w.Put(-123456789);
  w.Put(3000000000u);
  // The extremes of the 64-bit types would expose a lost sign or a narrowing to 32 bits.
  w.Put(std::numeric_limits<std::int64_t>::min());
  w.Put(std::numeric_limits<std::uint64_t>::max());
  w.Put(-0.25f);
  w.Put(std::nan(""));
  w.Put("héllo 世界");
  w.PutArray(std::vector<std::string>{"x", "", "yz"});
  w.PutArray(std::vector<bool>{true, false, true});
  w.PutArray(std::vector<std::int16_t>{-1, 2});
  w.PutArray(std::vector<std::uint16_t>{65535});
  w.PutArray(std::vector<std::int32_t>{});
  w.PutArray(std::vector<std::uint32_t>{7, 8});
  w.PutArray(std::vector<std::int64_t>{-9});
  w.PutArray(std::vector<std::uint64_t>{10});
  w.PutArray(std::vector<float>{1.25f});
  w.PutArray(std::vector<double>{-1e300});
  w.PutBytes(std::vector<std::uint8_t>{1, 2, 3});
  w.PutSBytes(std::vector<std::int8_t>{-1});
  // PutRaw writes no count in front, so these bytes must come last: the reader can find their end
  // only by taking everything that remains.
  w.PutRaw(std::vector<std::uint8_t>{4, 5}, 0, 2);

  NetDataReader r(order);
  // The source supplies the bytes, while the reader's own order was given to its constructor.
  r.SetSource(w);
  EXPECT_TRUE(r.GetBool());
  EXPECT_EQ(r.GetByte(), 200);
  EXPECT_EQ(r.GetSByte(), -100);
  EXPECT_EQ(r.GetChar(), u'é');
  EXPECT_EQ(r.GetShort(), -12345);
  EXPECT_EQ(r.GetUShort(), 54321);
  EXPECT_EQ(r.GetInt(), -123456789);
  EXPECT_EQ(r.GetUInt(), 3000000000u);
  EXPECT_EQ(r.GetLong(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(r.GetULong(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(r.GetFloat(), -0.25f);
  // NaN is not equal to itself, so an equality check would fail even on a perfect round trip.
  EXPECT_TRUE(std::isnan(r.GetDouble()));
  // Peeking leaves the position alone, which is why GetString returns the same text again.
  EXPECT_EQ(r.PeekString(), "héllo 世界");
  EXPECT_EQ(r.GetString(), "héllo 世界");
  EXPECT_EQ(r.GetStringArray(), (std::vector<std::string>{"x", "", "yz"}));
  EXPECT_EQ(r.GetBoolArray(), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(r.GetShortArray(), (std::vector<std::int16_t>{-1, 2}));
  EXPECT_EQ(r.GetUShortArray(), (std::vector<std::uint16_t>{65535}));
  EXPECT_TRUE(r.GetIntArray().empty());
  EXPECT_EQ(r.GetUIntArray(), (std::vector<std::uint32_t>{7, 8}));
  EXPECT_EQ(r.GetLongArray(), (std::vector<std::int64_t>{-9}));
  EXPECT_EQ(r.GetULongArray(), (std::vector<std::uint64_t>{10}));
  EXPECT_EQ(r.GetFloatArray(), (std::vector<float>{1.25f}));
  EXPECT_EQ(r.GetDoubleArray(), (std::vector<double>{-1e300}));
  EXPECT_EQ(r.GetByteArray(), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(r.GetSByteArray(), (std::vector<std::int8_t>{-1}));
  EXPECT_EQ(r.GetRemainingBytes(), (std::vector<std::uint8_t>{4, 5}));
  EXPECT_TRUE(r.EndOfData());
}

INSTANTIATE_TEST_SUITE_P(BothOrders, ReaderRoundTrip, ::testing::Values(ByteOrder::BigEndian, ByteOrder::LittleEndian));

TEST(NetDataReaderTest, GoldenBytesDecodeInTheirOrder) {
  const auto big = Hex("00 00 00 01");
  EXPECT_EQ(NetDataReader(big, ByteOrder::BigEndian).GetInt(), 1);
  // Read from the low end, the last byte 01 becomes the highest one, which gives 0x01000000.
  EXPECT_EQ(NetDataReader(big, ByteOrder::LittleEndian).GetInt(), 0x01000000);
  const auto empty = Hex("00 00 00 00");
  EXPECT_EQ(NetDataReader(empty).GetString(), "");
  // A string and an array both start with a four-byte count, so the same four zero bytes serve as
  // an empty one of either.
  EXPECT_TRUE(NetDataReader(empty).GetStringArray().empty());
  const auto chinese = Hex("00 00 00 06 e4 b8 ad e6 96 87");
  EXPECT_EQ(NetDataReader(chinese).GetString(), "中文");
}

TEST(NetDataReaderTest, StringLimitLeavesPositionBehindTheCount) {
  NetDataWriter w;
  w.Put(std::string(21, 'a'));
  w.Put(5);
  NetDataReader r;
  r.SetSource(w);
  // The text has 21 bytes and the limit 10 allows at most 2 × 10 = 20. Only the count is consumed,
  // so the position stops at 4 and the letters are still ahead. The integer 5 is therefore not
  // what a following read would meet.
  EXPECT_EQ(r.GetString(10), "");
  EXPECT_EQ(r.Position(), 4);

  // Within 2 × maxLength bytes but more characters than allowed: empty as well.
  NetDataWriter w2;
  // 15 bytes pass the limit of 20 bytes, but 15 characters exceed 10, so the second rule refuses
  // the text.
  w2.Put(std::string(15, 'b'));
  NetDataReader r2;
  r2.SetSource(w2);
  EXPECT_EQ(r2.PeekString(10), "");
  EXPECT_EQ(r2.GetString(10), "");
  EXPECT_EQ(r2.Position(), 4);

  // Six bytes, two characters: the byte rule (at most 2 × maxLength) refuses a limit of 2, a limit
  // of 3 takes it.
  NetDataWriter w3;
  w3.Put("中文");
  NetDataReader r3;
  r3.SetSource(w3);
  // 6 bytes exceed 2 × 2 = 4. With a limit of 3 the text passes both rules, as 6 bytes are allowed
  // and there are two characters.
  EXPECT_EQ(r3.PeekString(2), "");
  EXPECT_EQ(r3.GetString(3), "中文");
  EXPECT_TRUE(r3.EndOfData());
}

TEST(NetDataReaderTest, IllFormedUtf8BecomesReplacementCharacters) {
  const auto bytes = Hex("00 00 00 04 61 ff c3 62");  // a, a stray byte, a cut two-byte lead, b
  // ff and c3 each become one replacement character, and the b after c3 is kept rather than
  // swallowed as its second half. The literal is split before b because the hex escape would
  // otherwise take that letter as a further digit.
  EXPECT_EQ(NetDataReader(bytes).GetString(), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b");
}

TEST(NetDataReaderTest, TryGetLeavesPositionWhenShort) {
  const auto three = Hex("00 00 00");
  NetDataReader r(three);
  // The output starts filled so that the check below proves a failed call clears it. The integer
  // starts at 9 for the same reason and ends at 0.
  std::optional<std::string> s = "x";
  EXPECT_FALSE(r.TryGetString(s));
  EXPECT_FALSE(s.has_value());
  EXPECT_EQ(r.Position(), 0);
  std::int32_t i = 9;
  EXPECT_FALSE(r.TryGetInt(i));
  EXPECT_EQ(i, 0);
  std::int16_t sh = 0;
  // The failed calls consumed nothing, so two of the three bytes are still there for a short.
  EXPECT_TRUE(r.TryGetShort(sh));
  EXPECT_EQ(r.Position(), 2);

  const auto announced = Hex("00 00 00 05 61 62");  // claims 5 bytes, has 2
  NetDataReader r2(announced);
  EXPECT_FALSE(r2.TryGetString(s));
  std::optional<std::vector<std::uint8_t>> b;
  EXPECT_FALSE(r2.TryGetBytesWithLength(b));
  const auto negative = Hex("ff ff ff ff");
  // The count reads as -1 and is refused instead of being taken for a huge unsigned length.
  NetDataReader r3(negative);
  EXPECT_FALSE(r3.TryGetBytesWithLength(b));

  const auto array = Hex("00 00 00 02 00 00 00 01 61 00 00 00 09");  // second element is short
  NetDataReader r4(array);
  std::optional<std::vector<std::string>> arr;
  // The first element, a, is complete and the second claims 9 bytes that do not exist. The whole
  // array is dropped, not returned in part.
  EXPECT_FALSE(r4.TryGetStringArray(arr));
  EXPECT_FALSE(arr.has_value());
}

TEST(NetDataReaderTest, ReadsPastTheEndAreErrorsNotOverruns) {
  struct Case {
    const char* name;
    const char* bytes;
    std::function<void(NetDataReader&)> read;
  };
  // The count 7f ff ff ff is 2147483647, and times eight bytes for a long it no longer fits in 32
  // bits. Such a count must end in an exception, not in a wrapped size that looks small enough.
  const std::vector<Case> cases = {
      {"int from 3 bytes", "00 00 01", [](NetDataReader& r) { r.GetInt(); }},
      {"string longer than the data", "00 00 00 09 61", [](NetDataReader& r) { r.GetString(); }},
      {"byte array longer than the data", "00 00 00 09 61", [](NetDataReader& r) { r.GetByteArray(); }},
      {"huge array count", "7f ff ff ff 00", [](NetDataReader& r) { r.GetLongArray(); }},
      {"huge string array count", "7f ff ff ff", [](NetDataReader& r) { r.GetStringArray(); }},
      {"negative array count", "ff ff ff fe", [](NetDataReader& r) { r.GetIntArray(); }},
      {"negative byte array", "80 00 00 00", [](NetDataReader& r) { r.GetByteArray(); }},
      {"after a skip", "00 00 00 00", [](NetDataReader& r) { r.SkipBytes(2); r.GetInt(); }},
      {"before the start", "00 00 00 00", [](NetDataReader& r) { r.SkipBytes(-2); r.GetByte(); }},
  };
  for (const auto& c : cases) {
    const auto bytes = Hex(c.bytes);
    NetDataReader r(bytes);
    const int before = r.Position();
    EXPECT_ANY_THROW(c.read(r)) << c.name;
    const std::string name = c.name;
    // The case names matter here: those with skip or start in them call SkipBytes first, which may
    // move the position before the read fails. In the other cases a failed read must leave the
    // position where it was.
    if (name.find("skip") == std::string::npos && name.find("start") == std::string::npos) {
      EXPECT_EQ(r.Position(), before) << c.name;
    }
  }
}

TEST(NetDataReaderTest, WindowLimitsEveryRead) {
  const auto bytes = Hex("aa 00 00 00 01 bb cc");
  NetDataReader r(bytes, 1, 5);  // [1, 5): the int only up to its third byte
  EXPECT_EQ(r.UserDataOffset(), 1);
  EXPECT_EQ(r.UserDataSize(), 4);
  EXPECT_EQ(r.AvailableBytes(), 4);
  EXPECT_EQ(r.GetInt(), 1);
  EXPECT_TRUE(r.EndOfData());
  // The buffer still holds two bytes, but the limit is the end of the window and not that of the
  // buffer.
  EXPECT_THROW(r.GetByte(), std::out_of_range);  // bb lies outside the window
  EXPECT_TRUE(r.GetRemainingBytes().empty());

  // With no end given, the window runs to the end of the buffer.
  NetDataReader tail(bytes, 5);
  EXPECT_EQ(tail.GetRemainingBytes(), Hex("bb cc"));
  // An end before the start is refused, and so is an end of 8 in a buffer of 7 bytes.
  EXPECT_THROW(NetDataReader(bytes, 3, 2), std::out_of_range);
  EXPECT_THROW(NetDataReader(bytes, 0, 8), std::out_of_range);
  r.Clear();
  EXPECT_TRUE(r.IsNull());
  EXPECT_EQ(r.AvailableBytes(), 0);
}

TEST(NetDataReaderTest, BytesIntoDestination) {
  const auto bytes = Hex("01 02 03");
  NetDataReader r(bytes);
  std::vector<std::uint8_t> dest(4, 0);
  // Two bytes go to index 1 of the destination, and its first and last bytes stay zero.
  r.GetBytes(dest, 1, 2);
  EXPECT_EQ(dest, Hex("00 01 02 00"));
  EXPECT_THROW(r.GetBytes(dest, 3, 2), std::out_of_range);  // does not fit the destination
  EXPECT_THROW(r.GetBytes(dest, 2), std::out_of_range);     // only one byte left
  // Neither failed call consumed anything, so the third byte is still next.
  EXPECT_EQ(r.GetByte(), 3);
}

TEST(NetDataReaderTest, EndPoints) {
  NetDataWriter w;
  // The writer stores the host as text and accepts an empty host and port 70000. Host and port are
  // checked when reading, where localhost also turns into 127.0.0.1.
  w.Put(peernet::NetEndPoint{"localhost", 9123});
  w.Put(peernet::NetEndPoint{"::1", 1});
  w.Put(peernet::NetEndPoint{"", 2});
  w.Put(peernet::NetEndPoint{"10.0.0.1", 70000});
  NetDataReader r;
  r.SetSource(w);
  EXPECT_EQ(r.GetNetEndPoint(), (peernet::NetEndPoint{"127.0.0.1", 9123}));
  EXPECT_EQ(r.GetNetEndPoint(), (peernet::NetEndPoint{"::1", 1}));
  try {
    r.GetNetEndPoint();
    FAIL() << "an empty host has no address";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid address: ");
  }
  // 70000 is above 65535, the highest port.
  EXPECT_THROW(r.GetNetEndPoint(), std::invalid_argument);  // port out of range
}

TEST(EndianBitConverterTest, ConvertsAndChecksArguments) {
  using peernet::EndianBitConverter;
  const auto& big = EndianBitConverter::Big();
  const auto& little = EndianBitConverter::Little();
  EXPECT_EQ(big.GetBytes(std::int32_t{0x01020304}), Hex("01 02 03 04"));
  EXPECT_EQ(little.GetBytes(std::int32_t{0x01020304}), Hex("04 03 02 01"));
  EXPECT_EQ(big.ToUInt16(Hex("ff 12 34"), 1), 0x1234);
  EXPECT_EQ(little.ToInt64(little.GetBytes(std::int64_t{-5}), 0), -5);
  EXPECT_EQ(big.ToDouble(big.GetBytes(0.5), 0), 0.5);
  // A non-zero byte counts as true, not just 01.
  EXPECT_TRUE(big.ToBoolean(Hex("02"), 0));
  EXPECT_FALSE(EndianBitConverter::GetBitConverter(ByteOrder::BigEndian)->IsLittleEndian());
  // The value 2 names no order and falls to little-endian, as only BigEndian selects the other
  // converter.
  EXPECT_TRUE(EndianBitConverter::GetBitConverter(static_cast<ByteOrder>(2))->IsLittleEndian());

  peernet::Decimal d{{1, 2, 3, static_cast<std::int32_t>(0x80000000)}};
  const auto dbytes = big.GetBytes(d);
  // The four words keep their sequence, and the byte order applies inside each word.
  EXPECT_EQ(dbytes, Hex("00000001 00000002 00000003 80000000"));
  EXPECT_EQ(big.ToDecimal(dbytes, 0), d);

  EXPECT_THROW(big.ToInt32(Hex("01 02 03"), 0), std::out_of_range);
  // At offset 1 only one of the two bytes needed is left.
  EXPECT_THROW(big.ToInt16(Hex("01 02"), 1), std::out_of_range);
  std::vector<std::uint8_t> small(3);
  try {
    big.CopyBytes(std::int32_t{1}, small, 0);
    FAIL();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Buffer not big enough for value");
  }

  EXPECT_EQ(EndianBitConverter::ToString(Hex("0a ff 10")), "0A-FF-10");
  // The arguments are a start index and a number of bytes, so 1, 1 picks only the middle byte.
  EXPECT_EQ(EndianBitConverter::ToString(Hex("0a ff 10"), 1, 1), "FF");
  EXPECT_EQ(EndianBitConverter::ToString({}), "");
  EXPECT_THROW(EndianBitConverter::ToString(Hex("0a"), 0, 2), std::out_of_range);
  EXPECT_EQ(EndianBitConverter::Int32BitsToSingle(EndianBitConverter::SingleToInt32Bits(2.5f)), 2.5f);
}

}  // namespace
