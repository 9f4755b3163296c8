#pragma once
// Ciphers of data packets. MsgEncryptionRC4 is the one the stack has.
//
// RC4 keying: each session keeps a key index and the 16-byte key derived from it in its attributes
// "rc4_Index" and "rc4_Password". A session's first encrypted packet picks the index from the current
// local second; every later packet reuses it, and a received packet whose index differs replaces the
// stored pair (both directions share it). Each packet is [int32 index][RC4(key, data)] with a fresh
// RC4 state, so this is obfuscation, not confidentiality: see cipher_settings.h.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "peernet/byte_order.h"
#include "peernet/cipher_settings.h"
#include "peernet/session.h"

namespace peernet {

class MsgEncryptionBase {
 public:
  explicit MsgEncryptionBase(int securityLevel) : SecurityLevel(securityLevel) {}
  virtual ~MsgEncryptionBase() = default;

  const int SecurityLevel;

  virtual void Init(ByteOrder /*byteOrder*/) {}
  // Both return a new array and throw on failure.
  virtual std::vector<std::uint8_t> Encryption(Session& session, std::span<const std::uint8_t> datas) = 0;
  virtual std::vector<std::uint8_t> Decryption(Session& session, std::span<const std::uint8_t> datas) = 0;
  virtual void Release() {}
};

// The shared settings a key is derived with; the defaults are those of cipher_settings.h. Peers that
// agree on other values can set them, so the key material need not stay the built-in one.
struct Rc4KeySettings {
  std::string alphabet{cipher_settings::kRc4KeyAlphabet};
  std::int32_t randomA = cipher_settings::kRandomA;
  std::int32_t randomB = cipher_settings::kRandomB;
  std::int32_t randomC = cipher_settings::kRandomC;
};

class MsgEncryptionRC4 final : public MsgEncryptionBase {
 public:
  static constexpr std::string_view Key_Index = "rc4_Index";
  static constexpr std::string_view Key_Password = "rc4_Password";

  explicit MsgEncryptionRC4(int securityLevel = 0);

  void Init(ByteOrder byteOrder) override { byteOrder_ = byteOrder; }
  std::vector<std::uint8_t> Encryption(Session& session, std::span<const std::uint8_t> datas) override;
  // Throws when `datas` is shorter than the 4-byte index.
  std::vector<std::uint8_t> Decryption(Session& session, std::span<const std::uint8_t> datas) override;

  // The key of `index`: `n` characters of the alphabet chosen by FixRandom(seed), as their bytes.
  static std::vector<std::uint8_t> GetRandomKey(int n, std::int32_t seed, const Rc4KeySettings& settings = {});
  // The session's stored key when it belongs to `index`, else the key of `index`, stored with it.
  std::vector<std::uint8_t> GetPassword(Session& session, std::int32_t index) const;

  // Throws std::invalid_argument for an empty alphabet or a modulus of 0.
  void SetKeySettings(Rc4KeySettings settings);
  const Rc4KeySettings& KeySettings() const { return settings_; }

  static std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> pwd, std::span<const std::uint8_t> data);
  static std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> pwd, std::span<const std::uint8_t> data) {
    return Encrypt(pwd, data);
  }

  // Where the first key index's seed (a local second, 0–59) comes from; tests fix it. Empty: the clock.
  void SetSecondSource(std::function<int()> source) { secondSource_ = std::move(source); }

 private:
  ByteOrder byteOrder_ = ByteOrder::BigEndian;
  std::function<int()> secondSource_;
  Rc4KeySettings settings_;
};

}  // namespace peernet
