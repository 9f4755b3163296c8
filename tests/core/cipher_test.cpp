// The AES tool, the keychain files and the two scrambling streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "core/crypto/cipher_settings.h"
#include "core/crypto/crypto_tool.h"
#include "core/crypto/keychain.h"
#include "core/crypto/scramble_streams.h"
#include "engine/base/application.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters as raw bytes, without a terminator.
Bytes Of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Writes two digits per byte, high half first: 0x2d gives digits[2] and digits[13], so "2d".
std::string Hex(const Bytes& b) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (auto v : b) {
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

// Binary mode matters because the tests compare and count encrypted bytes.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr const char* kPassword = "Pl5w2lD1uhs07dEaixa1";
// Exactly 20 characters long, the only length the tool accepts; the expected ciphertexts below
// also depend on this text.
constexpr const char* kSalt = "planet.keychain.salt";

TEST(CryptoTool, SaltMustHaveTwentyCharacters) {
  // Tests one below and one above the required 20, and the empty salt.
  for (std::string salt : {std::string(19, 's'), std::string(21, 's'), std::string()}) {
    try {
      core::CryptoTool tool(kPassword, salt);
      // Reached only if the constructor did not throw; it records the failure and the loop goes on
      // to the next salt.
      ADD_FAILURE() << "accepted a salt of " << salt.size();
    } catch (const core::CryptoError& e) {
      EXPECT_STREQ(e.what(), "Invalid salt length. Must be 20");
    }
  }
  EXPECT_NO_THROW(core::CryptoTool(kPassword, std::string(20, 's')));
}

// Ciphertexts computed independently (PBKDF2 from Python's hashlib, AES-256-CBC from the openssl tool):
// they pin the derivation, the key/IV split and the padding.
TEST(CryptoTool, MatchesIndependentlyComputedCiphertexts) {
  core::CryptoTool tool(kPassword, kSalt);
  EXPECT_EQ(Hex(tool.Encrypt(Of("hello keychain"))), "2dfba1871d9254573de1c4045251fd36");
  // Empty input still gives one full block of 16 bytes, made of padding alone.
  EXPECT_EQ(Hex(tool.Encrypt({})), "1efed1ac8aac9ae589a5ab81e25f4f36");
}

TEST(CryptoTool, RoundTripsAndPadsToWholeBlocks) {
  core::CryptoTool tool(kPassword, kSalt);
  struct Case {
    std::size_t plain;
    std::size_t cipher;
  };
  // Padding is always added, even to whole blocks, so the size is (n / 16 + 1) * 16: 16 bytes give
  // 32, and 1000 bytes give 63 * 16 = 1008.
  for (Case c : {Case{0, 16}, Case{15, 16}, Case{16, 32}, Case{17, 32}, Case{1000, 1008}}) {
    Bytes plain(c.plain);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
    Bytes cipher = tool.Encrypt(plain);
    EXPECT_EQ(cipher.size(), c.cipher) << c.plain;
    EXPECT_EQ(tool.Decrypt(cipher), plain) << c.plain;
    // Every call starts from the same IV.
    EXPECT_EQ(tool.Encrypt(plain), cipher) << c.plain;
  }
}

TEST(CryptoTool, WrongPasswordOrDamagedDataFailsThePaddingCheck) {
  core::CryptoTool tool(kPassword, kSalt);
  core::CryptoTool other("AnotherPassword12345", kSalt);
  Bytes cipher = tool.Encrypt(Of("a secret value"));
  // A wrong key is noticed only through the padding, which can match by chance. Changing the
  // passwords, the salt or the text can therefore turn this throw into a result of meaningless
  // bytes.
  EXPECT_THROW(other.Decrypt(cipher), core::CryptoError);
  // The plain text has 14 bytes and the cipher 16, so the cut leaves 15, which is not a whole
  // block.
  Bytes cut(cipher.begin(), cipher.end() - 1);
  EXPECT_THROW(tool.Decrypt(cut), core::CryptoError);
  // The tool stays usable after a failure.
  EXPECT_EQ(tool.Decrypt(cipher), Of("a secret value"));
}

TEST(CryptoTool, OneInstanceServesSeveralThreads) {
  core::CryptoTool tool(kPassword, kSalt);
  const Bytes plain = Of("shared between threads, 33 bytes");
  const Bytes expected = tool.Encrypt(plain);
  // Each thread counts in its own element, so the counters need no lock.
  std::vector<int> bad(4, 0);
  {
    // The jthreads join when this scope closes, so the counters are final before they are checked.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < 200; ++i) {
          if (tool.Encrypt(plain) != expected || tool.Decrypt(expected) != plain) ++bad[t];
        }
      });
    }
  }
  for (int b : bad) EXPECT_EQ(b, 0);
}

