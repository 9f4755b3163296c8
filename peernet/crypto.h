#pragma once
// The cryptographic primitives of the stack behind one small interface: RC4 is our own (rc4.cpp; OpenSSL 3
// keeps it in a legacy provider that some systems lack, and peer traffic must not depend on it), the rest
// comes from OpenSSL 3 libcrypto. Every failure throws std::runtime_error (or std::invalid_argument for bad
// arguments); nothing returns a partial result.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/text.h"

namespace peernet::crypto {

using Bytes = std::vector<std::uint8_t>;

// Standard RC4 with a key of one byte or more (the key schedule cycles through the first 256 bytes, so
// longer keys act as their first 256); no keystream bytes are dropped. Encryption and decryption are
// the same operation.
Bytes Rc4(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);

// AES-256-CBC with PKCS#7 padding. `key` is 32 bytes, `iv` 16.
Bytes Aes256CbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                       std::span<const std::uint8_t> plain);
// Throws on damaged data or wrong padding.
Bytes Aes256CbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                       std::span<const std::uint8_t> cipher);

// The 16-byte MD5 digest.
std::array<std::uint8_t, 16> Md5(std::span<const std::uint8_t> data);

// `n` bytes from the cryptographically strong generator.
Bytes RandomBytes(std::size_t n);

// RFC 4648 Base64 with the standard alphabet and "=" padding.
std::string Base64Encode(std::span<const std::uint8_t> data);
// Whitespace is skipped; anything else that is not Base64 throws std::invalid_argument.
Bytes Base64Decode(std::string_view text);

using engine::AsBytes;

}  // namespace peernet::crypto
