/*
 * Does AES-256-CBC, MD5 and random bytes through OpenSSL, and Base64 with plain bit arithmetic.
 * Both AES directions take one path that checks the sizes, sets up a context and runs it; a flag
 * of 1 or 0 picks the direction. Code that needs OpenSSL calls platform::UseOpenSsl before its
 * first library call, and additions should keep that order.
 */
#include "peernet/crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/openssl.h"

namespace peernet::crypto {
namespace {

// Lets unique_ptr free the context on every way out, including the throws after a failed init or a
// bad final block.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

CipherCtx NewCtx() {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw std::runtime_error(platform::OpenSslErrorText("EVP_CIPHER_CTX_new"));
  return ctx;
}

// `extra` is the room beyond the input size: padding can add up to one block, so 16 input bytes
// encrypt to 32. The final call writes right after the n1 bytes of the update, and the resize cuts
// the buffer to what was written.
Bytes RunCipher(EVP_CIPHER_CTX* ctx, std::span<const std::uint8_t> in, std::size_t extra, const char* what) {
  Bytes out(in.size() + extra);
  int n1 = 0, n2 = 0;
  // On decryption the final call is where wrong padding shows up; the throw then discards the
  // bytes already in `out`.
  if (EVP_CipherUpdate(ctx, out.data(), &n1, in.data(), static_cast<int>(in.size())) != 1 ||
      EVP_CipherFinal_ex(ctx, out.data() + n1, &n2) != 1) {
    throw std::runtime_error(platform::OpenSslErrorText(what));
  }
  out.resize(static_cast<std::size_t>(n1 + n2));
  return out;
}

Bytes Aes(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv, std::span<const std::uint8_t> in,
          int encrypt) {
  if (key.size() != 32) throw std::invalid_argument("AES-256 key must be 32 bytes");
  if (iv.size() != 16) throw std::invalid_argument("AES IV must be 16 bytes");
  // OpenSSL takes lengths as int; the margin of 32 keeps input plus padding, and so n1 + n2,
  // within that range.
  if (in.size() > static_cast<std::size_t>(INT32_MAX - 32)) throw std::invalid_argument("AES input too long");
  platform::UseOpenSsl();
  CipherCtx ctx = NewCtx();
  if (EVP_CipherInit_ex2(ctx.get(), EVP_aes_256_cbc(), key.data(), iv.data(), encrypt, nullptr) != 1)
    throw std::runtime_error(platform::OpenSslErrorText("AES init"));
  return RunCipher(ctx.get(), in, 16, encrypt ? "AES encrypt" : "AES decrypt");
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

Bytes Aes256CbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                       std::span<const std::uint8_t> plain) {
  return Aes(key, iv, plain, 1);
}

Bytes Aes256CbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                       std::span<const std::uint8_t> cipher) {
  return Aes(key, iv, cipher, 0);
}

std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data) {
  platform::UseOpenSsl();
  std::array<std::uint8_t, 16> digest{};
  unsigned int n = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &n, EVP_md5(), nullptr) != 1 || n != 16)
    throw std::runtime_error(platform::OpenSslErrorText("MD5"));
  return digest;
}

Bytes RandomBytes(std::size_t n) {
  platform::UseOpenSsl();
  Bytes out(n);
  if (n > 0 && RAND_bytes(out.data(), static_cast<int>(n)) != 1) throw std::runtime_error(platform::OpenSslErrorText("RAND_bytes"));
  return out;
}

std::string Base64Encode(std::span<const std::uint8_t> data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out.push_back(kBase64[(v >> 18) & 63]);
    out.push_back(kBase64[(v >> 12) & 63]);
    out.push_back(kBase64[(v >> 6) & 63]);
    out.push_back(kBase64[v & 63]);
  }
  const std::size_t rest = data.size() - i;
  if (rest > 0) {
    // With one byte left, 0x4D, v is 0x4D0000 and its top two sextets are 19 and 16, giving
    // "TQ==". With 0x4D 0x61 left, the third sextet is 4 and the result is "TWE=".
    std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16;
    if (rest == 2) v |= static_cast<std::uint32_t>(data[i + 1]) << 8;
    out.push_back(kBase64[(v >> 18) & 63]);
    out.push_back(kBase64[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kBase64[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

Bytes Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean.push_back(c);
  const auto invalid = [] { return std::invalid_argument("The input is not a valid Base-64 string"); };
  if (clean.size() % 4 != 0) throw invalid();
  // At most two "=" count as padding; a third, or one in the middle, stays in the body, where
  // Base64Value returns -1 for it.
  std::size_t pad = 0;
  while (pad < 2 && pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
  Bytes out;
  out.reserve(clean.size() / 4 * 3);
  const std::size_t body = clean.size() - pad;
  std::uint32_t acc = 0;
  int bits = 0;
  for (std::size_t i = 0; i < body; ++i) {
    const int v = Base64Value(clean[i]);
    if (v < 0) throw invalid();
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // A byte is taken as soon as 8 bits are waiting. For "TQ==", 19 then 16 make acc 1232 with 12
    // bits, and 1232 >> 4 is 0x4D. Used bits stay in acc, but the cast to a byte cuts them off.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  return out;
}

}  // namespace peernet::crypto
