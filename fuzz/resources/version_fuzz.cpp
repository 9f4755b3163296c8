// Version files from outside (the hot-update server): any bytes, read as the JSON text and as the bundle that
// carries it, give numbers or an error text, never a crash or an exception; numbers read back the same from the
// text they are written as, and the bundle form of a text reads as the text does.
#include "resources/hot_update_version.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/asset_bundle.h"

namespace {

std::optional<res::HotUpdateVersionNumber> FromText(std::string_view text, std::string& error) {
  auto config = res::HotUpdateVersionFile::Parse(text, &error);
  if (!config) return std::nullopt;
  return res::HotUpdateVersionFile::GetVersion(*config, &error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto version = FromText(input, error);
  if (!version && error.empty()) __builtin_trap();
  if (version) {
    std::string again = "{\"LargeVersion\":" + std::to_string(version->large) +
                        ",\"SmallVerson\":\"" + std::to_string(version->small) + "\"}";
    std::string ignored;
    if (FromText(again, ignored) != version) __builtin_trap();
  }

  // The same text inside a version bundle.
  std::vector<engine::BundleEntry> entries{{engine::AssetKind::Text, "Version", input}};
  error.clear();
  auto fromBundle = res::HotUpdateVersionFile::ReadBundle(engine::BuildBundle(entries), &error);
  if (fromBundle != version) __builtin_trap();

  // The input as the downloaded bytes themselves.
  error.clear();
  if (!res::HotUpdateVersionFile::ReadBundle(input, &error) && error.empty()) __builtin_trap();
  return 0;
}
