/*
 * Encrypts outgoing JSON messages and checks the replies. Encrypt makes a fresh DES key for each
 * message, encrypts the text with it and wraps that key with the RSA public key; Decrypt deciphers
 * nothing but checks a reply's RSA signature and returns its inner text. Both take the public key
 * from one mutex-guarded Settings object, filled by Init from the config or by the setters.
 * Neither calls Init, so the settings must be in place before them. OpenSSL failures become
 * EncryptionError, which DESservice::Decode and VerifySignedHash turn into an empty string and
 * false.
 */
#include "online/encryption.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <pugixml.hpp>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/crypto/base64.h"
#include "core/data/config_manager.h"
#include "engine/base/log.h"
#include "online/message_json.h"
#include "platform/openssl.h"

namespace online {

namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::shared_ptr<EVP_PKEY>;
struct CtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

// The RSA key of an XML key text. Private members are read when `want_private`.
Pkey LoadXmlKey(std::string_view xml, bool want_private) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_doctype))
    throw EncryptionError("RSA key: the key text is not XML");
  pugi::xml_node root = doc.child("RSAKeyValue");
  if (!root) throw EncryptionError("RSA key: no RSAKeyValue element");
  struct Part {
    const char* element;
    const char* param;
  };
  std::vector<Part> parts = {{"Modulus", OSSL_PKEY_PARAM_RSA_N}, {"Exponent", OSSL_PKEY_PARAM_RSA_E}};
  // A private key needs all eight elements; a missing one throws below rather than being derived
  // from the others.
  if (want_private) {
    parts.insert(parts.end(), {{"D", OSSL_PKEY_PARAM_RSA_D},
                               {"P", OSSL_PKEY_PARAM_RSA_FACTOR1},
                               {"Q", OSSL_PKEY_PARAM_RSA_FACTOR2},
                               {"DP", OSSL_PKEY_PARAM_RSA_EXPONENT1},
                               {"DQ", OSSL_PKEY_PARAM_RSA_EXPONENT2},
                               {"InverseQ", OSSL_PKEY_PARAM_RSA_COEFFICIENT1}});
  }
  platform::UseOpenSsl();
  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(), &OSSL_PARAM_BLD_free);
  // The builder keeps pointers to the pushed numbers until OSSL_PARAM_BLD_to_param copies them, so
  // the BIGNUMs must stay alive that long.
  std::vector<std::unique_ptr<BIGNUM, decltype(&BN_free)>> numbers;
  for (const Part& part : parts) {
    pugi::xml_node node = root.child(part.element);
    if (!node) throw EncryptionError(std::string("RSA key: no ") + part.element + " element");
    std::vector<std::uint8_t> raw;
    try {
      raw = core::Base64Decode(node.text().as_string());
    } catch (const std::exception&) {
      throw EncryptionError(std::string("RSA key: ") + part.element + " is not Base64");
    }
    if (raw.empty()) throw EncryptionError(std::string("RSA key: ") + part.element + " is empty");
    // Key elements are big-endian bytes, the order BN_bin2bn reads: 01 00 01 becomes 65537.
    numbers.emplace_back(BN_bin2bn(raw.data(), static_cast<int>(raw.size()), nullptr), &BN_free);
    if (!numbers.back() || !OSSL_PARAM_BLD_push_BN(bld.get(), part.param, numbers.back().get()))
      throw EncryptionError(platform::OpenSslErrorText("RSA key"));
  }
  std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(bld.get()),
                                                                 &OSSL_PARAM_free);
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* key = nullptr;
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
      EVP_PKEY_fromdata(ctx.get(), &key, want_private ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
    throw EncryptionError(platform::OpenSslErrorText("RSA key"));
  return Pkey(key, PkeyFree{});
}

// The public key of the last key text asked for: the server's key is the same for every message.
Pkey PublicKey(std::string_view xml) {
  static std::mutex lock;  // guards the two below
  static std::string cached_text;
  static Pkey cached;
  std::lock_guard guard(lock);
  // One slot: another key text replaces the cached key, and callers still using the old one hold
  // their own shared reference. If LoadXmlKey throws, the previous pair stays as it was.
  if (!cached || cached_text != xml) {
    cached = LoadXmlKey(xml, false);
    cached_text = std::string(xml);
  }
  return cached;
}