// The cipher settings and the data root are process-wide. The constructor sets both for the test
// and the destructor resets them, so a changed password or salt does not reach the next test.
class KeychainTest : public ::testing::Test {
 protected:
  KeychainTest() {
    engine::Application::ResetForTests();
    engine::Application::SetDataRoot(dir.Path());
    core::CipherSettings::Set({kPassword, kSalt, 0x5A});
  }
  ~KeychainTest() override {
    core::CipherSettings::Reset();
    engine::Application::ResetForTests();
  }
  testing_support::TempDir dir;
  testing_support::LogCapture log;
};

TEST_F(KeychainTest, SetGetDelete) {
  // A key that was never set gives an empty string and logs nothing.
  EXPECT_EQ(core::Keychain::GetValue("token"), "");
  EXPECT_TRUE(log.Lines().empty());

  core::Keychain::SetValue("token", "värde 値");
  std::filesystem::path file = core::Keychain::GetPath("token");
  EXPECT_EQ(file, std::filesystem::path(engine::Application::PersistentDataPath()) / "keychain-token.dat");
  ASSERT_TRUE(std::filesystem::exists(file));
  // Searches for the UTF-8 bytes of the text's start. The hex escape ends before the "r", which is
  // not a hex digit.
  EXPECT_EQ(ReadFile(file).find("v\xc3\xa4rde"), std::string::npos);  // not stored in clear
  EXPECT_EQ(core::Keychain::GetValue("token"), "värde 値");

  // An empty value reads back just like a missing key, so GetValue alone cannot tell the two
  // apart.
  core::Keychain::SetValue("token", "");
  EXPECT_EQ(core::Keychain::GetValue("token"), "");
  core::Keychain::DeleteValue("token");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(core::Keychain::GetValue("token"), "");
  core::Keychain::DeleteValue("token");  // nothing to delete: no error
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(KeychainTest, OtherPasswordGivesEmptyWithALogThatHoldsNoSecret) {
  core::Keychain::SetValue("k", "the value");
  // The settings take effect on the next call, so the file written with the first password is now
  // read with another.
  core::CipherSettings::Set({"AnotherPassword12345", kSalt, 0x5A});
  EXPECT_EQ(core::Keychain::GetValue("k"), "");
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("Keychain GetValue failed"), std::string::npos);
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find("AnotherPassword12345"), std::string::npos);
    EXPECT_EQ(line.text.find(kPassword), std::string::npos);
    EXPECT_EQ(line.text.find("the value"), std::string::npos);
  }
  // A failed read leaves the file as it was; with the right password back, the value can be read
  // again.
  core::CipherSettings::Set({kPassword, kSalt, 0x5A});
  EXPECT_EQ(core::Keychain::GetValue("k"), "the value");
}

TEST_F(KeychainTest, BadSaltSettingIsLoggedNotThrown) {
  core::CipherSettings::Set({kPassword, "short", 0x5A});
  core::Keychain::SetValue("k", "v");
  // No file was written, so reading finds nothing before it needs the cipher.
  EXPECT_EQ(core::Keychain::GetValue("k"), "");
  EXPECT_FALSE(std::filesystem::exists(core::Keychain::GetPath("k")));
  // The one error comes from SetValue, since the later read fails silently on the missing file.
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_TRUE(log.Contains("Invalid salt length. Must be 20"));
}

TEST_F(KeychainTest, KeyWithAPathSeparatorIsRefused) {
  core::Keychain::SetValue("../escape", "v");
  core::Keychain::SetValue("a/b", "v");
  EXPECT_EQ(core::Keychain::GetValue("../escape"), "");
  // Two writes and one read are refused, and each logs its own error.
  EXPECT_EQ(log.Errors().size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "escape.dat"));
  // Walks the whole data root, so a file written under any other name would be found as well.
  for (auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

class StreamTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  // Must stay declared after dir, because members are initialised in declaration order and this
  // path is built from the directory.
  std::filesystem::path file = dir.Path() / "stream.bin";
};

