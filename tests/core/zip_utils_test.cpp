/*
 * Checks gzip packing and unpacking from both sides: data must survive a round trip through
 * ZipUtils and also pass to and from the system's gzip tool. Damaged input and output beyond the
 * size bound must end in a DataError, never in partial data. The string form is tested as a Base64
 * layer over the same bytes. The default bound is shared static state, so a test that changes it
 * has to put it back.
 */
#include "core/io/zip_utils.h"

#include "core/data/data_error.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using core::ZipUtils;
using Bytes = std::vector<std::uint8_t>;

// The fixed seed gives the same bytes in each run, so a failure can be repeated. Such data hardly
// compresses, unlike the text and the zeros.
Bytes RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Gzip, RoundTrips) {
  const Bytes inputs[] = {{}, {0x42}, ToBytes("hello hello hello hello"), RandomBytes(1 << 20, 7), Bytes(300000, 0)};
  for (const auto& in : inputs) {
    auto gz = ZipUtils::CompressBytes(in);
    // A gzip member has a 10-byte header and an 8-byte trailer, so even empty input gives at least
    // 18 bytes; asserting it also guards the two index reads below.
    ASSERT_GE(gz.size(), 18u);
    EXPECT_EQ(gz[0], 0x1f);
    EXPECT_EQ(gz[1], 0x8b);
    EXPECT_EQ(ZipUtils::DecompressBytes(gz), in) << "size " << in.size();
  }
}

TEST(Gzip, InteroperatesWithTheGzipTool) {
  coretest::ScratchFolder dir;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " 数据\n";

  // Ours, read by the tool.
  auto ours = ZipUtils::CompressBytes(ToBytes(text));
  auto oursFile = dir.Write("ours.gz", std::string(ours.begin(), ours.end()));
  EXPECT_EQ(coretest::RunTool("gzip -dc '" + oursFile.string() + "'"), text);

  // The tool's, read by us.
  auto plain = dir.Write("plain.txt", text);
  auto theirs = coretest::RunTool("gzip -c '" + plain.string() + "'");
  EXPECT_EQ(ZipUtils::DecompressBytes(ToBytes(theirs)), ToBytes(text));
}

TEST(Gzip, ConcatenatedMembersDecodeInOrder) {
  auto a = ZipUtils::CompressBytes(ToBytes("first,"));
  auto b = ZipUtils::CompressBytes(ToBytes("second"));
  // Gzip allows members to follow one another, so decoding must go on after the first trailer and
  // join the outputs.
  a.insert(a.end(), b.begin(), b.end());
  EXPECT_EQ(ZipUtils::DecompressBytes(a), ToBytes("first,second"));
}

TEST(Gzip, MalformedInputFailsWithTheDecompressorsMessage) {
  auto good = ZipUtils::CompressBytes(RandomBytes(5000, 3));
  Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  Bytes corrupt = good;
  // Which error this damage causes depends on the bytes it hits, so the table accepts any message
  // for it.
  corrupt[good.size() / 2] ^= 0xff;
  corrupt[good.size() / 2 + 1] ^= 0xff;
  Bytes badCrc = good;
  // The trailer is four bytes of check sum and four of length, so the sixth byte from the end lies
  // in the check sum. The packed data stays intact and only the final comparison can fail.
  badCrc[good.size() - 6] ^= 0x01;

  struct Case {
    const char* name;
    Bytes input;
    const char* message;  // a part of the error text, empty when any text will do
  };
  const Case cases[] = {
      {"not gzip", ToBytes("this is plain text, not a gzip stream"), "incorrect header check"},
      {"truncated", truncated, "unexpected end"},
      {"header only", Bytes(good.begin(), good.begin() + 10), "unexpected end"},
      {"corrupt", corrupt, ""},
      {"bad check sum", badCrc, "incorrect data check"},
  };
  for (const auto& c : cases) {
    try {
      ZipUtils::DecompressBytes(c.input);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const core::DataError& e) {
      // Searching for an empty text succeeds at position 0, so a case without a message passes
      // with any DataError.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(Gzip, OutputBeyondTheBoundIsAnError) {
  // 16 MiB of zeros compress to a few KiB: a small bomb.
  auto bomb = ZipUtils::CompressBytes(Bytes(16u << 20, 0));
  ASSERT_LT(bomb.size(), 100000u);
  EXPECT_THROW(ZipUtils::DecompressBytes(bomb, 1u << 20), core::DataError);
  EXPECT_EQ(ZipUtils::DecompressBytes(bomb, 16u << 20).size(), 16u << 20);  // exactly at the bound is fine

  EXPECT_EQ(ZipUtils::DecompressLimit(), ZipUtils::kDefaultDecompressLimit);
  // Applies to calls that pass no bound of their own. The check after it is an EXPECT, so a
  // failure there still reaches the line that restores the default.
  ZipUtils::SetDecompressLimit(4096);
  EXPECT_THROW(ZipUtils::DecompressBytes(bomb), core::DataError);
  ZipUtils::SetDecompressLimit(ZipUtils::kDefaultDecompressLimit);
}

TEST(Gzip, StringFormIsBase64OfGzip) {
  const std::string text = "{\"MT\":\"Login2Server\",\"Content\":\"登录\"}";
  auto packed = ZipUtils::CompressString(text);
  EXPECT_EQ(ZipUtils::DecompressString(packed), text);
  EXPECT_EQ(packed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  // The two layers fail separately: here the star is outside the Base64 alphabet, while the next
  // text decodes but has no gzip header.
  EXPECT_THROW(ZipUtils::DecompressString("not*base64"), core::DataError);
  EXPECT_THROW(ZipUtils::DecompressString("aGVsbG8="), core::DataError);  // Base64, but of "hello"
}

}  // namespace
