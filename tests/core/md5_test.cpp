/*
 * Checks MD5Tool and MD5Utils on the same inputs, along with the helpers ShortHex and FoldedInt.
 * GetMD5FromString gives the full 32 upper-case digits, while GetMD5, GetFileMD5 and GetObjectMD5
 * give a lower-case form without the leading zero of each byte, so its length varies. Objects are
 * first turned into a padded byte buffer, and the digest covers that whole buffer.
 */
#include "core/crypto/md5.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include "engine/base/text.h"

#include <cctype>

namespace {

using core::MD5Tool;
using core::MD5Utils;

using engine::Lower;

// The test suite of the MD5 definition, in the upper-hex form.
TEST(Md5, KnownVectorsInUpperHex) {
  struct Case {
    std::string text;
    std::string hex;
  };
  // The last text has 80 characters, more than one 64-byte MD5 block.
  const Case cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& c : cases) EXPECT_EQ(MD5Tool::GetMD5FromString(c.text), c.hex) << c.text;
}

TEST(Md5, TextFormsOfAbc) {
  auto abc = core::AsBytes("abc");
  // The digest byte 01 is written as "1": 31 characters.
  EXPECT_EQ(MD5Utils::GetMD5(abc), "90150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(MD5Tool::GetMD5(abc), "90150983cd24fb0d6963f7d28e17f72");
  // Sixteen bytes are five groups of three and one byte over, hence the two padding signs.
  EXPECT_EQ(MD5Utils::GetMD5Base64(abc), "kAFQmDzST7DWlj99KOF/cg==");
  EXPECT_EQ(MD5Utils::GetHashMD5(abc), 1064627057);
  EXPECT_EQ(MD5Tool::GetHashMD5(abc), 1064627057);
  // The text versions hash the characters themselves, not the object buffer, and so match the byte
  // versions.
  EXPECT_EQ(MD5Utils::GetStringToHash("abc"), 1064627057);
  EXPECT_EQ(MD5Tool::ToHash("abc"), 1064627057);
}

TEST(Md5, ShortHexDropsLeadingZeroOfEveryByte) {
  core::Md5Digest d{};  // all zero bytes: sixteen "0"
  EXPECT_EQ(core::ShortHex(d), std::string(16, '0'));
  d[0] = 0x0a;
  d[1] = 0xf0;
  // 0x0a shortens to "a", but 0xf0 keeps both digits, as only a leading zero is dropped.
  EXPECT_EQ(core::ShortHex(d).substr(0, 3), "af0");
}

TEST(Md5, FoldedIntegerWrapsAt32Bits) {
  core::Md5Digest d{};
  for (auto& b : d) b = 0xff;
  // Each term is 4 * 255 = 1020; the top term overflows the 32 bits.
  std::uint32_t expected = 1020u + (1020u << 8) + (1020u << 16) + (1020u << 24);
  // The full sum is 1020 * 16843009 = 17179869180, 4 less than 4 * 2^32, so the signed result is
  // -4. Doing the sum unsigned keeps the wrap well defined.
  EXPECT_EQ(core::FoldedInt(d), static_cast<std::int32_t>(expected));
}

TEST(Md5, FileDigestMatchesTheMd5sumTool) {
  coretest::ScratchFolder dir;
  std::string content;
  // Stepping by 7, an odd number, runs through all 256 byte values, zero bytes and line breaks
  // included.
  for (int i = 0; i < 100000; ++i) content += static_cast<char>(i * 7 + 3);
  auto file = dir.Write("data.bin", content);
  // The tool prints the digest first, so the leading 32 characters are enough. The test needs
  // md5sum on the machine.
  auto tool = coretest::RunTool("md5sum '" + file.string() + "'").substr(0, 32);
  ASSERT_EQ(tool.size(), 32u);
  EXPECT_EQ(Lower(MD5Tool::GetMD5FromString(content)), tool);
  // The file digest uses the short form, so it is compared with the in-memory digest in that form
  // and not with the tool's output.
  EXPECT_EQ(MD5Tool::GetFileMD5(file), core::ShortHex(core::ComputeMd5(core::AsBytes(content))));
}

TEST(Md5, MissingFileGivesEmptyWithoutLogging) {
  coretest::LogCapture log;
  EXPECT_EQ(MD5Tool::GetFileMD5("/nonexistent/planet/file.bin"), "");
  EXPECT_TRUE(log.lines.empty());
}

TEST(Md5, ObjectBytesOfAText) {
  auto bytes = MD5Utils::Object2Bytes("abc");
  const std::vector<std::uint8_t> records = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00,
                                             0x00, 0x00, 0x03, 0x61, 0x62, 0x63, 0x0B};
  // The 27 bytes above are 23 fixed ones, one length byte (3) and the three of "abc"; zeros fill
  // the rest of the buffer.
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_TRUE(std::equal(records.begin(), records.end(), bytes.begin()));
  EXPECT_TRUE(std::all_of(bytes.begin() + 27, bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(Md5, ObjectBufferDoublesPast256Bytes) {
  // 23 bytes of records around the text; from 128 bytes on the length takes two bytes.
  EXPECT_EQ(MD5Utils::Object2Bytes(std::string(127, 'x')).size(), 256u);  // 23 + 1 + 127 bytes
  // The size doubles only when the records no longer fit: 23 + 2 + 231 = 256 still does, and one
  // more character needs 512.
  EXPECT_EQ(MD5Utils::Object2Bytes(std::string(231, 'x')).size(), 256u);  // 256 exactly
  EXPECT_EQ(MD5Utils::Object2Bytes(std::string(232, 'x')).size(), 512u);  // 257 bytes of records
  EXPECT_EQ(MD5Utils::Object2Bytes(std::string(999, 'x')).size(), 1024u);   // 1024 exactly
  EXPECT_EQ(MD5Utils::Object2Bytes(std::string(1000, 'x')).size(), 2048u);

  auto bytes = MD5Utils::Object2Bytes(std::string(200, 'y'));
  // The low seven bits of 200 are 72 (0x48), and the continuation bit 0x80 makes that 0xC8; the
  // remaining 200 >> 7 = 1 goes into the next byte.
  EXPECT_EQ(bytes[22], 0xC8);  // 200 as the 7-bit length: C8 01
  EXPECT_EQ(bytes[23], 0x01);
  EXPECT_EQ(bytes[24], 'y');
}

TEST(Md5, ObjectDigestHashesTheWholeBuffer) {
  auto buffer = MD5Utils::Object2Bytes("pw");
  // The zero padding is part of the hashed input, so the result depends on the buffer size as well
  // as on "pw".
  EXPECT_EQ(MD5Utils::GetObjectMD5(std::string_view("pw")), MD5Utils::GetMD5(buffer));
  EXPECT_EQ(MD5Tool::GetObjectMD5(std::string_view("pw")), MD5Utils::GetMD5(buffer));
  EXPECT_EQ(MD5Utils::GetObjectMD5Hash(std::string_view("pw")), MD5Utils::GetHashMD5(buffer));
}

TEST(Md5, NullObjectLogsAndGivesEmpty) {
  coretest::LogCapture log;
  EXPECT_EQ(MD5Utils::GetObjectMD5(std::nullopt), "");
  EXPECT_EQ(MD5Tool::GetObjectMD5(std::nullopt), "");
  // One message from each class, so both report the null on their own.
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].text, "obj is Null !");
  EXPECT_EQ(log.lines[0].type, engine::LogType::Error);
}

}  // namespace
