/*
 * Pins the byte-level results of the AES text helpers, Base64, the MD5 tool and the UTF-16
 * converter. Most tests compare with fixed expected values, because data produced elsewhere must
 * still match; round trips and failure cases cover the rest. The AES tests move from the default
 * vector to key padding, bad input and random keys. The MD5 tests build on one another: an object
 * is turned into bytes, the bytes into a digest, and the digest into text or a folded integer.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "peernet/aes_utils.h"
#include "peernet/crypto.h"
#include "peernet/md5_tool.h"
#include "test_bytes.h"

namespace {

using peernet::AESUtils;
using peernet::MD5Tool;
using peernet::StringBytesConverter;
using peernet_test::Hex;
using peernet_test::ToHex;

TEST(AESUtilsTest, DefaultVectorIsTheBuiltInBytesDecodedWithReplacement) {
  // ef bf bd is the UTF-8 form of the replacement character U+FFFD. Five of these and four plain
  // bytes would pass 16, so the count matters: here four and four make exactly 3·4 + 4 = 16, with
  // no padding or cutting.
  const auto iv = AESUtils::DeriveBytes(AESUtils::DefaultVector(), 16);
  EXPECT_EQ(ToHex(iv), "ef bf bd 41 ef bf bd 7a ef bf bd 5f 2d ef bf bd");
}

TEST(AESUtilsTest, KnownCiphertextsUnderTheDefaultVector) {
  // Computed independently with the openssl command line: key "key" + 29 spaces, the IV above.
  EXPECT_EQ(AESUtils::AESEncrypt("hello", "key"), "DE7giM6zsypo0Jh5Gv1WnA==");
  EXPECT_EQ(AESUtils::AESEncrypt("", "key"), "b+zy9QwFX+VpjLv3C2hQ3A==");  // one block, 24 characters
  EXPECT_EQ(AESUtils::AESEncrypt("hello", "key", AESUtils::DefaultVector()), AESUtils::AESEncrypt("hello", "key"));
}

TEST(AESUtilsTest, KeyTextsArePaddedOrCut) {
  const std::string k32 = "0123456789abcdef0123456789abcdef";
  // "short" has 5 characters, and 27 spaces bring it to the 32 bytes of the key.
  EXPECT_EQ(AESUtils::AESEncrypt("t", "short"), AESUtils::AESEncrypt("t", "short" + std::string(27, ' ')));
  // Characters after the 32nd do not affect the result.
  EXPECT_EQ(AESUtils::AESEncrypt("t", k32 + "EXTRA123"), AESUtils::AESEncrypt("t", k32));
  EXPECT_NE(AESUtils::AESEncrypt("t", "a"), AESUtils::AESEncrypt("t", "b"));
  EXPECT_NE(AESUtils::AESEncrypt("t", "k", "iv1"), AESUtils::AESEncrypt("t", "k", "iv2"));
}

TEST(AESUtilsTest, RoundTripsAndFailures) {
  // Covers no text, less than a block, multi-byte characters and many blocks.
  for (const std::string& text : std::vector<std::string>{"", "a", "密码 705928", std::string(1000, 'x')}) {
    EXPECT_EQ(AESUtils::AESDecrypt(AESUtils::AESEncrypt(text, "k"), "k"), text);
    EXPECT_EQ(AESUtils::AESDecrypt(AESUtils::AESEncrypt(text, "k", "v"), "k", "v"), text);
  }
  const std::string c = AESUtils::AESEncrypt("secret text", "right");
  EXPECT_ANY_THROW(AESUtils::AESDecrypt(c, "wrong"));
  EXPECT_THROW(AESUtils::AESDecrypt("not base64!", "k"), std::invalid_argument);
  EXPECT_THROW(AESUtils::AESDecrypt("abc", "k"), std::invalid_argument);    // not a multiple of 4
  EXPECT_ANY_THROW(AESUtils::AESDecrypt("AAAA", "k"));                      // 3 bytes: no whole block
  // Eleven characters fill one 16-byte block, which is 24 Base64 characters. Dropping four leaves
  // valid Base64 for 15 bytes, so the failure comes from the incomplete block.
  EXPECT_ANY_THROW(AESUtils::AESDecrypt(c.substr(0, c.size() - 4), "right"));  // truncated
}

TEST(AESUtilsTest, RandomKeysUseTheAlphabetOnly) {
  EXPECT_TRUE(AESUtils::GetRandomKey(0).empty());
  // Zero and negative lengths give an empty key instead of an error.
  EXPECT_TRUE(AESUtils::GetRandomKey(-3).empty());
  std::set<char> seen;
  for (int round = 0; round < 20; ++round) {
    const auto key = AESUtils::GetRandomKey(32);
    ASSERT_EQ(key.size(), 32u);
    for (auto b : key) {
      ASSERT_NE(AESUtils::kKeyAlphabet.find(static_cast<char>(b)), std::string_view::npos);
      seen.insert(static_cast<char>(b));
    }
  }
  EXPECT_GT(seen.size(), 40u);  // 640 draws over 60 characters reach nearly all of them
  EXPECT_EQ(std::set<char>(AESUtils::kKeyAlphabet.begin(), AESUtils::kKeyAlphabet.end()).size(), 60u);
}

TEST(Base64Test, EncodesAndRejects) {
  using peernet::crypto::Base64Decode;
  using peernet::crypto::Base64Encode;
  EXPECT_EQ(Base64Encode(peernet_test::Bytes("")), "");
  EXPECT_EQ(Base64Encode(peernet_test::Bytes("f")), "Zg==");
  EXPECT_EQ(Base64Encode(peernet_test::Bytes("fo")), "Zm8=");
  EXPECT_EQ(Base64Encode(peernet_test::Bytes("foobar")), "Zm9vYmFy");
  // Line breaks inside the text are skipped.
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmE="), peernet_test::Bytes("fooba"));
  EXPECT_THROW(Base64Decode("Zm9=v"), std::invalid_argument);
  // A single character carries 6 bits, too few for one byte.
  EXPECT_THROW(Base64Decode("Z==="), std::invalid_argument);
}

TEST(MD5ToolTest, ObjectBytesOfAString) {
  EXPECT_EQ(ToHex(MD5Tool::Object2Bytes("abc")),
            "00 01 00 00 00 ff ff ff ff 01 00 00 00 00 00 00 00 06 01 00 00 00 03 61 62 63 0b");
  // A length of 128 bytes and more takes two bytes of the 7-bit form.
  const auto big = MD5Tool::Object2Bytes(std::string(200, 'z'));
  // 17 bytes of header, 5 before the length, 2 for the length, 200 of text and 1 at the end; "abc"
  // above needs just one length byte.
  EXPECT_EQ(big.size(), 17u + 5 + 2 + 200 + 1);
  // 200 is split into groups of seven bits, lowest first: 0x48 with the continuation bit 0x80 is
  // 0xC8, then 200 >> 7 = 1.
  EXPECT_EQ(big[22], 0xC8);
  EXPECT_EQ(big[23], 0x01);
}

TEST(MD5ToolTest, DigestTextDropsLeadingZeros) {
  const std::string empty = MD5Tool::GetMD5({});
  // The zero is dropped in each byte, not just at the start of the text: 00, 04 and 09 print as 0,
  // 4 and 9, so 32 digits become 29. This text does not equal the usual MD5 notation.
  EXPECT_EQ(empty, "d41d8cd98f0b24e980998ecf8427e");
  EXPECT_EQ(empty.size(), 29u);
  EXPECT_EQ(MD5Tool::GetObjectMD5("705928"), "12bba15c578b966f876128bedacd5da");
}

TEST(MD5ToolTest, NullObjectLogsAndGivesEmpty) {
  std::vector<std::string> errors;
  engine::Debug::SetMainThread();
  const auto id = engine::Debug::AddThreadedHandler([&](const std::string& t, const std::string&, engine::LogType type) {
    if (type == engine::LogType::Error) errors.push_back(t);
  });
  EXPECT_EQ(MD5Tool::GetObjectMD5(std::nullopt), "");
  // The handler captures the local vector by reference, so it is removed before that vector goes
  // away.
  engine::Debug::RemoveHandler(id);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "obj is Null !");
}

TEST(MD5ToolTest, HashFoldsTheDigest) {
  // MD5("abc") starts 90 01 50 98 3c d2: (2·0x90+0x01+0x50) + (2·0x01+0x50+0x98)<<8 + …
  EXPECT_EQ(MD5Tool::GetStringToHash("abc"), 1064627057);
  EXPECT_EQ(MD5Tool::GetHashMD5(peernet_test::Bytes("abc")), 1064627057);
  // Hashes the object bytes with their header, so it is a different input from the plain text
  // above.
  EXPECT_EQ(MD5Tool::GetObjectMD5Hash("abc"), MD5Tool::GetHashMD5(MD5Tool::Object2Bytes("abc")));
}

TEST(StringBytesConverterTest, Utf16LittleEndianBothWays) {
  EXPECT_EQ(StringBytesConverter::ConvertToBytes("A"), Hex("41 00"));
  // U+4E2D is one unit, low byte first; U+1F600 lies above U+FFFF and becomes the pair d83d de00.
  EXPECT_EQ(StringBytesConverter::ConvertToBytes("中\xF0\x9F\x98\x80"), Hex("2d 4e 3d d8 00 de"));
  EXPECT_EQ(StringBytesConverter::ConvertToString(Hex("2d 4e 3d d8 00 de")), "中\xF0\x9F\x98\x80");
  // The literal is split because A is a hex digit and would otherwise be read as part of the \xBD
  // escape.
  EXPECT_EQ(StringBytesConverter::ConvertToString(Hex("00 d8 41 00")), "\xEF\xBF\xBD" "A");  // lone surrogate
  // An odd byte count cannot be whole UTF-16 units.
  EXPECT_THROW(StringBytesConverter::ConvertToString(Hex("41 00 42")), std::invalid_argument);
}

}  // namespace
