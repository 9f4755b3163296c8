// Asset bundles from outside (downloads): opening answers with a bundle or an error, never a crash, a read
// outside the bytes or an allocation sized by a lying count; every entry of an opened bundle can be loaded.
#include "engine/assets/asset_bundle.h"
#include "engine/base/log.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    engine::Debug::SetConsoleEcho(false);
    return true;
  }();
  (void)quiet;
  std::string error;
  auto bundle = engine::AssetBundle::LoadFromMemory(std::string(reinterpret_cast<const char*>(data), size), &error);
  if (!bundle) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (const auto& asset : bundle->LoadAllAssets())
    if (!asset) __builtin_trap();
  bundle->Unload(true);
  return 0;
}
