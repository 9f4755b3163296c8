// Message compression (threshold in UTF-8 bytes, the "04gzip" form) and protection (DES-CBC under a fresh
// 8-digit key sealed with RSA; RSA-MD5 signed replies), checked against a key pair made by the fake server.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "fake_game_server.h"
#include "online/encryption.h"
#include "online/message_json.h"
#include "online/msg_compress.h"
#include "online_fixture.h"

namespace {

using online::DESservice;
using online::EncryptionService;
using online::MsgCompressGzip;
using online::RSAService;

TEST(MsgCompress, TheThresholdCountsUtf8Bytes) {
  struct Case {
    const char* name;
    std::string text;
    bool compressed;
  };
  std::string chinese;
  while (chinese.size() < 5120) chinese += "中";  // 1707 characters, 5121 bytes
  // The rows sit on both sides of the limit: 5119 bytes stay plain and 5120 are compressed, so the
  // limit itself is included. The Chinese text has only 1707 characters and would stay plain if
  // characters were counted.
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"5119 bytes", std::string(5119, 'a'), false},
      {"5120 bytes", std::string(5120, 'a'), true},
      {"fewer than 5120 characters but more bytes", chinese, true},
      {"a JSON text above the threshold", "{\"MT\":\"X\",\"v\":\"" + std::string(6000, 'z') + "\"}", true},
  };
  MsgCompressGzip gzip;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = gzip.CompressString(c.text);
    if (c.compressed) {
      EXPECT_EQ(out.substr(0, 6), "04gzip");
      // Base64 adds a third to the gzip data, so the result is shorter only because these texts
      // repeat so much.
      EXPECT_LT(out.size(), c.text.size());
      EXPECT_EQ(gzip.DecompressString(out), c.text);
    } else {
      EXPECT_EQ(out, c.text);
    }
  }
}

TEST(MsgCompress, TextWithoutThePrefixPassesUnchanged) {
  MsgCompressGzip gzip;
  // Several of these are shorter than the six-character prefix, and "99gzip" differs from it only
  // in the digits. None may be taken for compressed data.
  for (const std::string text : {"", "4", "{\"MT\":\"HB\"}", "99gzip", "-1x", "ab"}) EXPECT_EQ(gzip.DecompressString(text), text);
  // Once the prefix is there, the rest has to decode. A broken payload is an error and is not
  // handed back as plain text.
  EXPECT_ANY_THROW(gzip.DecompressString("04gzip!!!not base64"));
  EXPECT_ANY_THROW(gzip.DecompressString("04gzipAAAA"));  // Base64, but no gzip stream
}

TEST(Des, KnownAnswers) {
  // An ASSERT, because each check after it needs DES.
  ASSERT_TRUE(DESservice::Available()) << "the crypto library's legacy provider is needed for DES";
  // Reference values from the command-line tool: openssl enc -des-cbc -K <hex key> -iv <hex key>.
  EXPECT_EQ(DESservice::Encode("hello", "12345678"), "B31A98651AB0ABE4");
  // The text has 13 bytes and is padded to two 8-byte blocks, 16 bytes, which gives 32 hexadecimal
  // digits.
  EXPECT_EQ(DESservice::Encode("{\"MT\":\"Test\"}", "87654321"), "C96CB42F8CFA32352045DFEC5A3BB052");
  EXPECT_EQ(DESservice::Decode("C96CB42F8CFA32352045DFEC5A3BB052", "87654321"), "{\"MT\":\"Test\"}");
  // Only the first of the two blocks is given. It holds the eight characters {"MT":"T, whose last
  // byte is no valid padding length, and the failure shows as an empty string instead of an
  // exception.
  EXPECT_EQ(DESservice::Decode("C96CB42F8CFA3235", "87654321"), "");  // bad padding
  EXPECT_EQ(DESservice::Decode("ZZ", "87654321"), "");
  EXPECT_THROW(DESservice::Encode("x", "123"), online::EncryptionError);  // a key too short fails, no "xxxx"
}

class EncryptionTest : public testing_support::OnlineFixture {
 protected:
  // The server is used for its key pair and its framing, so TCP is off. Both statics live until
  // the process ends, so the key pair is generated once and shared by the tests of this fixture.
  static fakeserver::FakeGameServer& Keys() {
    static fakeserver::Options options = [] {
      fakeserver::Options o;
      o.tcp = false;
      o.sign = true;
      return o;
    }();
    static fakeserver::FakeGameServer server(options);
    return server;
  }
  // Sets the public half of the shared key pair before each test, so that what the client seals
  // can be opened with Keys().PrivateKeyXml().
  void SetUp() override {
    EncryptionService::SetPublicKey(Keys().PublicKeyXml());
    EncryptionService::SetIsSecret(true);
  }
  // A reply signed by the server's private key, in the server's own framing.
  std::string Signed(const std::string& msg) { return Keys().Frame(msg, 0); }
};

TEST_F(EncryptionTest, EncryptSealsAFreshKeyForEveryMessage) {
  const std::string text = "{\"Content\":\"{}\",\"MT\":\"UserLogout2Server\"}";
  std::set<std::string> keys;
  // Two rounds over the same text, so that a difference in the key cannot come from the message.
  for (int i = 0; i < 2; ++i) {
    const core::JsonObject sealed = online::message_json::ParseObject(EncryptionService::Encrypt(text));
    ASSERT_EQ(sealed.begin()->first, "securityKey");
    const std::string digits = RSAService::decriptByPrivateKey(sealed.at("securityKey").As<std::string>(), Keys().PrivateKeyXml());
    // The first digit is never 0, which puts the key between 10000000 and 99999999 and keeps it at
    // eight digits.
    EXPECT_TRUE(std::regex_match(digits, std::regex("[1-9][0-9]{7}"))) << digits;
    keys.insert(digits);
    const std::string data = sealed.at("securityData").As<std::string>();
    // One 8-byte DES block is 16 hexadecimal digits. This text has 41 bytes, so it is padded to 48
    // and gives 96 digits.
    EXPECT_EQ(data.size() % 16, 0u);
    EXPECT_TRUE(std::regex_match(data, std::regex("[0-9A-F]+")));
    EXPECT_EQ(DESservice::Decode(data, digits), text);
  }
  // The set drops duplicates, so a size of 2 means that the two messages had different keys.
  EXPECT_EQ(keys.size(), 2u);
}