const EVP_CIPHER* DesCbc() {
  // Fetched once for the whole process; a failed fetch is remembered too, so later calls return
  // null without trying again.
  static const EVP_CIPHER* cipher = [] {
    platform::UseLegacyCiphers();
    EVP_CIPHER* c = EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr);
    platform::OpenSslErrorText("");  // clears the queue after a failed fetch
    return c;
  }();
  return cipher;
}

std::vector<std::uint8_t> RunDes(std::span<const std::uint8_t> in, std::string_view key, bool encrypt) {
  const EVP_CIPHER* cipher = DesCbc();
  if (cipher == nullptr)
    throw EncryptionError("DES-CBC is not available: the crypto library's legacy provider could not be loaded");
  if (key.size() < 8) throw EncryptionError("DES: the key has fewer than 8 bytes");
  std::uint8_t k[8];
  // Bytes past the eighth are ignored. The same 8 bytes also serve as the IV, so the receiver
  // needs only the key.
  std::memcpy(k, key.data(), 8);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  // Room for padding: OpenSSL pads to whole 8-byte blocks by default, so 5 bytes encrypt to 8 and
  // 8 bytes to 16.
  std::vector<std::uint8_t> out(in.size() + 16);
  int n1 = 0, n2 = 0;
  if (!ctx || EVP_CipherInit_ex2(ctx.get(), cipher, k, k, encrypt ? 1 : 0, nullptr) != 1 ||
      EVP_CipherUpdate(ctx.get(), out.data(), &n1, in.data(), static_cast<int>(in.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2) != 1)
    throw EncryptionError(platform::OpenSslErrorText("DES"));
  out.resize(static_cast<std::size_t>(n1 + n2));
  return out;
}

std::string HexUpper(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // High half first: 0xAF gives index 10, then 15, so "AF".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

struct Settings {
  std::mutex lock;  // guards everything below
  bool isInit = false;
  bool isSecret = false;
  std::string publickey;
  std::vector<std::string> unsignedTypes;
};
// Built on first use; C++ makes that happen once even when threads race to it.
Settings& State() {
  static Settings s;
  return s;
}

}  // namespace

bool DESservice::Available() { return DesCbc() != nullptr; }

std::string DESservice::Encode(std::string_view str, std::string_view key) {
  return HexUpper(RunDes(Bytes(str), key, true));
}

// Returns an empty string for an odd length, a non-hex character, a short key or bad padding. An
// encrypted empty text also decodes to an empty string, so the caller cannot tell that from a
// failure.
std::string DESservice::Decode(std::string_view str, std::string_view key) {
  try {
    if (str.size() % 2 != 0) return {};
    std::vector<std::uint8_t> raw;
    raw.reserve(str.size() / 2);
    auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    for (std::size_t i = 0; i < str.size(); i += 2) {
      const int hi = digit(str[i]), lo = digit(str[i + 1]);
      if (hi < 0 || lo < 0) return {};
      raw.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    const auto plain = RunDes(raw, key, false);
    return std::string(plain.begin(), plain.end());
  } catch (const std::exception&) {
    return {};
  }
}

// PKCS#1 v1.5 padding takes at least 11 bytes of the modulus size, so a 2048-bit key accepts at
// most 245 bytes. That suits short texts such as a message key, not whole messages. The padding is
// random, so the same text encrypts differently each time.
std::string RSAService::encriptByPublicKey(std::string_view originalString, std::string_view publicKey) {
  Pkey key = PublicKey(publicKey);
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  std::size_t size = 0;
  const auto in = Bytes(originalString);
  // With a null output, EVP_PKEY_encrypt only reports the buffer size; the second call encrypts.
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
      EVP_PKEY_encrypt(ctx.get(), nullptr, &size, in.data(), in.size()) <= 0)
    throw EncryptionError(platform::OpenSslErrorText("RSA encrypt"));
  std::vector<std::uint8_t> out(size);
  if (EVP_PKEY_encrypt(ctx.get(), out.data(), &size, in.data(), in.size()) <= 0)
    throw EncryptionError(platform::OpenSslErrorText("RSA encrypt"));
  out.resize(size);
  return core::Base64Encode(out);
}

std::string RSAService::decriptByPrivateKey(std::string_view encriptedString, std::string_view privateKey) {
  Pkey key = LoadXmlKey(privateKey, true);
  std::vector<std::uint8_t> in;
  try {
    in = core::Base64Decode(encriptedString);
  } catch (const std::exception& e) {
    throw EncryptionError(std::string("RSA decrypt: ") + e.what());
  }
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  std::size_t size = 0;
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
      EVP_PKEY_decrypt(ctx.get(), nullptr, &size, in.data(), in.size()) <= 0)
    throw EncryptionError(platform::OpenSslErrorText("RSA decrypt"));
  std::vector<std::uint8_t> out(size);
  if (EVP_PKEY_decrypt(ctx.get(), out.data(), &size, in.data(), in.size()) <= 0)
    throw EncryptionError(platform::OpenSslErrorText("RSA decrypt"));
  // The first call gave an upper bound; the second sets size to the real text length, which is
  // shorter.
  return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
}

