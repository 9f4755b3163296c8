/*
 * Fills and measures asset records: each setter replaces its part and takes its memory size at
 * once, so the size getters are plain reads.
 */
#include "resources/assets_data.h"

namespace res {

namespace {
// Only the part after the last slash is searched for a dot: "ui.v2/icon.png" gives "icon". A
// leading dot is no extension, so ".cfg" stays whole.
std::string FileNameWithoutExtension(const std::string& path) {
  auto slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}
}  // namespace

// assetName must stay declared before assetPath: members initialise in declaration order, and the
// name has to be read before `path` is moved from.
AssetsData::AssetsData(std::string path) : assetName(FileNameWithoutExtension(path)), assetPath(std::move(path)) {}

void AssetsData::SetAssets(std::vector<engine::AssetPtr> assets) {
  assets_ = std::move(assets);
  objectsSize_ = 0;
  for (const auto& a : assets_)
    if (engine::IsAlive(a)) objectsSize_ += static_cast<std::int64_t>(a->MemorySize());
}

void AssetsData::ClearAssets() {
  assets_.clear();
  objectsSize_ = 0;
}

void AssetsData::SetAssetBundle(std::shared_ptr<engine::AssetBundle> bundle) {
  bundle_ = std::move(bundle);
  bundleSize_ = bundle_ ? static_cast<std::int64_t>(bundle_->MemorySize()) : 0;
}

engine::AssetPtr AssetsData::GetAssets(engine::AssetKind kind) const {
  for (const auto& a : assets_)
    if (a && a->Kind() == kind) return a;
  return nullptr;
}

// Callers share this one object, so a write to its fields would reach every later reader.
const std::shared_ptr<LoadState>& LoadState::CompleteState() {
  static const std::shared_ptr<LoadState> complete = [] {
    auto s = std::make_shared<LoadState>();
    s->isDone = true;
    s->progress = 1.0f;
    return s;
  }();
  return complete;
}

}  // namespace res
