// The protection of one message beside bare crypto-library calls on the same key: Encrypt (a fresh key,
// DES-CBC of the text, RSA of the key, hex and Base64, the JSON object) against the library's own calls
// for the same work, and VerifySignedHash against one EVP verify.

#include <benchmark/benchmark.h>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include "engine/base/log.h"
#include "fake_game_server.h"
#include "online/encryption.h"
#include "platform/openssl.h"

namespace {

// Pairs each protection operation of the online code with the nearest direct OpenSSL calls, so the
// difference shows what the wrapping costs. One fake server, created on first use and shared by
// all four benchmarks, supplies the public key as XML and the signed frames. The direct versions
// parse that key once and reuse it, while the wrapped verification is handed the XML on every
// call.
fakeserver::FakeGameServer& Server() {
  static fakeserver::Options options = [] {
    fakeserver::Options o;
    o.tcp = false;
    o.sign = true;
    return o;
  }();
  static fakeserver::FakeGameServer server(options);
  return server;
}

// A purchase request whose Content is itself JSON held as an escaped string; the 300-character
// receipt makes up most of its length.
const std::string kMessage = "{\"Content\":\"{\\\"id\\\":\\\"order-1\\\",\\\"number\\\":1,\\\"receipt\\\":\\\"" +
                             std::string(300, 'r') + "\\\"}\",\"MT\":\"StoreBuyGoods2Server\"}";

void BM_Encrypt(benchmark::State& state) {
  online::EncryptionService::SetPublicKey(Server().PublicKeyXml());
  online::EncryptionService::SetIsSecret(true);
  for (auto _ : state) benchmark::DoNotOptimize(online::EncryptionService::Encrypt(kMessage));
  // The switch is process-wide: left on, the round-trip benchmarks would send requests their fake servers
  // cannot read.
  online::EncryptionService::ResetForTests();
}
BENCHMARK(BM_Encrypt);

// The same steps straight on the library, with the key already parsed.
EVP_PKEY* PublicKey() {
  static EVP_PKEY* key = [] {
    // Taken from a signed frame's verification path would re-parse; build it once from the XML instead.
    const std::string xml = Server().PublicKeyXml();
    // Returns the decoded bytes between a tag and its closing tag. EVP_DecodeBlock counts padding
    // as data, so one byte is taken off per '=': a 128-byte modulus is 172 characters, decodes to
    // 129 and is cut back to 128.
    auto b64 = [&](const char* tag) {
      const std::string open = std::string("<") + tag + ">", close = std::string("</") + tag + ">";
      const auto a = xml.find(open) + open.size();
      std::string text = xml.substr(a, xml.find(close) - a);
      std::vector<unsigned char> out(text.size());
      int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
      if (text.size() > 1 && text[text.size() - 1] == '=') --n;
      if (text.size() > 2 && text[text.size() - 2] == '=') --n;
      out.resize(static_cast<std::size_t>(n));
      return out;
    };
    auto nb = b64("Modulus"), eb = b64("Exponent");
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    // BN_bin2bn reads the bytes with the most significant first.
    BIGNUM* n = BN_bin2bn(nb.data(), static_cast<int>(nb.size()), nullptr);
    BIGNUM* e = BN_bin2bn(eb.data(), static_cast<int>(eb.size()), nullptr);
    OSSL_PARAM_BLD_push_BN(bld, "n", n);
    OSSL_PARAM_BLD_push_BN(bld, "e", e);
    // The builder refers to the pushed numbers until this call, so n and e may be freed only after
    // it.
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* k = nullptr;
    EVP_PKEY_fromdata_init(ctx);
    EVP_PKEY_fromdata(ctx, &k, EVP_PKEY_PUBLIC_KEY, params);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    BN_free(n);
    BN_free(e);
    return k;
  }();
  return key;
}

void BM_BareEncrypt(benchmark::State& state) {
  // Must come before the fetch: OpenSSL 3 keeps single DES in its legacy provider, and without
  // that the fetch returns null.
  platform::UseLegacyCiphers();
  EVP_CIPHER* des = EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr);
  EVP_PKEY* key = PublicKey();
  // CBC padding adds 1 to 8 bytes, so 16 spare are enough. 512 bytes hold an RSA block of up to
  // 4096 bits, whose Base64 form takes 684 characters and a terminator.
  std::vector<unsigned char> cipher(kMessage.size() + 16), sealed(512), text(2048);
  for (auto _ : state) {
    unsigned char digits[8];
    RAND_bytes(digits, sizeof digits);
    // Maps each random byte to a digit from '1' to '9', never '0': 255 % 9 is 3, which gives '4'.
    for (auto& d : digits) d = static_cast<unsigned char>('1' + d % 9);
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    int n1 = 0, n2 = 0;
    EVP_EncryptInit_ex2(c, des, digits, digits, nullptr);
    EVP_EncryptUpdate(c, cipher.data(), &n1, reinterpret_cast<const unsigned char*>(kMessage.data()),
                      static_cast<int>(kMessage.size()));
    // Writes the final padded block directly behind the n1 bytes already produced.
    EVP_EncryptFinal_ex(c, cipher.data() + n1, &n2);
    EVP_CIPHER_CTX_free(c);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    // Goes in as the buffer's capacity and comes back as the sealed length, so it is set again in
    // each iteration.
    std::size_t len = sealed.size();
    EVP_PKEY_encrypt_init(ctx);
    // The padding can be set only once the context has been initialised for encryption.
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    EVP_PKEY_encrypt(ctx, sealed.data(), &len, digits, sizeof digits);
    EVP_PKEY_CTX_free(ctx);
    benchmark::DoNotOptimize(EVP_EncodeBlock(text.data(), sealed.data(), static_cast<int>(len)));
    benchmark::DoNotOptimize(cipher.data());
  }
  EVP_CIPHER_free(des);
}
BENCHMARK(BM_BareEncrypt);

