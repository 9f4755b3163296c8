#pragma once
// A clean resource layer for one test: the core fixture's fresh world and data root, plus a packaged-content
// folder of the test's own (assets/Resources, assets/StreamingAssets), an empty hot-update record and a cache
// not yet initialised. Observers record the reports the cache makes to the unload policy.

#include <fstream>
#include <string>
#include <vector>

#include "../core/core_fixture.h"
#include "core/io/text_source.h"
#include "engine/base/application.h"
#include "engine/assets/asset_bundle.h"
#include "resources/assets_unload_handler.h"
#include "resources/hot_update_record.h"
#include "resources/memory_manager.h"
#include "resources/resource_manager.h"
#include "resources/scene_object_manager.h"

namespace testing_support {

class ResourcesFixture : public CoreFixture {
 protected:
  ResourcesFixture() {
    engine::Application::SetAssetsRoot(assets.Path());
    std::filesystem::create_directories(assets.Path() / "Resources");
    std::filesystem::create_directories(assets.Path() / "StreamingAssets");
    ResetResources();
    res::AssetsUnloadHandler::s_onMarkUse.Add([this](const res::AssetsDataPtr& d, bool deps) {
      marks.push_back(d->assetPath);
      marked_with_dependencies.push_back(deps);
    });
    res::AssetsUnloadHandler::s_onDiscard.Add([this](const res::AssetsDataPtr& d) { discards.push_back(d->assetPath); });
  }
  ~ResourcesFixture() override {
    ResetResources();
    res::AssetsUnloadHandler::s_onMarkUse = {};
    res::AssetsUnloadHandler::s_onDiscard = {};
    res::AssetsUnloadHandler::s_onMarkUseByName = {};
  }
  static void ResetResources() {
    res::ResourceManager::ResetForTests();
    res::SceneObjectManager::ResetForTests();
    res::AssetsUnloadHandler::ResetForTests();
    res::MemoryManager::ResetForTests();
    res::HotUpdateRecord::Clear();
    res::HotUpdateRecord::Install({});
    core::TextSource::Set(nullptr);
  }

  // Writes a file below the packaged resources.
  void Put(const std::string& relative, const std::string& bytes) {
    auto file = assets.Path() / "Resources" / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // Writes the packaged manifest from (name, path) rows.
  void Manifest(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string text = "key\tPath\r\ntype\tString\r\n";
    for (const auto& [name, path] : rows) text += name + "\t" + path + "\r\n";
    Put("ResourcesManifest.txt", text);
  }
  std::filesystem::path Streaming() const { return assets.Path() / "StreamingAssets"; }
  std::string Load(const std::string& name) { return res::ResourceManager::LoadText(name).value_or("<none>"); }
  int RefCount(const std::string& path) {
    const auto& cache = res::ResourceManager::GetLoadAssetsController()->GetLoadAssets();
    auto it = cache.find(path);
    return it == cache.end() ? -100 : it->second->refCount;
  }

  TempDir assets;
  std::vector<std::string> marks;
  std::vector<bool> marked_with_dependencies;
  std::vector<std::string> discards;
};

// Minimal PNG header bytes of the given size (signature and IHDR; no pixels).
// A PNG file of that size whose chunks are whole (lengths and checksums right, image data and end present);
// its pixels are not meant to be decoded.
inline std::string PngHeader(std::uint32_t w, std::uint32_t h) {
  std::string b = "\x89PNG\r\n\x1a\n";
  auto be = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>((v >> s) & 0xFF));
  };
  auto chunk = [&](const char* type, const std::string& body) {
    be(static_cast<std::uint32_t>(body.size()));
    const std::string typed = type + body;
    b += typed;
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : typed) {
      c ^= byte;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    be(c ^ 0xFFFFFFFFu);
  };
  std::string ihdr;
  for (std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<char>((v >> s) & 0xFF));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  chunk("IHDR", ihdr);
  chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
  chunk("IEND", "");
  return b;
}

}  // namespace testing_support
