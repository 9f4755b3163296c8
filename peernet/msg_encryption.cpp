/*
 * Encrypts and decrypts packets with RC4 under a key derived from a number, the index, that
 * travels in front of each packet. Encryption chooses or reuses the session's index, Decryption
 * reads it from the packet, and both get the key through PasswordLocked, which caches it in the
 * session's attributes. The key depends only on the index and the settings, so both ends need
 * equal settings and the same byte order.
 */
#include "peernet/msg_encryption.h"

#include <stdexcept>

#include "peernet/cipher_settings.h"
#include "peernet/crypto.h"
#include "peernet/endian_bit_converter.h"
#include "peernet/fix_random.h"
#include "peernet/net_clock.h"

namespace peernet {
namespace {

using Key = std::vector<std::uint8_t>;

// The key for `index` from the attributes, deriving and storing it when the index changed. The caller
// holds the session's attribute lock.
Key PasswordLocked(SessionAttributes& attrs, std::int32_t index, const Rc4KeySettings& settings) {
  const engine::Value* stored = attrs.Find(MsgEncryptionRC4::Key_Index);
  const engine::Value* key = attrs.Find(MsgEncryptionRC4::Key_Password);
  if (stored && key) {
    const auto* storedIndex = stored->TryGet<std::int32_t>();
    const auto* storedKey = key->TryGet<Key>();
    // Index 0 is not served from the cache; its key is derived again on each call.
    if (storedIndex && storedKey && *storedIndex != 0 && *storedIndex == index) return *storedKey;
  }
  Key fresh = MsgEncryptionRC4::GetRandomKey(cipher_settings::kRc4KeyLength, index, settings);
  // Index and key are replaced under the same lock, so another thread can't see the index of one
  // with the key of the other.
  attrs.Set(MsgEncryptionRC4::Key_Index, index);
  attrs.Set(MsgEncryptionRC4::Key_Password, fresh);
  return fresh;
}

}  // namespace

MsgEncryptionRC4::MsgEncryptionRC4(int securityLevel) : MsgEncryptionBase(securityLevel) {}

std::vector<std::uint8_t> MsgEncryptionRC4::GetRandomKey(int n, std::int32_t seed, const Rc4KeySettings& settings) {
  // The size is the divisor below, so an empty alphabet would divide by zero.
  if (settings.alphabet.empty()) throw std::invalid_argument("RC4 key alphabet is empty");
  FixRandom random(seed);
  random.SetFixRandomParm(settings.randomA, settings.randomB, settings.randomC);
  std::vector<std::uint8_t> key;
  key.reserve(n > 0 ? static_cast<std::size_t>(n) : 0);
  const auto size = static_cast<std::int32_t>(settings.alphabet.size());
  // Each draw picks one character: with the alphabet "abc", draws of 4, 0 and 5 give "bac". The
  // same seed and settings repeat the same draws.
  for (int i = 0; i < n; ++i) key.push_back(static_cast<std::uint8_t>(settings.alphabet[random.GetFixRandom() % size]));
  return key;
}

std::vector<std::uint8_t> MsgEncryptionRC4::GetPassword(Session& session, std::int32_t index) const {
  return session.WithAttributes([&](SessionAttributes& attrs) { return PasswordLocked(attrs, index, settings_); });
}

// Keys already stored in a session stay in use while its index is unchanged, so set this before
// the first packet.
void MsgEncryptionRC4::SetKeySettings(Rc4KeySettings settings) {
  // The upper limit exists because GetRandomKey holds the size in an int32.
  if (settings.alphabet.empty() || settings.alphabet.size() > 0x7FFFFFFF)
    throw std::invalid_argument("RC4 key alphabet must not be empty");
  if (settings.randomC == 0) throw std::invalid_argument("FixRandom: the modulus must not be 0");
  settings_ = std::move(settings);
}

std::vector<std::uint8_t> MsgEncryptionRC4::Encrypt(std::span<const std::uint8_t> pwd,
                                                    std::span<const std::uint8_t> data) {
  // RC4 XORs the data with a key stream, so the same call also decrypts and the length stays the
  // same.
  return crypto::Rc4(pwd, data);
}

std::vector<std::uint8_t> MsgEncryptionRC4::Encryption(Session& session, std::span<const std::uint8_t> datas) {
  std::int32_t index = 0;
  // Choosing the index and storing its key happen under one lock. Otherwise two threads sending a
  // session's first packets could choose different indexes.
  const Key key = session.WithAttributes([&](SessionAttributes& attrs) {
    const engine::Value* stored = attrs.Find(Key_Index);
    const auto* storedIndex = stored ? stored->TryGet<std::int32_t>() : nullptr;
    if (storedIndex == nullptr) {
      const int second = secondSource_ ? secondSource_() : NetClock::LocalSecond();
      FixRandom random(second);
      random.SetFixRandomParm(settings_.randomA, settings_.randomB, settings_.randomC);
      // Adding 1 moves the remainder of a non-negative draw away from 0, the value PasswordLocked
      // does not cache.
      index = random.GetFixRandom() % cipher_settings::kKeyIndexRange + 1;
    } else {
      index = *storedIndex;
    }
    return PasswordLocked(attrs, index, settings_);
  });
  std::vector<std::uint8_t> out(4);
  // In big-endian order index 5 is written as 00 00 00 05, so a packet is 4 bytes longer than its
  // data.
  FastBitConverter::Store<std::uint32_t>(out.data(), static_cast<std::uint32_t>(index), byteOrder_);
  const Key body = Encrypt(key, datas);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<std::uint8_t> MsgEncryptionRC4::Decryption(Session& session, std::span<const std::uint8_t> datas) {
  // Guards the 4-byte read below. A packet of exactly 4 bytes passes and has empty data.
  if (datas.size() < 4) throw std::out_of_range("startIndex");
  const auto index = static_cast<std::int32_t>(FastBitConverter::Load<std::uint32_t>(datas.data(), byteOrder_));
  const Key key = GetPassword(session, index);
  return Decrypt(key, datas.subspan(4));
}

}  // namespace peernet