void BM_VerifySignedHash(benchmark::State& state) {
  const std::string frame = Server().Frame("{\"MT\":\"UserLogin2Client\",\"Content\":\"{}\"}", 0);
  // 8 is the length of the searched text, so this lands on the first character of the signature,
  // which runs to the next quote; Base64 contains none.
  const auto sign_at = frame.find("\"sign\":\"") + 8;
  const std::string sign = frame.substr(sign_at, frame.find('"', sign_at) - sign_at);
  const std::string msg = "{\"MT\":\"UserLogin2Client\",\"Content\":\"{}\"}";
  // Checked once before timing, so a failing signature is reported instead of the speed of the
  // failure path.
  if (!online::RSAService::VerifySignedHash(msg, sign, Server().PublicKeyXml())) state.SkipWithError("bad signature");
  for (auto _ : state) benchmark::DoNotOptimize(online::RSAService::VerifySignedHash(msg, sign, Server().PublicKeyXml()));
}
BENCHMARK(BM_VerifySignedHash);

void BM_BareVerify(benchmark::State& state) {
  const std::string frame = Server().Frame("{\"MT\":\"UserLogin2Client\",\"Content\":\"{}\"}", 0);
  const auto sign_at = frame.find("\"sign\":\"") + 8;
  const std::string sign_text = frame.substr(sign_at, frame.find('"', sign_at) - sign_at);
  std::vector<unsigned char> sign(sign_text.size());
  int n = EVP_DecodeBlock(sign.data(), reinterpret_cast<const unsigned char*>(sign_text.data()), static_cast<int>(sign_text.size()));
  // A text ending in "==" lowers n by two. The exact length matters because an RSA signature must
  // be as long as the modulus.
  for (std::size_t i = sign_text.size(); i > 0 && sign_text[i - 1] == '='; --i) --n;  // the padding decodes to zeros
  sign.resize(static_cast<std::size_t>(n));
  const std::string msg = "{\"MT\":\"UserLogin2Client\",\"Content\":\"{}\"}";
  EVP_PKEY* key = PublicKey();
  for (auto _ : state) {
    // A new context per pass keeps the setup cost in the measurement; only the key is reused.
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_DigestVerifyInit(md, nullptr, EVP_md5(), nullptr, key);
    benchmark::DoNotOptimize(EVP_DigestVerify(md, sign.data(), sign.size(), reinterpret_cast<const unsigned char*>(msg.data()), msg.size()));
    EVP_MD_CTX_free(md);
  }
}
BENCHMARK(BM_BareVerify);

}  // namespace
