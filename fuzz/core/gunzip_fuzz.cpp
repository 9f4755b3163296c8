// gzip data from outside (game-server messages): decompression answers with bytes within its bound or a
// DataError, never a crash or an allocation beyond the bound.
#include "core/data/data_error.h"
#include "core/io/zip_utils.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kBound = 1u << 20;
  try {
    auto out = core::ZipUtils::DecompressBytes(std::span<const std::uint8_t>(data, size), kBound);
    if (out.size() > kBound) __builtin_trap();
  } catch (const core::DataError&) {
  }
  try {
    core::ZipUtils::DecompressString(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const core::DataError&) {
  }
  return 0;
}