std::string RSAService::byteToHexStr(const std::vector<unsigned char>& bytes) { return HexUpper(bytes); }

// Checks an RSA signature over the MD5 digest of the data. Base64 decoding stands outside the try,
// so a malformed signature throws, while a bad key text or an OpenSSL error is logged and gives
// false.
bool RSAService::VerifySignedHash(std::string_view str_DataToVerify, std::string_view str_SignedData,
                                  std::string_view str_Public_Key) {
  const std::vector<std::uint8_t> signature = core::Base64Decode(str_SignedData);  // malformed: throws
  try {
    Pkey key = PublicKey(str_Public_Key);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const auto data = Bytes(str_DataToVerify);
    if (!md || EVP_DigestVerifyInit(md.get(), nullptr, EVP_md5(), nullptr, key.get()) != 1)
      throw EncryptionError(platform::OpenSslErrorText("RSA verify"));
    const int ok = EVP_DigestVerify(md.get(), signature.data(), signature.size(), data.data(), data.size());
    platform::OpenSslErrorText("");  // a failed check leaves its reason queued
    // 1 means a match; 0 is a mismatch and negative values are errors, so a plain truth test would
    // accept errors.
    return ok == 1;
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string("VerifySignedHash: ") + e.what());
    return false;
  }
}

void EncryptionService::Init() {
  Settings& s = State();
  std::lock_guard guard(s.lock);
  if (s.isInit) return;
  s.isInit = true;
  if (!core::ConfigManager::GetIsExistConfig(c_EncryptionConfig)) {
    s.isSecret = false;
    return;
  }
  const std::string name(c_EncryptionConfig);
  auto config = core::ConfigManager::GetData(name);
  auto field = [&](std::string_view key) -> const core::SingleField* {
    auto it = config->find(std::string(key));
    return it == config->end() ? nullptr : &it->second;
  };
  const core::SingleField* secret = field(c_isSecretKey);
  const core::SingleField* key = field(c_publickey);
  // If both fields are absent, the error names c_isSecretKey; c_publickey is named only when the
  // first was found.
  if (secret == nullptr || key == nullptr)
    throw engine::Exception("EncryptionConfig: missing ->" + std::string(secret ? c_publickey : c_isSecretKey) + "<-");
  s.isSecret = secret->GetBool();
  s.publickey = key->GetString();
  if (const core::SingleField* types = field(c_unsignedTypesKey)) s.unsignedTypes = types->GetStringArray();
  // Only logs; a later Encrypt throws from RunDes when DES is missing.
  if (s.isSecret && !DESservice::Available())
    engine::Debug::LogError(
        "EncryptionService Init: encryption is on but DES-CBC is not available (the crypto library's legacy "
        "provider could not be loaded); no request will be sent");
}

