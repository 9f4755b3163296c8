// The byte-protection and save-store costs a caller pays per call. Goals: the keychain cipher, which
// encrypts with OpenSSL, within 2x of a bare OpenSSL AES-256-CBC pass over the same 4 KiB: an overhead check
// of the wrapper (the same library on both sides; re-arming the kept context per call is cheap); a
// save of one key into a 100-key file under 1 ms of CPU (the flush to disk of the atomic replace comes on
// top in wall time and depends on the disk).
#include "core/crypto/crypto_tool.h"
#include "core/data/save_record_manager.h"
#include "engine/base/application.h"
#include "engine/base/log.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::vector<std::uint8_t>& FourKiB() {
  static const std::vector<std::uint8_t> data = [] {
    std::vector<std::uint8_t> d(4096);
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    return d;
  }();
  return data;
}

void BM_CryptoToolEncryptOverheadOverOpenSsl(benchmark::State& state) {
  state.SetLabel("goal: time <= 2x vs BM_OpenSslAesCbc");
  core::CryptoTool tool("Pl4n3tK3ych41nPassw0", "planet.keychain.salt");
  const auto& data = FourKiB();
  for (auto _ : state) benchmark::DoNotOptimize(tool.Encrypt(data));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_CryptoToolEncryptOverheadOverOpenSsl);

void BM_OpenSslAesCbc(benchmark::State& state) {
  const auto& data = FourKiB();
  unsigned char key[32] = {1}, iv[16] = {2};
  std::vector<std::uint8_t> out(data.size() + 16);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    int n = 0, last = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + n, &last);
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_OpenSslAesCbc);

void BM_SaveRecordInto100Keys(benchmark::State& state) {
  engine::Debug::SetConsoleEcho(false);
  auto root = std::filesystem::temp_directory_path() / "planet-store-bench";
  engine::Application::SetDataRoot(root);
  core::SaveRecordManager store;
  store.DeleteAllRecord();
  for (int i = 0; i < 100; ++i) store.SaveRecord("bench", "key" + std::to_string(i), i);
  state.SetLabel("goal: time <= 1ms");
  int n = 0;
  for (auto _ : state) store.SaveRecord("bench", "key" + std::to_string(n++ % 100), n);
  store.DeleteAllRecord();
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_SaveRecordInto100Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
