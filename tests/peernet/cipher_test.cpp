/*
 * Checks the RC4 packet cipher from the bottom up: the plain cipher, the repeatable random
 * generator, the key derived from an index, and then whole packets between two sessions. A packet
 * is a 4-byte key index followed by the RC4 body. The sender picks the index from its clock on the
 * first packet and stores index and key in the session; the receiver rebuilds the key from the
 * index it reads and stores the same pair. Both ends therefore need the same byte order and key
 * settings.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "peernet/cipher_settings.h"
#include "peernet/fix_random.h"
#include "peernet/msg_encryption.h"
#include "test_bytes.h"

namespace {

using peernet::FixRandom;
using peernet::MsgEncryptionRC4;
using peernet::Session;
using peernet_test::Bytes;
using peernet_test::Hex;
using peernet_test::ToHex;

TEST(Rc4Test, PublishedVectors) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const std::vector<Case> cases = {
      {"Key", "Plaintext", "bb f3 16 e8 d9 40 af 0a d3"},
      {"Wiki", "pedia", "10 21 bf 04 20"},
      {"Secret", "Attack at dawn", "45 a0 1f 64 5f c3 5b 38 35 52 54 4b 9b f5"},
  };
  for (const auto& c : cases) {
    // Key and text are passed as raw bytes, without an index in front; that is added by the
    // session methods tested further down.
    const auto out = MsgEncryptionRC4::Encrypt(Bytes(c.key), Bytes(c.plain));
    EXPECT_EQ(ToHex(out), c.cipher) << c.key;
    EXPECT_EQ(MsgEncryptionRC4::Decrypt(Bytes(c.key), out), Bytes(c.plain));
  }
  // RFC 6229, 40-bit key 0102030405: the first 16 keystream bytes (offset 0, nothing dropped).
  EXPECT_EQ(ToHex(MsgEncryptionRC4::Encrypt(Hex("0102030405"), std::vector<std::uint8_t>(16))),
            "b2 39 63 05 f0 3d c0 27 cc c3 52 4a 0a 11 18 a8");
  EXPECT_TRUE(MsgEncryptionRC4::Encrypt(Bytes("k"), {}).empty());
  // The key schedule cycles through the key bytes, so it cannot work with none.
  EXPECT_THROW(MsgEncryptionRC4::Encrypt({}, Bytes("x")), std::invalid_argument);
}

TEST(Rc4Test, KeysLongerThanTheStateUseTheirFirst256Bytes) {
  std::vector<std::uint8_t> key(300);
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7 + 1);
  // The state has 256 entries and the schedule takes one key byte per entry, so bytes from
  // position 256 on are never reached.
  const std::vector<std::uint8_t> first(key.begin(), key.begin() + 256);
  const auto plain = Bytes("longer keys are legal RC4 keys");
  const auto out = MsgEncryptionRC4::Encrypt(key, plain);
  EXPECT_EQ(out, MsgEncryptionRC4::Encrypt(first, plain));
  EXPECT_NE(out, plain);
  EXPECT_EQ(MsgEncryptionRC4::Decrypt(key, out), plain);
  // A short key repeated past 256 bytes is that short key: the schedule cycles through either alike.
  std::vector<std::uint8_t> repeated;
  while (repeated.size() < 512) repeated.insert(repeated.end(), {'K', 'e', 'y'});
  // Three bytes at a time, the loop stops at 513; the result equals the vector for "Key" above.
  EXPECT_EQ(ToHex(MsgEncryptionRC4::Encrypt(repeated, Bytes("Plaintext"))), "bb f3 16 e8 d9 40 af 0a d3");
}

TEST(FixRandomTest, SequenceWrapsAndKeepsItsSign) {
  FixRandom r(7);
  // These numbers are part of the protocol: both ends derive keys from this sequence, so a change
  // in the arithmetic breaks decryption between them.
  EXPECT_EQ(r.GetFixRandom(), 865315532);
  EXPECT_EQ(r.GetFixRandom(), 642641643);
  EXPECT_EQ(r.GetFixRandom(), 2101574584);
  FixRandom negative(-5);
  EXPECT_EQ(negative.GetFixRandom(), 1222596584);
  EXPECT_EQ(negative.GetFixRandom(), 112112127);

  FixRandom same(5);
  // An empty range returns its lower bound without drawing a number, so the seed stays at 5.
  EXPECT_EQ(same.Range(5, 5), 5);
  EXPECT_EQ(same.Seed(), 5);  // not advanced
  for (int i = 0; i < 100; ++i) {
    const int v = same.Range(-3, 4);
    // The lower bound is included and the upper one is not, also when the range crosses zero.
    EXPECT_GE(v, -3);
    EXPECT_LT(v, 4);
  }
  const int wide = same.Range(INT32_MIN, INT32_MAX);  // the span does not fit 32 bits
  EXPECT_LT(wide, INT32_MAX);

  FixRandom custom(INT32_MIN);
  // A divisor of zero is refused when it is set, before a draw could divide by it.
  EXPECT_THROW(custom.SetFixRandomParm(1, 0, 0), std::invalid_argument);
  custom.SetFixRandomParm(1, 0, -1);  // INT32_MIN % -1 overflows in 32 bits: must stay defined
  EXPECT_EQ(custom.GetFixRandom(), 0);
}

TEST(Rc4KeyTest, KeysComeFromTheSharedSettings) {
  const auto key = MsgEncryptionRC4::GetRandomKey(16, 1);
  // Indexes 1 and 999998 are the two ends of the range a sender can pick. The texts are fixed
  // because the peer gets just the index and must arrive at the same key.
  EXPECT_EQ(std::string(key.begin(), key.end()), "shX0A8oJYxoVs2wV");
  const auto last = MsgEncryptionRC4::GetRandomKey(16, 999998);
  EXPECT_EQ(std::string(last.begin(), last.end()), "V1mPKR2DG3eFpLUP");
  EXPECT_EQ(MsgEncryptionRC4::GetRandomKey(16, 42), MsgEncryptionRC4::GetRandomKey(16, 42));
  EXPECT_EQ(std::set<char>(peernet::cipher_settings::kRc4KeyAlphabet.begin(),
                           peernet::cipher_settings::kRc4KeyAlphabet.end())
                .size(),
            60u);
}

// Two ciphers with different fixed seconds, each with its own session. If the receiver used its
// own clock for an answer, the index in front would differ and the test would see it.
class Rc4SessionTest : public ::testing::Test {
 protected:
  Rc4SessionTest() {
    sender.SetSecondSource([] { return 7; });
    receiver.SetSecondSource([] { return 30; });
  }
  MsgEncryptionRC4 sender;
  MsgEncryptionRC4 receiver;
  Session a{1};
  Session b{2};
};

TEST_F(Rc4SessionTest, FirstPacketPicksTheIndexAndLaterPacketsKeepIt) {
  const auto plain = Bytes("hello peer");
  // No index is stored in the session yet, so this call chooses one and saves it together with its
  // key.
  const auto first = sender.Encryption(a, plain);
  // FixRandom(7) gives 865315532; 865315532 mod 999998 + 1 = 317263 = 0x0004d74f.
  EXPECT_EQ(ToHex(std::span(first).first(4)), "00 04 d7 4f");
  EXPECT_EQ(a.GetAttribute(MsgEncryptionRC4::Key_Index).As<std::int32_t>(), 317263);
  const auto key = a.GetAttribute(MsgEncryptionRC4::Key_Password).As<std::vector<std::uint8_t>>();
  EXPECT_EQ(std::string(key.begin(), key.end()), "E7feCmEb5ynNnZAy");
  // RC4 keeps the length, so the packet grows by the index alone.
  EXPECT_EQ(first.size(), plain.size() + 4);

  const auto second = sender.Encryption(a, plain);
  EXPECT_EQ(second, first);  // same index, fresh RC4 state per packet: same bytes

  // Session b knew no key; the index at the front of the packet is enough to derive it.
  EXPECT_EQ(receiver.Decryption(b, first), plain);
  EXPECT_EQ(b.GetAttribute(MsgEncryptionRC4::Key_Index).As<std::int32_t>(), 317263);
  // The receiver now answers with the sender's index, whatever its own clock says.
  const auto reply = receiver.Encryption(b, Bytes("answer"));
  EXPECT_EQ(ToHex(std::span(reply).first(4)), "00 04 d7 4f");
  EXPECT_EQ(sender.Decryption(a, reply), Bytes("answer"));
}

// The index is a remainder of 999998 plus 1, which gives 1 to 999998. The loop tries the 60 values
// a clock second can have, with a new cipher and session for each so that no stored index is
// reused.
TEST_F(Rc4SessionTest, IndexStaysInRangeForEverySecond) {
  for (int second = 0; second < 60; ++second) {
    MsgEncryptionRC4 cipher;
    cipher.SetSecondSource([second] { return second; });
    Session s(second);
    cipher.Encryption(s, Bytes("x"));
    const auto index = s.GetAttribute(MsgEncryptionRC4::Key_Index).As<std::int32_t>();
    EXPECT_GE(index, 1);
    EXPECT_LE(index, 999998);
  }
}

TEST_F(Rc4SessionTest, ChangedIndexDecryptsToOtherBytesAndIsFollowed) {
  const auto plain = Bytes("counter and body");
  auto packet = sender.Encryption(a, plain);
  // The last index byte goes from 0x4f to 0x4e, so the receiver derives the key for 317262 instead
  // of 317263. No error is raised: the body decrypts with the wrong key to other bytes of the same
  // length.
  packet[3] ^= 0x01;  // the index, changed in transit
  const auto garbled = receiver.Decryption(b, packet);
  EXPECT_NE(garbled, plain);
  EXPECT_EQ(garbled.size(), plain.size());
  EXPECT_EQ(b.GetAttribute(MsgEncryptionRC4::Key_Index).As<std::int32_t>(), 317262);

  // A received index replaces the stored pair on the sending side too.
  const auto other = Hex("00 00 00 05");
  std::vector<std::uint8_t> fromPeer = other;
  // Builds a peer's packet by hand for index 5: the index in big-endian order, then the body under
  // that index's key.
  const auto key5 = MsgEncryptionRC4::GetRandomKey(16, 5);
  const auto body = MsgEncryptionRC4::Encrypt(key5, Bytes("hi"));
  fromPeer.insert(fromPeer.end(), body.begin(), body.end());
  EXPECT_EQ(sender.Decryption(a, fromPeer), Bytes("hi"));
  // The session first held 317263; after the received packet it holds 5, and the next packet sent
  // must carry that.
  const auto next = sender.Encryption(a, Bytes("x"));
  EXPECT_EQ(ToHex(std::span(next).first(4)), "00 00 00 05");
}

TEST_F(Rc4SessionTest, ShortContentsAreAnError) {
  // Three bytes cannot hold the index. Exactly four, as in the next check, are a valid packet with
  // an empty body.
  EXPECT_THROW(receiver.Decryption(b, Hex("00 00 01")), std::out_of_range);
  EXPECT_EQ(receiver.Decryption(b, Hex("00 00 00 01")), std::vector<std::uint8_t>{});
}

TEST_F(Rc4SessionTest, LittleEndianIndex) {
  MsgEncryptionRC4 little;
  little.Init(peernet::ByteOrder::LittleEndian);
  little.SetSecondSource([] { return 7; });
  Session s(3);
  const auto out = little.Encryption(s, Bytes("x"));
  // The same index as in the big-endian test, 0x0004d74f, with its bytes reversed. The order
  // affects the index field and not the RC4 body, and the decrypting side must be initialised with
  // the same one.
  EXPECT_EQ(ToHex(std::span(out).first(4)), "4f d7 04 00");
  MsgEncryptionRC4 back;
  back.Init(peernet::ByteOrder::LittleEndian);
  Session t(4);
  EXPECT_EQ(back.Decryption(t, out), Bytes("x"));
}

TEST_F(Rc4SessionTest, SendAndReceiveThreadsShareOneSession) {
  // The index and its key are stored as a pair under the session's lock: whatever the interleaving,
  // every packet decrypts with the key of the index it carries.
  Session shared(9);
  // Atomic because both threads may count a failure.
  std::atomic<int> bad{0};
  std::jthread sending([&] {
    for (int i = 0; i < 300; ++i) {
      const auto p = sender.Encryption(shared, Bytes("payload"));
      // A new session per packet keeps this check from writing to the shared one, so the shared
      // pair is changed just by the sending cipher and by the other thread.
      Session check(100);
      if (receiver.Decryption(check, p) != Bytes("payload")) ++bad;
    }
  });
  std::jthread receiving([&] {
    for (int i = 0; i < 300; ++i) {
      std::vector<std::uint8_t> packet = Hex("00 00 00 00");
      // The index cycles through 1 to 5, so the stored pair keeps changing while the first thread
      // reads it.
      packet[3] = static_cast<std::uint8_t>(1 + i % 5);
      const auto k = MsgEncryptionRC4::GetRandomKey(16, packet[3]);
      const auto body = MsgEncryptionRC4::Encrypt(k, Bytes("in"));
      packet.insert(packet.end(), body.begin(), body.end());
      if (receiver.Decryption(shared, packet) != Bytes("in")) ++bad;
    }
  });
  // Joined by hand because the jthread destructors would run after the count has been read.
  sending.join();
  receiving.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace

namespace {

// The settings hold the key alphabet and the three numbers of the generator. Two ciphers with
// equal settings understand each other, while one with the built-in settings derives another key
// from the same index.
TEST(Rc4KeySettingsTest, BothEndsMustShareTheSettings) {
  peernet::Rc4KeySettings other;
  other.alphabet = "ABCDEFGHIJ";
  other.randomA = 48271;
  other.randomB = 0;
  other.randomC = 2147483647;

  MsgEncryptionRC4 a, b, stock;
  a.SetKeySettings(other);
  b.SetKeySettings(other);
  a.SetSecondSource([] { return 3; });
  // One session per cipher: a stored index and key from one must not help another.
  Session sa(1), sb(2), sc(3);
  const auto packet = a.Encryption(sa, Bytes("shared settings"));
  EXPECT_EQ(b.Decryption(sb, packet), Bytes("shared settings"));
  EXPECT_NE(stock.Decryption(sc, packet), Bytes("shared settings"));  // the built-in settings differ
  const auto key = MsgEncryptionRC4::GetRandomKey(16, 5, other);
  for (auto ch : key) EXPECT_NE(other.alphabet.find(static_cast<char>(ch)), std::string::npos);

  // Starts from valid defaults and spoils one field, so the exception can come from nothing else;
  // the next case does the same with the divisor.
  peernet::Rc4KeySettings empty;
  empty.alphabet.clear();
  EXPECT_THROW(a.SetKeySettings(empty), std::invalid_argument);
  peernet::Rc4KeySettings zero;
  zero.randomC = 0;
  EXPECT_THROW(a.SetKeySettings(zero), std::invalid_argument);
  // The settings are checked before they are stored, so a refused set leaves the previous one in
  // use.
  EXPECT_EQ(a.KeySettings().alphabet, "ABCDEFGHIJ");  // unchanged by the refused settings
}

}  // namespace