bool EncryptionService::IsSecret() {
  // Before the lock: Init takes the same non-recursive mutex, so calling it while holding the lock
  // would deadlock.
  Init();
  Settings& s = State();
  std::lock_guard guard(s.lock);
  return s.isSecret;
}

void EncryptionService::SetIsSecret(bool secret) {
  Settings& s = State();
  std::lock_guard guard(s.lock);
  s.isInit = true;  // set by hand: the config is not read over it
  s.isSecret = secret;
}

void EncryptionService::SetPublicKey(std::string key) {
  Settings& s = State();
  std::lock_guard guard(s.lock);
  // Also stops a later Init from reading the config, so isSecret keeps its current value.
  s.isInit = true;
  s.publickey = std::move(key);
}

void EncryptionService::SetUnsignedMessageTypes(std::vector<std::string> types) {
  Settings& s = State();
  std::lock_guard guard(s.lock);
  // isInit is left alone, so a first Init that finds a list in the config replaces this one.
  s.unsignedTypes = std::move(types);
}

void EncryptionService::ResetForTests() {
  Settings& s = State();
  std::lock_guard guard(s.lock);
  s.isInit = false;
  s.isSecret = false;
  s.publickey.clear();
  s.unsignedTypes.clear();
}

std::string EncryptionService::MessageKey() {
  // Uniform in [10000000, 99999999) from the crypto library's strong random source.
  constexpr std::uint32_t kLow = 10000000, kSpan = 99999999 - 10000000;
  // The largest multiple of kSpan in range, 47 * 89999999 = 4229999953. Values from there up are
  // drawn again, because r % kSpan would otherwise favour small remainders.
  constexpr std::uint32_t kLimit = 0xffffffffu - (0xffffffffu % kSpan);
  for (;;) {
    std::uint32_t r = 0;
    platform::UseOpenSsl();
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&r), sizeof r) != 1)
      throw EncryptionError(platform::OpenSslErrorText("message key"));
    // r = 0 gives 10000000 and the largest remainder, 89999998, gives 99999998: always 8 digits,
    // the length DES needs.
    if (r < kLimit) return std::to_string(kLow + r % kSpan).substr(0, 8);
  }
}

std::string EncryptionService::Encrypt(std::string_view msg) {
  std::string key_text;
  {
    // Copies the key and releases the lock, so the slow cryptography does not hold up other users
    // of the settings.
    Settings& s = State();
    std::lock_guard guard(s.lock);
    key_text = s.publickey;
  }
  const std::string key = MessageKey();
  const std::string securityData = DESservice::Encode(msg, key);
  const std::string securityKey = RSAService::encriptByPublicKey(key, key_text);
  core::JsonObject out;
  out.insert_or_assign("securityKey", engine::Value(securityKey));
  out.insert_or_assign("securityData", engine::Value(securityData));
  return message_json::Write(out);
}

// The reply is JSON. With a "sign" member, its "msg" text is returned once the signature over
// exactly that text verifies; without one, the whole reply is returned if its MT is HB or in the
// unsigned list, and otherwise refused.
std::string EncryptionService::Decrypt(std::string_view msg) {
  const core::JsonObject reply = message_json::ParseObject(msg);
  std::string key_text;
  std::vector<std::string> allowed;
  {
    Settings& s = State();
    std::lock_guard guard(s.lock);
    key_text = s.publickey;
    allowed = s.unsignedTypes;
  }
  auto sign = message_json::MemberText(reply, "sign");
  if (!sign) {
    const std::string type = message_json::MemberText(reply, "MT").value_or("");
    if (type == "HB") return std::string(msg);
    for (const auto& t : allowed)
      if (t == type) return std::string(msg);
    throw EncryptionError("unsigned reply refused: MT ->" + type + "<-");
  }
  // A signed reply without msg is checked as an empty text, so it still needs a signature that
  // matches.
  const std::string inner = message_json::MemberText(reply, "msg").value_or("");
  // Only the verified inner text goes back, not the outer members, which the signature does not
  // cover.
  if (RSAService::VerifySignedHash(inner, *sign, key_text)) return inner;
  throw EncryptionError("签名验证失败 " + std::string(msg));
}

}  // namespace online