TEST_F(StreamTest, XorScramblesOnWriteAndUnscramblesOnRead) {
  Bytes written{0x00, 0x01};
  {
    // The stream lives in its own scope, so it is closed and the bytes are in the file before the
    // file is read.
    core::XorEncyptStream out(file, core::FileMode::Create, 0x5A);
    // Each byte is XORed with the key: 0x00 becomes 0x5A and 0x01 becomes 0x5B.
    out.Write(written, 0, 2);
  }
  // The caller's buffer was scrambled in place.
  EXPECT_EQ(written, (Bytes{0x5A, 0x5B}));
  EXPECT_EQ(ReadFile(file), std::string("\x5A\x5B"));

  core::XorEncyptStream in(file, core::FileMode::Open, 0x5A);
  Bytes buffer{0xEE, 0xEE, 0xEE, 0xEE};
  // Asks for three bytes from index 1, but the file holds two, so the call returns 2 and fills
  // indexes 1 and 2. At the end of the file the next read returns 0.
  EXPECT_EQ(in.Read(buffer, 1, 3), 2);
  // Only the bytes read change.
  EXPECT_EQ(buffer, (Bytes{0xEE, 0x00, 0x01, 0xEE}));
  EXPECT_EQ(in.Read(buffer, 0, 4), 0);
}

TEST_F(StreamTest, XorDoesNotDependOnThePosition) {
  Bytes data = Of("position independent");
  {
    core::XorEncyptStream out(file, core::FileMode::Create);
    // Write scrambles the buffer it is given, so a copy is written and data stays intact for the
    // comparison.
    Bytes copy = data;
    out.Write(copy, 0, 8);
    out.Write(copy, 8, static_cast<int>(copy.size()) - 8);
  }
  core::XorEncyptStream in(file, core::FileMode::Open);
  // With no key passed, the stream takes the one from the current cipher settings.
  EXPECT_EQ(in.KEY, core::CipherSettings::Current().scramble_key);
  // Reading from the middle works because each byte depends only on the key. From position 9 of
  // 20, the remaining 11 bytes spell "independent".
  in.Seek(9, core::SeekOrigin::Begin);
  Bytes tail(data.size() - 9);
  ASSERT_EQ(in.Read(tail, 0, static_cast<int>(tail.size())), static_cast<int>(tail.size()));
  EXPECT_EQ(tail, Bytes(data.begin() + 9, data.end()));
}

TEST_F(StreamTest, OffsetStreamPrefixesEveryWrite) {
  Bytes five = Of("12345");
  {
    core::OffsetEncyptStream out(file, core::FileMode::Create);
    out.Write(five, 0, 5);
    out.Write(five, 0, 5);
  }
  std::string stored = ReadFile(file);
  // Each write puts 13 bytes in front of its data, so two writes of 5 give 2 * (13 + 5) = 36. The
  // second text starts at 18 + 13 = 31.
  ASSERT_EQ(stored.size(), 36u);
  EXPECT_EQ(stored.substr(13, 5), "12345");
  EXPECT_EQ(stored.substr(31, 5), "12345");
  EXPECT_EQ(five, Of("12345"));  // the caller's buffer is left alone
}

TEST_F(StreamTest, BadRangesAndFileErrorsThrow) {
  core::FileStream out(file, core::FileMode::Create);
  Bytes buffer(4);
  // Offset 2 plus count 3 passes the end of the 4-byte buffer. The refused calls write nothing, so
  // the length stays 0.
  EXPECT_THROW(out.Write(buffer, 2, 3), std::out_of_range);
  EXPECT_THROW(out.Write(buffer, -1, 1), std::out_of_range);
  EXPECT_THROW(out.Read(buffer, 0, 5), std::out_of_range);
  EXPECT_EQ(out.Length(), 0);
  // Open needs an existing file, while CreateNew refuses one; the stream above has already created
  // the file used on the next line.
  EXPECT_THROW(core::XorEncyptStream(dir.Path() / "missing.bin", core::FileMode::Open), std::system_error);
  EXPECT_THROW(core::FileStream(file, core::FileMode::CreateNew), std::system_error);
}

}  // namespace
