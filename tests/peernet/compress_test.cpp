/*
 * Exercises the gzip compressor against fixed bytes, its own output and damaged input. Most tests
 * compress first and then feed the result, whole, joined or altered, back to Decompress, so both
 * directions must agree. Failures surface as std::runtime_error. The size bound is state of a
 * single MsgCompressGzip object, so the last test changes it between calls.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "peernet/msg_compress.h"
#include "test_bytes.h"

namespace {

using peernet::MsgCompressGzip;
using peernet_test::Hex;
using peernet_test::ToHex;

TEST(GzipTest, GoldenBytesHaveAFixedHeader) {
  MsgCompressGzip gzip;
  // Counter 1, then the body of a message named Logout2Server: computed with Python's zlib at level 6,
  // header time 0 and OS byte 255.
  auto plain = Hex("00000001 0000000d");
  const auto name = peernet_test::Bytes("Logout2Server");
  // The plain text is 4 + 4 + 13 = 21 bytes, which the gzip trailer repeats as 15000000, its
  // little-endian length.
  plain.insert(plain.end(), name.begin(), name.end());
  EXPECT_EQ(ToHex(gzip.Compress(plain)),
            ToHex(Hex("1f8b08000000000000ff63606060646060e0f5c94fcf2f2d310a4e2d2a4b2d0200b6d88f7c15000000")));
  EXPECT_EQ(gzip.CompressType(), 0);
  EXPECT_EQ(gzip.CompressTypeName(), "gzip");
}

TEST(GzipTest, RoundTripsEmptyAndLarge) {
  MsgCompressGzip gzip;
  EXPECT_TRUE(gzip.Decompress(gzip.Compress({})).empty());
  std::vector<std::uint8_t> big(100000);
  std::mt19937 rng(1);
  // Values 0 to 6 from a fixed seed compress well and are the same in each run.
  for (auto& b : big) b = static_cast<std::uint8_t>(rng() % 7);
  EXPECT_EQ(gzip.Decompress(gzip.Compress(big)), big);
  EXPECT_TRUE(gzip.Decompress({}).empty());
}

TEST(GzipTest, ConcatenatedMembersDecodeInOrder) {
  MsgCompressGzip gzip;
  auto both = gzip.Compress(peernet_test::Bytes("ab"));
  const auto second = gzip.Compress(peernet_test::Bytes("cd"));
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(gzip.Decompress(both), peernet_test::Bytes("abcd"));
}

TEST(GzipTest, DamagedInputIsAnError) {
  MsgCompressGzip gzip;
  const auto good = gzip.Compress(peernet_test::Bytes("some text to compress, some text to compress"));
  auto truncated = good;
  // The gzip trailer has 8 bytes, so two of them remain and only the checksum and length are
  // incomplete.
  truncated.resize(good.size() - 6);
  EXPECT_THROW(gzip.Decompress(truncated), std::runtime_error);
  auto corrupt = good;
  // The header takes bytes 0 to 9, so index 12 hits the deflate data.
  corrupt[12] ^= 0xFF;
  EXPECT_THROW(gzip.Decompress(corrupt), std::runtime_error);
  EXPECT_THROW(gzip.Decompress(Hex("00 01 02 03 04 05")), std::runtime_error);
  auto trailing = good;
  // A second full member is accepted, but a stray byte is not.
  trailing.push_back(0x42);
  EXPECT_THROW(gzip.Decompress(trailing), std::runtime_error);
}

TEST(GzipTest, OutputIsBounded) {
  MsgCompressGzip gzip;
  const std::vector<std::uint8_t> zeros(1u << 20);
  const auto bomb = gzip.Compress(zeros);  // about a kilobyte that inflates to a mebibyte
  EXPECT_LT(bomb.size(), 2000u);
  gzip.SetMaxDecompressedSize(1u << 20);
  EXPECT_EQ(gzip.Decompress(bomb).size(), 1u << 20);  // exactly the bound is fine
  gzip.SetMaxDecompressedSize((1u << 20) - 1);
  try {
    gzip.Decompress(bomb);
    FAIL() << "inflated past the bound";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("exceeds"), std::string::npos);
  }
  EXPECT_EQ(MsgCompressGzip().MaxDecompressedSize(), MsgCompressGzip::kDefaultMaxDecompressedSize);
}

}  // namespace
