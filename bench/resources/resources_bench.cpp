// Speed goals of the resource layer:
//  - a synchronous load of a cached small asset by name: under 200 ns (1,000 assets, loaded round robin);
//  - a pool fetch and recycle: at least 3x faster than making and destroying the same object from its template
//    (a speed-up check of the pool over our own engine's instantiate and destroy, not a goal against a baseline);
//  - opening a 50 MiB bundle: within 2x of reading the file.
// The 50 MiB bundle is made in the temporary folder when the benchmark starts and removed at exit.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/base/application.h"
#include "engine/assets/asset_bundle.h"
#include "engine/base/log.h"
#include "engine/scene/scene_file.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/world.h"
#include "resources/pool_object.h"
#include "resources/resource_manager.h"
#include "resources/scene_object_manager.h"

namespace {

std::filesystem::path TempFolder(const std::string& what) {
  auto dir = std::filesystem::temp_directory_path() / ("planet-bench-" + what + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

struct CachedAssets {
  std::filesystem::path root = TempFolder("assets");
  std::vector<std::string> names;
  CachedAssets() {
    std::filesystem::create_directories(root / "Resources" / "Texts");
    std::string manifest = "key\tPath\r\ntype\tString\r\n";
    for (int i = 0; i < 1000; ++i) {
      std::string name = "Text" + std::to_string(i);
      std::ofstream(root / "Resources" / "Texts" / (name + ".txt")) << "small text " << i;
      manifest += "text" + std::to_string(i) + "\tTexts/" + name + ".txt\r\n";
      names.push_back(name);
    }
    std::ofstream(root / "Resources" / "ResourcesManifest.txt") << manifest;
    engine::Application::SetAssetsRoot(root);
    res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
    for (const auto& n : names) res::ResourceManager::Load<engine::TextAsset>(n);
  }
  ~CachedAssets() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

void BM_CachedLoadByName(benchmark::State& state) {
  static CachedAssets assets;
  state.SetLabel("goal: time <= 200ns");
  std::size_t i = 0;
  for (auto _ : state) {
    auto text = res::ResourceManager::Load<engine::TextAsset>(assets.names[i]);
    benchmark::DoNotOptimize(text);
    if (++i == assets.names.size()) i = 0;
  }
}
BENCHMARK(BM_CachedLoadByName);

// A pooled projectile as the game has them: a pool hook on the root and three children.
constexpr const char* kTemplate =
    R"({"name": "Bullet", "components": [{"type": "PoolObject", "fields": {"SetActive": true}}],
        "children": [{"name": "Trail"}, {"name": "Spark", "children": [{"name": "Glow"}]}]})";

std::shared_ptr<const engine::TemplateAsset> MakeTemplate() {
  static bool registered = [] {
    engine::TypeRegistry::Instance().Register<res::PoolObject>();
    return true;
  }();
  (void)registered;
  std::string error;
  auto tmpl = engine::ObjectTemplate::Parse(kTemplate, &error);
  return std::make_shared<engine::TemplateAsset>("Bullet", tmpl, std::string(kTemplate).size());
}

void BM_PoolSpeedUpOverInstantiate(benchmark::State& state) {
  engine::World world;
  auto tmpl = MakeTemplate();
  state.SetLabel("goal: time <= 33.3% vs BM_InstantiateAndDestroy");
  for (auto _ : state) {
    auto* object = res::SceneObjectManager::CreateSceneObjectByPool(tmpl);
    res::SceneObjectManager::DestroySceneObjectByPool(object, true);
    benchmark::DoNotOptimize(object);
  }
  res::SceneObjectManager::ResetForTests();
}
BENCHMARK(BM_PoolSpeedUpOverInstantiate);

void BM_InstantiateAndDestroy(benchmark::State& state) {
  engine::World world;
  auto tmpl = MakeTemplate();
  for (auto _ : state) {
    auto& object = tmpl->Instantiate();
    world.DestroyImmediate(object);
    benchmark::DoNotOptimize(&object);
  }
}
BENCHMARK(BM_InstantiateAndDestroy);

struct BigBundle {
  std::filesystem::path dir = TempFolder("bundle");
  std::filesystem::path file = dir / "big";
  BigBundle() {
    std::vector<engine::BundleEntry> entries;
    for (int i = 0; i < 50; ++i) entries.push_back({engine::AssetKind::Text, "Part" + std::to_string(i), std::string(1 << 20, 'a' + i % 26)});
    std::ofstream(file, std::ios::binary) << engine::BuildBundle(entries);
  }
  ~BigBundle() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};
BigBundle& Big() {
  static BigBundle big;
  return big;
}

void BM_ReadFile50MiB(benchmark::State& state) {
  const auto& file = Big().file;
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::filesystem::file_size(file), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_ReadFile50MiB)->Unit(benchmark::kMillisecond);

void BM_BundleOpen50MiB(benchmark::State& state) {
  const auto& file = Big().file;
  state.SetLabel("goal: wall <= 2x vs BM_ReadFile50MiB");
  for (auto _ : state) {
    auto bundle = engine::AssetBundle::LoadFromFile(file);
    benchmark::DoNotOptimize(bundle.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_BundleOpen50MiB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  engine::Debug::SetConsoleEcho(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
