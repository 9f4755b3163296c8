// Bundle manifests from outside (downloads): parsing answers with an acyclic manifest or an error, never a
// crash, a deep recursion or an allocation sized by a lying count; what parses serialises back to the same bytes.
#include "engine/assets/asset_bundle.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto manifest = engine::AssetBundleManifest::Parse(std::span<const std::uint8_t>(data, size), &error);
  if (!manifest) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  std::string again = manifest->Serialize();
  if (again != std::string(reinterpret_cast<const char*>(data), size)) __builtin_trap();
  for (const auto& name : manifest->GetAllAssetBundles()) {
    auto all = manifest->GetAllDependencies(name);
    if (all.size() >= manifest->Bundles().size()) __builtin_trap();  // a bundle never reaches itself
    manifest->GetAssetBundleHash(name).ToString();
  }
  return 0;
}
