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
Key PasswordLocked(SessionAttributes& attrs, std::int32_t index) {
  const std::any* stored = attrs.Find(MsgEncryptionRC4::Key_Index);
  const std::any* key = attrs.Find(MsgEncryptionRC4::Key_Password);
  if (stored && key) {
    const auto* storedIndex = std::any_cast<std::int32_t>(stored);
    const auto* storedKey = std::any_cast<Key>(key);
    if (storedIndex && storedKey && *storedIndex != 0 && *storedIndex == index) return *storedKey;
  }
  Key fresh = MsgEncryptionRC4::GetRandomKey(cipher_settings::kRc4KeyLength, index);
  attrs.Set(MsgEncryptionRC4::Key_Index, index);
  attrs.Set(MsgEncryptionRC4::Key_Password, fresh);
  return fresh;
}

}  // namespace

MsgEncryptionRC4::MsgEncryptionRC4(int securityLevel) : MsgEncryptionBase(securityLevel) {}

std::vector<std::uint8_t> MsgEncryptionRC4::GetRandomKey(int n, std::int32_t seed) {
  FixRandom random(seed);
  std::vector<std::uint8_t> key;
  key.reserve(n > 0 ? static_cast<std::size_t>(n) : 0);
  const auto size = static_cast<std::int32_t>(cipher_settings::kRc4KeyAlphabet.size());
  for (int i = 0; i < n; ++i)
    key.push_back(static_cast<std::uint8_t>(cipher_settings::kRc4KeyAlphabet[random.GetFixRandom() % size]));
  return key;
}

std::vector<std::uint8_t> MsgEncryptionRC4::GetPassword(Session& session, std::int32_t index) {
  return session.WithAttributes([&](SessionAttributes& attrs) { return PasswordLocked(attrs, index); });
}

std::vector<std::uint8_t> MsgEncryptionRC4::Encrypt(std::span<const std::uint8_t> pwd,
                                                    std::span<const std::uint8_t> data) {
  return crypto::Rc4(pwd, data);
}

std::vector<std::uint8_t> MsgEncryptionRC4::Encryption(Session& session, std::span<const std::uint8_t> datas) {
  std::int32_t index = 0;
  const Key key = session.WithAttributes([&](SessionAttributes& attrs) {
    const std::any* stored = attrs.Find(Key_Index);
    const auto* storedIndex = stored ? std::any_cast<std::int32_t>(stored) : nullptr;
    if (storedIndex == nullptr) {
      const int second = secondSource_ ? secondSource_() : NetClock::LocalSecond();
      FixRandom random(second);
      index = random.GetFixRandom() % cipher_settings::kKeyIndexRange + 1;
    } else {
      index = *storedIndex;
    }
    return PasswordLocked(attrs, index);
  });
  std::vector<std::uint8_t> out(4);
  FastBitConverter::Store<std::uint32_t>(out.data(), static_cast<std::uint32_t>(index), byteOrder_);
  const Key body = Encrypt(key, datas);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<std::uint8_t> MsgEncryptionRC4::Decryption(Session& session, std::span<const std::uint8_t> datas) {
  if (datas.size() < 4) throw std::out_of_range("startIndex");
  const auto index = static_cast<std::int32_t>(FastBitConverter::Load<std::uint32_t>(datas.data(), byteOrder_));
  const Key key = GetPassword(session, index);
  return Decrypt(key, datas.subspan(4));
}

}  // namespace peernet
