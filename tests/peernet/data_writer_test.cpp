/*
 * Pins down the exact bytes that NetDataWriter produces and how its buffer grows, refuses, copies
 * and moves. One table of cases holds a write function with its expected bytes in both orders, and
 * three tests replay it: with the default buffer, with one that must grow, and with a fixed one
 * that is too small. The remaining tests look at ownership, capacity, bad arguments and cutting
 * strings. Length, which counts the bytes written, and Capacity, which is the size of the buffer,
 * are checked separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "peernet/net_data_writer.h"
#include "test_bytes.h"

namespace {

using peernet::ByteOrder;
using peernet::NetDataWriter;
using peernet_test::ToHex;

// The write is kept as a function so that it can be run on several writers with different buffers.
// The expected texts are compared with the output of ToHex as strings, so they need its form:
// lower-case pairs with single spaces.
struct GoldenCase {
  const char* name;
  std::function<void(NetDataWriter&)> write;
  const char* big;
  const char* little;
};

// Every value encoding of the wire, in both byte orders.
const std::vector<GoldenCase>& GoldenCases() {
  // Built on the first call and shared afterwards. Counts and numbers turn round with the byte
  // order while text and raw bytes do not: "ab" is 00 00 00 02 61 62 or 02 00 00 00 61 62. A null
  // string and an empty one give the same bytes, so a reader cannot tell them apart. An end point
  // is a string followed by a four-byte port, 80 being 00 00 00 50.
  static const std::vector<GoldenCase> cases = {
      {"bool true", [](NetDataWriter& w) { w.Put(true); }, "01", "01"},
      {"bool false", [](NetDataWriter& w) { w.Put(false); }, "00", "00"},
      {"byte", [](NetDataWriter& w) { w.Put(std::uint8_t{0xAB}); }, "ab", "ab"},
      {"sbyte", [](NetDataWriter& w) { w.Put(std::int8_t{-2}); }, "fe", "fe"},
      {"short", [](NetDataWriter& w) { w.Put(std::int16_t{-2}); }, "ff fe", "fe ff"},
      {"ushort", [](NetDataWriter& w) { w.Put(std::uint16_t{0x1234}); }, "12 34", "34 12"},
      {"char", [](NetDataWriter& w) { w.Put(u'中'); }, "4e 2d", "2d 4e"},
      {"int 1", [](NetDataWriter& w) { w.Put(1); }, "00 00 00 01", "01 00 00 00"},
      {"int -1", [](NetDataWriter& w) { w.Put(-1); }, "ff ff ff ff", "ff ff ff ff"},
      {"uint", [](NetDataWriter& w) { w.Put(0x89ABCDEFu); }, "89 ab cd ef", "ef cd ab 89"},
      {"float 1.5", [](NetDataWriter& w) { w.Put(1.5f); }, "3f c0 00 00", "00 00 c0 3f"},
      {"long", [](NetDataWriter& w) { w.Put(std::int64_t{0x0102030405060708}); }, "01 02 03 04 05 06 07 08",
       "08 07 06 05 04 03 02 01"},
      {"ulong max", [](NetDataWriter& w) { w.Put(~std::uint64_t{0}); }, "ff ff ff ff ff ff ff ff",
       "ff ff ff ff ff ff ff ff"},
      {"double -2", [](NetDataWriter& w) { w.Put(-2.0); }, "c0 00 00 00 00 00 00 00", "00 00 00 00 00 00 00 c0"},
      {"string", [](NetDataWriter& w) { w.Put("ab"); }, "00 00 00 02 61 62", "02 00 00 00 61 62"},
      {"empty string", [](NetDataWriter& w) { w.Put(""); }, "00 00 00 00", "00 00 00 00"},
      {"null string", [](NetDataWriter& w) { w.Put(static_cast<const char*>(nullptr)); }, "00 00 00 00",
       "00 00 00 00"},
      {"two Chinese characters", [](NetDataWriter& w) { w.Put("中文"); }, "00 00 00 06 e4 b8 ad e6 96 87",
       "06 00 00 00 e4 b8 ad e6 96 87"},
      {"string cut to 2", [](NetDataWriter& w) { w.Put("abc", 2); }, "00 00 00 02 61 62", "02 00 00 00 61 62"},
      {"string array", [](NetDataWriter& w) { w.PutArray(std::vector<std::string>{"a", ""}); },
       "00 00 00 02 00 00 00 01 61 00 00 00 00", "02 00 00 00 01 00 00 00 61 00 00 00 00"},
      {"null string array", [](NetDataWriter& w) { w.PutArray(std::span<const std::string>{}); }, "00 00 00 00",
       "00 00 00 00"},
      {"bool array", [](NetDataWriter& w) { w.PutArray(std::vector<bool>{true, false}); }, "00 00 00 02 01 00",
       "02 00 00 00 01 00"},
      {"short array", [](NetDataWriter& w) { w.PutArray(std::vector<std::int16_t>{1}); }, "00 00 00 01 00 01",
       "01 00 00 00 01 00"},
      {"int array", [](NetDataWriter& w) { w.PutArray(std::vector<std::int32_t>{1, 2}); },
       "00 00 00 02 00 00 00 01 00 00 00 02", "02 00 00 00 01 00 00 00 02 00 00 00"},
      {"double array", [](NetDataWriter& w) { w.PutArray(std::vector<double>{1.0}); },
       "00 00 00 01 3f f0 00 00 00 00 00 00", "01 00 00 00 00 00 00 00 00 00 f0 3f"},
      {"byte array", [](NetDataWriter& w) { w.PutBytes(std::vector<std::uint8_t>{9, 8}); }, "00 00 00 02 09 08",
       "02 00 00 00 09 08"},
      {"bytes with length", [](NetDataWriter& w) { w.PutBytesWithLength(std::vector<std::uint8_t>{1, 2, 3}, 1, 2); },
       "00 00 00 02 02 03", "02 00 00 00 02 03"},
      {"raw bytes", [](NetDataWriter& w) { w.PutRaw(std::vector<std::uint8_t>{1, 2, 3}, 1, 2); }, "02 03", "02 03"},
      {"byte source", [](NetDataWriter& w) { w.PutByteSource(std::vector<std::uint8_t>{7}); }, "07", "07"},
      {"end point", [](NetDataWriter& w) { w.Put(peernet::NetEndPoint{"h", 80}); }, "00 00 00 01 68 00 00 00 50",
       "01 00 00 00 68 50 00 00 00"},
  };
  return cases;
}

TEST(NetDataWriterTest, GoldenBytesInBothOrders) {
  for (const auto& c : GoldenCases()) {
    // Each order gets a fresh writer, because a second write into the same one would be appended.
    NetDataWriter big(ByteOrder::BigEndian);
    c.write(big);
    EXPECT_EQ(ToHex(big.Written()), c.big) << c.name;
    NetDataWriter little(ByteOrder::LittleEndian);
    c.write(little);
    EXPECT_EQ(ToHex(little.Written()), c.little) << c.name;
  }
}

// A writer that starts with one byte grows inside every kind of write; the bytes must not change.
TEST(NetDataWriterTest, GrowingInsideAnyWriteGivesTheSameBytes) {
  for (const auto& c : GoldenCases()) {
    for (ByteOrder order : {ByteOrder::BigEndian, ByteOrder::LittleEndian}) {
      NetDataWriter roomy(order);
      c.write(roomy);
      // One byte of capacity is used up by the filler, so a value of any size has to enlarge the
      // buffer, also in the middle of a composite such as an array.
      NetDataWriter tiny(true, 1, order);
      tiny.Put(std::uint8_t{0xEE});  // the value below then starts at an odd offset, unaligned
      c.write(tiny);
      // The space belongs between two bytes, so it is added only when the case wrote something.
      EXPECT_EQ(ToHex(tiny.Written()), "ee" + std::string(roomy.Length() ? " " : "") + ToHex(roomy.Written()))
          << c.name;
    }
  }
}

// Without auto-resize, a write that does not fit throws and leaves length and bytes as they were.
TEST(NetDataWriterTest, FixedBufferRefusesEveryWriteThatDoesNotFit) {
  for (const auto& c : GoldenCases()) {
    NetDataWriter roomy;
    c.write(roomy);
    // A write of no bytes fits anywhere, so there would be nothing to refuse.
    if (roomy.Length() == 0) continue;
    // After two filler bytes, Length() - 1 bytes are free. For an int that is 4 + 1 - 2 = 3, one
    // too few.
    NetDataWriter fixed(false, roomy.Length() + 1, ByteOrder::BigEndian);
    fixed.Put(std::uint8_t{0xEE});
    fixed.Put(std::uint8_t{0xEE});  // one byte short of the value
    EXPECT_THROW(c.write(fixed), std::out_of_range) << c.name;
    // This matters most for composites: the string array takes 13 bytes and 12 are free, so its
    // count and first element would fit, yet none of it may remain.
    EXPECT_EQ(ToHex(fixed.Written()), "ee ee") << c.name;
  }
  // A fixed writer may have no capacity at all, whereas a growing one with 0 is rejected by its
  // constructor.
  NetDataWriter empty(false, 0, ByteOrder::BigEndian);
  EXPECT_THROW(empty.Put(true), std::out_of_range);
  EXPECT_EQ(empty.Length(), 0);
}

TEST(NetDataWriterTest, CopiesAndMovesWriteIntoTheirOwnBuffer) {
  NetDataWriter w(ByteOrder::BigEndian);
  w.Put(std::int16_t{1});

  NetDataWriter copy = w;
  copy.Put(std::uint8_t{2});
  EXPECT_EQ(ToHex(copy.Written()), "00 01 02");
  // The source still has its two bytes, so the copy did not write into a shared buffer.
  EXPECT_EQ(ToHex(w.Written()), "00 01");

  // Starts out fixed at 2 bytes, so the 3 + 100 = 103 bytes below are possible only if the
  // assignment replaces the resize setting as well.
  NetDataWriter assigned(false, 2, ByteOrder::LittleEndian);
  assigned = copy;
  for (int i = 0; i < 100; ++i) assigned.Put(std::uint8_t{3});  // grows: the order and auto-resize came along
  EXPECT_EQ(assigned.Length(), 103);
  EXPECT_EQ(copy.Length(), 3);

  NetDataWriter moved = std::move(w);
  moved.Put(std::uint8_t{4});
  EXPECT_EQ(ToHex(moved.Written()), "00 01 04");
  EXPECT_EQ(w.Length(), 0);  // NOLINT(bugprone-use-after-move): a moved-from writer is empty and usable
  // The moved-from writer starts again at 0 and can still grow. It also still writes in big-endian
  // order, as the bytes of 7 show.
  w.Put(7);
  EXPECT_EQ(ToHex(w.Written()), "00 00 00 07");

  NetDataWriter moveAssigned(ByteOrder::LittleEndian);
  moveAssigned = std::move(moved);
  moveAssigned.Put(std::uint8_t{5});
  // Big-endian data was moved into a little-endian writer: the bytes come over as they are and are
  // not converted.
  EXPECT_EQ(ToHex(moveAssigned.Written()), "00 01 04 05");
  moved.Put(std::uint8_t{6});  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(ToHex(moved.Written()), "06");
}

TEST(NetDataWriterTest, AnyNonZeroOrderIsLittleEndian) {
  NetDataWriter w(static_cast<ByteOrder>(7));
  w.Put(1);
  EXPECT_EQ(ToHex(w.Written()), "01 00 00 00");
}

TEST(NetDataWriterTest, GrowsByDoublingAndKeepsContent) {
  NetDataWriter w(true, 64, ByteOrder::BigEndian);
  // 64 bytes fill the buffer exactly, and the 65th makes it double to 128.
  for (int i = 0; i < 65; ++i) w.Put(static_cast<std::uint8_t>(i));
  EXPECT_EQ(w.Capacity(), 128);
  EXPECT_EQ(w.Length(), 65);
  auto copy = w.CopyData();
  ASSERT_EQ(copy.size(), 65u);
  EXPECT_EQ(copy[0], 0);
  EXPECT_EQ(copy[64], 64);
  // The buffer past the written bytes is zero, in the grown buffer and in a copy: Data() never
  // shows memory the writer did not write.
  const auto expectZeroTail = [](const NetDataWriter& writer) {
    const auto all = writer.Data();
    // std::vector-like sizes are checked first because the next line steps 65 places into the
    // data. A failed ASSERT leaves only this lambda, not the test.
    ASSERT_EQ(all.size(), 128u);
    EXPECT_EQ(std::count(all.begin() + 65, all.end(), 0), 128 - 65);
  };
  expectZeroTail(w);
  expectZeroTail(NetDataWriter(w));

  // Reset forgets the content but keeps the grown buffer for reuse.
  w.Reset();
  EXPECT_EQ(w.Length(), 0);
  EXPECT_EQ(w.Capacity(), 128);
  w.Reset(1000);
  // Growth still goes by doubling: 128, 256, 512, 1024, the first that holds 1000.
  EXPECT_EQ(w.Capacity(), 1024);
}

TEST(NetDataWriterTest, FixedBufferRefusesOverflowWithoutWriting) {
  NetDataWriter w(false, 6, ByteOrder::BigEndian);
  w.Put(std::int16_t{1});
  EXPECT_THROW(w.Put(std::int64_t{1}), std::out_of_range);
  EXPECT_EQ(w.Length(), 2);
  // The text needs 4 + 5 = 9 bytes and 4 are free. The count alone would fit, so the unchanged
  // length shows that it was not left behind.
  EXPECT_THROW(w.Put("hello"), std::out_of_range);
  EXPECT_EQ(w.Length(), 2);
  // The refusals used up nothing, and four bytes fill the buffer exactly.
  w.Put(7);
  EXPECT_EQ(ToHex(w.Written()), "00 01 00 00 00 07");
  EXPECT_EQ(w.Capacity(), 6);
}

TEST(NetDataWriterTest, BadArgumentsAreErrors) {
  EXPECT_THROW(NetDataWriter(true, 0, ByteOrder::BigEndian), std::invalid_argument);
  NetDataWriter w;
  const std::vector<std::uint8_t> three{1, 2, 3};
  // Offset 2 plus count 2 ends at 4, past the three bytes of the source.
  EXPECT_THROW(w.PutRaw(three, 2, 2), std::out_of_range);
  EXPECT_THROW(w.PutBytesWithLength(three, -1, 1), std::out_of_range);
  EXPECT_EQ(w.Length(), 0);
}

TEST(NetDataWriterTest, CutCountsUtf16UnitsNotBytes) {
  NetDataWriter w;
  // The limit is 2 units but the length written is 6, as the count on the wire is in bytes.
  w.Put("中文字", 2);  // three characters of 3 bytes each, cut to two
  EXPECT_EQ(ToHex(w.Written()), "00 00 00 06 e4 b8 ad e6 96 87");
  NetDataWriter emoji;
  emoji.Put("a\xF0\x9F\x98\x80", 2);  // the emoji takes two units: only its first half fits
  // Half of a surrogate pair has no UTF-8 form, so it is written as the three-byte replacement
  // character. The length is 1 + 3 = 4.
  EXPECT_EQ(ToHex(emoji.Written()), "00 00 00 04 61 ef bf bd");
}

}  // namespace
