/*
 * Derives a key and IV once in the constructor, then runs each Encrypt or Decrypt as a complete
 * cipher operation in Run. Transform supplies a separate OpenSSL context per direction, made on
 * first use and kept for later calls. Failures surface as CryptoError.
 */
#include "core/crypto/crypto_tool.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>

#include "platform/openssl.h"

namespace core {

// Owns one OpenSSL context. The allocation can fail and leave ctx null, which Transform checks
// before handing it out.
struct CryptoTool::Context {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~Context() { EVP_CIPHER_CTX_free(ctx); }
};

CryptoTool::CryptoTool(std::string_view pw, std::string_view salt) {
  if (salt.size() != kSaltLength) throw CryptoError("Invalid salt length. Must be 20");
  platform::UseOpenSsl();
  // Key and IV come from a single 48-byte derivation: bytes 0 to 31 are the key, 32 to 47 the IV.
  std::vector<std::uint8_t> derived(kKeyLength + kIvLength);
  if (PKCS5_PBKDF2_HMAC_SHA1(pw.data(), static_cast<int>(pw.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                             static_cast<int>(salt.size()), kIterations, static_cast<int>(derived.size()),
                             derived.data()) != 1) {
    throw CryptoError(platform::OpenSslErrorText("key derivation failed"));
  }
  key_.assign(derived.begin(), derived.begin() + kKeyLength);
  iv_.assign(derived.begin() + kKeyLength, derived.end());
  // OPENSSL_cleanse is used because a plain memset of a buffer about to be freed may be optimised
  // away. The member copies are wiped in the destructor.
  OPENSSL_cleanse(derived.data(), derived.size());
}

CryptoTool::~CryptoTool() {
  OPENSSL_cleanse(key_.data(), key_.size());
  OPENSSL_cleanse(iv_.data(), iv_.size());
}

std::vector<std::uint8_t> CryptoTool::Encrypt(std::span<const std::uint8_t> bytes) {
  std::lock_guard guard(cryptLock);
  return Run(bytes, true);
}

std::vector<std::uint8_t> CryptoTool::Decrypt(std::span<const std::uint8_t> bytes) {
  std::lock_guard guard(cryptLock);
  return Run(bytes, false);
}

CryptoTool::Context& CryptoTool::Transform(bool encrypt) {
  auto& current = encrypt ? currentEncryptor : currentDecryptor;
  if (!current || current->ctx == nullptr) {
    current = std::make_unique<Context>();
    if (current->ctx == nullptr) {
      // Drops the unusable holder, so the next call tries the allocation again.
      current.reset();
      throw CryptoError(platform::OpenSslErrorText("cannot make a cipher context"));
    }
  }
  return *current;
}

std::vector<std::uint8_t> CryptoTool::Run(std::span<const std::uint8_t> bytes, bool encrypt) {
  // OpenSSL takes lengths as int; the margin of two blocks keeps the padded output length within
  // int as well.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX) - 2 * kIvLength) throw CryptoError("block too large to encrypt");
  Context& transform = Transform(encrypt);
  // Re-arming with key and IV resets the context: every call starts from the same IV.
  if (EVP_CipherInit_ex(transform.ctx, EVP_aes_256_cbc(), nullptr, key_.data(), iv_.data(), encrypt ? 1 : 0) != 1) {
    throw CryptoError(platform::OpenSslErrorText("cipher set-up failed"));
  }
  // Leaves room for one extra block: PKCS#7 always pads, so 16 bytes encrypt to 32 and 5 bytes to
  // 16.
  std::vector<std::uint8_t> out(bytes.size() + kIvLength);
  int written = 0;
  // Empty input skips straight to the final step, where encryption yields one block of pure
  // padding and decryption fails.
  if (!bytes.empty() &&
      EVP_CipherUpdate(transform.ctx, out.data(), &written, bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw CryptoError(platform::OpenSslErrorText(encrypt ? "encryption failed" : "decryption failed"));
  }
  int last = 0;
  // Writes the padded last block when encrypting; when decrypting, checks and strips the padding.
  if (EVP_CipherFinal_ex(transform.ctx, out.data() + written, &last) != 1) {
    throw CryptoError(platform::OpenSslErrorText(encrypt ? "encryption failed" : "Padding is invalid and cannot be removed"));
  }
  // Trims the spare room to the bytes actually produced.
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

}  // namespace core