TEST_F(EncryptionTest, ABadKeyFailsInsteadOfSendingAnEmptyKey) {
  // An empty text, a key without its parts, and a modulus that is not Base64. Each must raise the
  // error before any message is produced.
  for (const std::string key : {"", "<RSAKeyValue/>", "<RSAKeyValue><Modulus>@@</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>"}) {
    EncryptionService::SetPublicKey(key);
    EXPECT_THROW(EncryptionService::Encrypt("{}"), online::EncryptionError) << key;
  }
}

TEST_F(EncryptionTest, SignedRepliesAreVerified) {
  const std::string msg = "{\"MT\":\"UserLogin2Client\",\"Content\":\"{\\\"code\\\":0}\"}";
  const std::string reply = Signed(msg);
  // What comes back is the inner message alone, without the signature around it.
  EXPECT_EQ(EncryptionService::Decrypt(reply), msg);

  struct Case {
    const char* name;
    std::string text;
  };
  core::JsonObject tampered = online::message_json::ParseObject(reply);
  // Only the code inside the message changes, from 0 to 1. The signature is kept and now belongs
  // to a different text.
  tampered.at("msg") = engine::Value(std::string("{\"MT\":\"UserLogin2Client\",\"Content\":\"{\\\"code\\\":1}\"}"));
  core::JsonObject wrong_sign = online::message_json::ParseObject(reply);
  std::string sign = wrong_sign.at("sign").As<std::string>();
  // Swaps one character for another that is sure to differ. It is still a Base64 letter, so the
  // refusal comes from the verification and not from the decoding.
  sign[5] = sign[5] == 'A' ? 'B' : 'A';
  wrong_sign.at("sign") = engine::Value(sign);
  const std::vector<Case> refused = {
      {"changed message", online::message_json::Write(tampered)},
      {"wrong signature", online::message_json::Write(wrong_sign)},
      {"missing signature", msg},
      {"not JSON", "04gzip..."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_ANY_THROW(EncryptionService::Decrypt(c.text));
  }
  try {
    EncryptionService::Decrypt(online::message_json::Write(tampered));
    FAIL();
  } catch (const std::exception& e) {
    // rfind with start position 0 tests whether the text begins with this prefix. What follows the
    // prefix is left open.
    EXPECT_EQ(std::string(e.what()).rfind("签名验证失败 ", 0), 0u);
  }
  // Bad Base64 in the signature is an error of its own, raised as it is.
  EXPECT_ANY_THROW(RSAService::VerifySignedHash("x", "not base64!", Keys().PublicKeyXml()));
  // "AAAA" is valid Base64 for three bytes, far too short for a signature. That is a plain false,
  // not an exception.
  EXPECT_FALSE(RSAService::VerifySignedHash("x", "AAAA", Keys().PublicKeyXml()));
}

TEST_F(EncryptionTest, UnsignedRepliesPassOnlyAsHeartbeatsOrListedTypes) {
  EXPECT_EQ(EncryptionService::Decrypt("{\"MT\":\"HB\"}"), "{\"MT\":\"HB\"}");
  // The same text is refused here and accepted two lines later, so the list of types alone makes
  // the difference.
  EXPECT_ANY_THROW(EncryptionService::Decrypt("{\"MT\":\"Notice2Client\"}"));
  EncryptionService::SetUnsignedMessageTypes({"Notice2Client"});
  EXPECT_EQ(EncryptionService::Decrypt("{\"MT\":\"Notice2Client\"}"), "{\"MT\":\"Notice2Client\"}");
}

TEST_F(EncryptionTest, TheConfigIsReadOnceAndOnlyWhenPresent) {
  // SetUp has already set a key and the switch by hand. The reset drops both, so the next query
  // has to look for the config.
  EncryptionService::ResetForTests();
  EXPECT_FALSE(EncryptionService::IsSecret());  // no config: off

  EncryptionService::ResetForTests();
  core::FieldMap fields;
  fields.insert_or_assign("isSecret", core::SingleField(true));
  fields.insert_or_assign("publickey", core::SingleField(Keys().PublicKeyXml()));
  fields.insert_or_assign("unsignedTypes", core::SingleField(std::vector<std::string>{"A2Client", "B2Client"}));
  WriteConfig("EncryptionConfig", fields);
  EXPECT_TRUE(EncryptionService::IsSecret());
  // An unsigned reply of the second listed type passes, which shows that the whole list was read
  // from the config.
  EXPECT_EQ(EncryptionService::Decrypt("{\"MT\":\"B2Client\"}"), "{\"MT\":\"B2Client\"}");
  const std::string sealed = EncryptionService::Encrypt("{}");
  EXPECT_NE(sealed.find("securityKey"), std::string::npos);

  // Changing the config later has no effect.
  fields.insert_or_assign("isSecret", core::SingleField(false));
  WriteConfig("EncryptionConfig", fields);
  // Without clearing the cache, an old cached config could explain the result. With it cleared, a
  // second read would find false.
  core::ConfigManager::CleanCache();
  EXPECT_TRUE(EncryptionService::IsSecret());
}

}  // namespace
