// MD5 of 1 MiB through MD5Tool, which hashes with OpenSSL, against OpenSSL's own digest call: an overhead
// check of the wrapper (the same library on both sides), not a speed goal. Goal: the wrapper adds at most 10%.
#include "core/crypto/md5.h"
#include "core/io/zip_utils.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <vector>

namespace {

const std::vector<std::uint8_t>& OneMiB() {
  static const std::vector<std::uint8_t> data = [] {
    std::vector<std::uint8_t> d(1u << 20);
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    return d;
  }();
  return data;
}

void BM_Md5ToolOverheadOverOpenSsl(benchmark::State& state) {
  const auto& data = OneMiB();
  state.SetLabel("goal: time <= 1.1x vs BM_OpenSslMd5");
  for (auto _ : state) benchmark::DoNotOptimize(core::MD5Tool::GetMD5(data));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Md5ToolOverheadOverOpenSsl);

void BM_OpenSslMd5(benchmark::State& state) {
  const auto& data = OneMiB();
  EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char out[16];
  unsigned int len = 0;
  for (auto _ : state) {
    EVP_DigestInit_ex(ctx, md5, nullptr);
    EVP_DigestUpdate(ctx, data.data(), data.size());
    EVP_DigestFinal_ex(ctx, out, &len);
    benchmark::DoNotOptimize(out);
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md5);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_OpenSslMd5);

// The per-message cost of the game-server codec: a 64 KiB JSON-like message.
void BM_GzipRoundTrip64KiB(benchmark::State& state) {
  std::string message;
  for (int i = 0; message.size() < 65536; ++i) message += "{\"id\":" + std::to_string(i) + ",\"name\":\"item\"},";
  std::vector<std::uint8_t> bytes(message.begin(), message.end());
  for (auto _ : state) {
    auto gz = core::ZipUtils::CompressBytes(bytes);
    benchmark::DoNotOptimize(core::ZipUtils::DecompressBytes(gz));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_GzipRoundTrip64KiB);

}  // namespace
