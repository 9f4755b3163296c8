#pragma once
// CryptoTool: AES-256-CBC with PKCS#7 padding under a key and IV derived from a password and a salt.
//
// Derivation: PBKDF2 over HMAC-SHA1, 1000 iterations, password = its UTF-8 bytes, salt = the salt's 20
// ASCII bytes; the first 32 derived bytes are the key, the next 16 the IV. Every call starts from that
// same IV, so equal plaintexts give equal ciphertexts (the stored files rely on this being stable; it is
// obfuscation at rest, not protection against a reader who has the password).
//
// Encrypt and Decrypt of one instance hold its lock for their whole run, so one instance may be shared
// between threads. The cipher contexts are kept and re-armed with the key and IV for each call.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A failure of the cipher itself: a bad salt, or data that does not decrypt (wrong password or salt,
// damaged bytes: the padding check fails).
class CryptoError : public std::runtime_error {
 public:
  explicit CryptoError(const std::string& message) : std::runtime_error(message) {}
};

class CryptoTool {
 public:
  static constexpr std::size_t kSaltLength = 20;
  static constexpr int kIterations = 1000;
  static constexpr std::size_t kKeyLength = 32;
  static constexpr std::size_t kIvLength = 16;

  // Throws CryptoError "Invalid salt length. Must be 20" unless the salt has 20 characters.
  CryptoTool(std::string_view pw, std::string_view salt);
  ~CryptoTool();
  CryptoTool(const CryptoTool&) = delete;
  CryptoTool& operator=(const CryptoTool&) = delete;

  std::vector<std::uint8_t> Encrypt(std::span<const std::uint8_t> bytes);
  // Throws CryptoError when the padding of the last block is wrong.
  std::vector<std::uint8_t> Decrypt(std::span<const std::uint8_t> bytes);

 private:
  struct Context;
  std::vector<std::uint8_t> Run(std::span<const std::uint8_t> bytes, bool encrypt);
  Context& Transform(bool encrypt);  // caller holds cryptLock

  std::mutex cryptLock;  // serialises Encrypt and Decrypt on this instance, guards the contexts
  std::vector<std::uint8_t> key_;
  std::vector<std::uint8_t> iv_;
  std::unique_ptr<Context> currentEncryptor;
  std::unique_ptr<Context> currentDecryptor;
};

}  // namespace core
