// Bundle mode: bundles built by the content build, loaded with their dependencies first, from the package or
// from the download folder, and what happens when the manifest bytes are bad.

#include <gtest/gtest.h>

#include <fstream>

#include "apps/bundle-tool/bundle_build.h"
#include "engine/base/application.h"
#include "resources/bundle_loader.h"
#include "resources/resource_manager.h"
#include "resources_fixture.h"

namespace {

using res::AssetsLoadType;
using res::AssetsManifestManager;
using res::ResourceManager;
using res::ResourcesConfigManager;

// Builds three text bundles in a chain, x needing y and y needing z, plus a window template that
// stands alone. A bundle takes its name from folder and file in lower case, joined by an
// underscore, so Texts/X.txt becomes texts_x.
class BundleModeTest : public testing_support::ResourcesFixture {
 protected:
  BundleModeTest() {
    Put("Texts/X.txt", "x");
    Put("Texts/Y.txt", "y");
    Put("Texts/Z.txt", "z");
    Put("Windows/Home.prefab", R"({"name": "Home"})");
    // Each line of the last argument names a bundle and then what it depends on. The source files
    // must be written before this call, as it packs what it finds there.
    bundle_tool::BuildBundles(assets.Path() / "Resources", Streaming(), "texts_x texts_y\ntexts_y texts_z\n");
    ResourceManager::Initialize(AssetsLoadType::AssetBundle, false);
  }
  // Reference counts, marks and discards are keyed by this full path, not by the bare bundle name.
  std::string S(const std::string& bundle) { return (Streaming() / bundle).string(); }
};

TEST_F(BundleModeTest, ALoadBringsItsDependenciesFirstAndCountsEach) {
  EXPECT_EQ(Load("x"), "x");
  // The chain is followed to its end before anything is loaded, so z comes before y and y before
  // x.
  EXPECT_EQ(marks, (std::vector<std::string>{S("texts_z"), S("texts_y"), S("texts_x")}));
  // Others depend on y and z, on nothing on x.
  EXPECT_EQ(marked_with_dependencies, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(RefCount(S("texts_x")), 1);
  EXPECT_EQ(RefCount(S("texts_y")), 1);
  EXPECT_EQ(RefCount(S("texts_z")), 1);
  // Loading y adds a reference to y and, through it, to z: both go from 1 to 2 while x stays at 1.
  EXPECT_EQ(Load("y"), "y");
  EXPECT_EQ(RefCount(S("texts_y")), 2);
  EXPECT_EQ(RefCount(S("texts_z")), 2);

  // Giving up x lowers the whole chain by one: x goes from 1 to 0, y and z from 2 to 1. Only x
  // reaches zero, so only x is discarded.
  ResourceManager::DestoryAssetsCounter("x", 1);
  EXPECT_EQ(RefCount(S("texts_x")), 0);
  EXPECT_EQ(RefCount(S("texts_y")), 1);
  EXPECT_EQ(RefCount(S("texts_z")), 1);
  EXPECT_EQ(discards, std::vector<std::string>{S("texts_x")});
}

TEST_F(BundleModeTest, TheDependencyMapHoldsDirectDependenciesOnly) {
  // x needs z only through y, so z is not in its list; a load has to walk the chain step by step.
  EXPECT_EQ(AssetsManifestManager::GetAllDependenciesPaths(S("texts_x")), std::vector<std::string>{S("texts_y")});
  EXPECT_EQ(AssetsManifestManager::GetAllDependenciesPaths(S("texts_z")), std::vector<std::string>{});
  // Answers whether other bundles depend on this one, not whether it has dependencies itself: true
  // for y, which x needs, and false for x, which nothing needs.
  EXPECT_TRUE(AssetsManifestManager::IsHaveDependencies(S("texts_y")));
  EXPECT_FALSE(AssetsManifestManager::IsHaveDependencies(S("texts_x")));
  log.Clear();
  // An unknown path gives an empty list and a log line, not an exception.
  EXPECT_TRUE(AssetsManifestManager::GetAllDependenciesPaths("/elsewhere/q").empty());
  EXPECT_TRUE(log.Contains("没找到依赖 GetAllDependenciesName.Name :/elsewhere/q dependencieNamesDic=>"));
  auto names = AssetsManifestManager::GetDependencieNamesDic();
  // This map uses bare bundle names on both sides, unlike the path lookup above.
  EXPECT_EQ(names["texts_x"], std::vector<std::string>{"texts_y"});
  EXPECT_TRUE(AssetsManifestManager::GetHash("texts_x").IsValid());
}

TEST_F(BundleModeTest, HashesAreTheMd5OfEachBundleFile) {
  std::ifstream in(Streaming() / "texts_x", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  auto data = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(AssetsManifestManager::GetHash("texts_x"), engine::Hash128::Compute(data));
}

TEST_F(BundleModeTest, LoadPathsFollowTheHotUpdateRecord) {
  auto download = engine::Application::PersistentDataPath() + "/Resources/";
  EXPECT_EQ(ResourcesConfigManager::GetLoadPath(AssetsLoadType::AssetBundle, "X"), S("texts_x"));
  // The text "null" counts as no record, so the path stays in the streaming folder. A hash such as
  // 0123abcd moves it to the download folder.
  res::HotUpdateRecord::Set("texts_x", "null");
  EXPECT_EQ(ResourcesConfigManager::GetLoadPath(AssetsLoadType::AssetBundle, "X"), S("texts_x"));
  res::HotUpdateRecord::Set("texts_x", "0123abcd");
  EXPECT_EQ(ResourcesConfigManager::GetLoadPath(AssetsLoadType::AssetBundle, "X"), download + "texts_x");

  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  EXPECT_EQ(ResourcesConfigManager::GetLoadPathBase(AssetsLoadType::AssetBundle, "b"),
            engine::Application::DataPath() + "!assets/b");
  // The platform is shared by the whole process, so it is put back for whatever runs next.
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
}

TEST_F(BundleModeTest, BundleNamesThatWouldLeaveTheirFolderAreRefused) {
  // The name is joined to a folder path, so slashes of either kind, a parent step and an empty
  // name all throw instead of giving a path.
  for (const char* name : {"../escape", "/etc/passwd", "a/b", "..", "a\\b", ""})
    EXPECT_THROW(ResourcesConfigManager::GetLoadPathBase(AssetsLoadType::AssetBundle, name), engine::Exception) << name;
}

TEST_F(BundleModeTest, TheManifestIsReadFromTheDownloadFolderOnceTheUpdateIsInUse) {
  EXPECT_TRUE(AssetsManifestManager::GetManifest());
  EXPECT_TRUE(log.Contains("LoadAssetsManifest 读取stream路径"));
  // This flag decides where the bundle manifest is read; single bundles go by their own records
  // instead.
  res::HotUpdateRecord::SetBool("UseHotUpdate", true);
  log.Clear();
  // Reads again on purpose, because GetManifest above has already brought in the packaged
  // manifest.
  AssetsManifestManager::LoadAssetsManifest();
  EXPECT_TRUE(log.Contains("LoadAssetsManifest 读取沙盒路径"));
  EXPECT_TRUE(log.Contains(engine::Application::PersistentDataPath() + "/Resources/StreamingAssets"));
  // Nothing is there: the manifest read before stays in force.
  EXPECT_TRUE(log.Contains("LoadAssetsManifest fail: "));
  EXPECT_TRUE(AssetsManifestManager::GetManifest()->Contains("texts_x"));
}

TEST_F(BundleModeTest, TemplatesComeFromTheirBundleAndUnloadWithIt) {
  auto tmpl = ResourceManager::Load<engine::TemplateAsset>("home");
  ASSERT_TRUE(engine::IsAlive(tmpl));
  auto& instance = tmpl->Instantiate();
  EXPECT_EQ(instance.Name(), "Home");
  // Dropping the last reference and then releasing unloads the bundle, and the template dies with
  // it although tmpl still points to it. Held pointers therefore need IsAlive, not a null check.
  ResourceManager::DestoryAssetsCounter("home", 1);
  ResourceManager::Release("home");
  EXPECT_FALSE(engine::IsAlive(tmpl));
}

TEST_F(BundleModeTest, AMissingBundleFileIsALoggedNull) {
  std::filesystem::remove(Streaming() / "texts_z");
  log.Clear();
  EXPECT_EQ(ResourceManager::Load("z"), nullptr);
  // Two lines are expected: one for the file that could not be opened and one for the load that
  // failed because of it.
  EXPECT_TRUE(log.Contains("Load Sources failed! path: " + S("texts_z")));
  EXPECT_TRUE(log.Contains("资源加载失败：" + S("texts_z")));
  // x and y still load without it.
  EXPECT_EQ(Load("x"), "x");
}

TEST_F(BundleModeTest, AFailedLoadGivesBackItsDependenciesReferences) {
  std::filesystem::remove(Streaming() / "texts_x");
  // y and z are loaded before x is tried, so each already holds a reference when x fails. If the
  // failure did not hand those back, both would stay at 1 with nobody left to release them.
  EXPECT_EQ(ResourceManager::Load("x"), nullptr);
  EXPECT_EQ(RefCount(S("texts_y")), 0);
  EXPECT_EQ(RefCount(S("texts_z")), 0);
}

TEST_F(BundleModeTest, AsyncLoadsBringDependenciesFirstAndKeepTheBundle) {
  std::vector<engine::AssetPtr> got;
  ResourceManager::LoadAsync("x", [&](engine::AssetPtr a) { got.push_back(a); });
  // Asynchronous loads move on with the frames; twelve leave room for the three bundles, and the
  // callback must have run exactly once by then.
  Frames(12);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(engine::AssetCast<engine::TextAsset>(got[0])->Text(), "x");
  EXPECT_EQ(marks, (std::vector<std::string>{S("texts_z"), S("texts_y"), S("texts_x")}));
  // The record still holds an open bundle after the callback has run.
  auto record = ResourceManager::GetLoadAssetsController()->GetLoadAssets().at(S("texts_x"));
  EXPECT_TRUE(record->AssetBundle() && record->AssetBundle()->IsValid());
}

TEST_F(BundleModeTest, TheResourceManifestComesFromItsBundle) {
  // Lookup ignores case, as Home and home both find the entry, and in this mode the path it yields
  // is a bundle name.
  EXPECT_TRUE(ResourceManager::GetResourceIsExist("Home"));
  EXPECT_TRUE(log.Contains("LoadResourceConfig 读取stream路径"));
  EXPECT_EQ(ResourcesConfigManager::GetResourcePath("home"), "windows_home");
}

TEST_F(BundleModeTest, TheResourceManifestIsReadFromTheDownloadFolderOnceRecorded) {
  auto download = std::filesystem::path(engine::Application::PersistentDataPath()) / "Resources";
  std::filesystem::create_directories(download);
  // The table is tab-separated with CRLF line ends: a row of column names, a row of types, then
  // one row per resource. Here newer points to texts_x.
  std::vector<engine::BundleEntry> entries{
      {engine::AssetKind::Text, "ResourcesManifest", "key\tPath\r\ntype\tString\r\nnewer\ttexts_x\r\n"}};
  // The temporary stream closes at the end of this statement, so the file is complete before
  // anything reads it.
  std::ofstream(download / "resourcesmanifest", std::ios::binary) << engine::BuildBundle(entries);
  // Set before the first lookup, which is when the resource manifest gets read. The downloaded
  // table replaces the packaged one and is not merged with it, so x is unknown afterwards.
  res::HotUpdateRecord::Set("resourcesmanifest", "abc");
  EXPECT_TRUE(ResourceManager::GetResourceIsExist("Newer"));
  EXPECT_FALSE(ResourceManager::GetResourceIsExist("x"));
  EXPECT_TRUE(log.Contains("LoadResourceConfig 读取沙盒路径"));
}

TEST_F(BundleModeTest, AndroidPackagePathsAreRewrittenBeforeOpening) {
  res::AssetBundleLoader loader(*ResourceManager::GetLoadAssetsController());
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  EXPECT_TRUE(loader.LoadAssetBundle("jar:file://" + S("texts_x")));
  log.Clear();
  // Besides losing the prefix, "!/assets/" becomes "!assets/". No such file exists, so the log
  // line shows the path as it was rewritten.
  EXPECT_FALSE(loader.LoadAssetBundle("jar:file:///data/app/base.apk!/assets/texts_x"));
  EXPECT_TRUE(log.Contains("Load Sources failed! path: /data/app/base.apk!assets/texts_x"));
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
  log.Clear();
  EXPECT_FALSE(loader.LoadAssetBundle("jar:file://" + S("texts_x")));  // other platforms take the path as it is
  EXPECT_TRUE(log.Contains("Load Sources failed! path: jar:file://"));
}

// A cyclic manifest written over the built one: refused when read, so loads go on without dependencies
// instead of recursing.
TEST_F(BundleModeTest, ACyclicManifestIsRefusedAndLoadsStillEnd) {
  // Dependencies are positions in this list: x at 0 needs 1, and y at 1 needs 0, which closes the
  // circle.
  std::vector<engine::AssetBundleManifest::BundleInfo> infos{{"texts_x", {}, {1}}, {"texts_y", {}, {0}}};
  // The length 16 is passed because the text holds zero bytes, at which a plain C string would
  // end. Eight letters are followed by two four-byte numbers, low byte first; the second, 2,
  // equals the number of entries written below.
  std::string cyclic("PLMANIFS\x01\0\0\0\x02\0\0\0", 16);
  for (const auto& b : infos) {
    // An entry starts with the name length in two bytes, low byte first, so texts_x gives 7 and 0.
    // After the name come 16 bytes, a four-byte 1 for the single dependency, and its position in
    // four bytes.
    cyclic.push_back(static_cast<char>(b.name.size()));
    cyclic.push_back('\0');
    cyclic += b.name + std::string(16, '\x01');
    cyclic += std::string("\x01\0\0\0", 4);
    cyclic.push_back(static_cast<char>(b.dependencies[0]));
    cyclic += std::string(3, '\0');
  }
  std::vector<engine::BundleEntry> entries{{engine::AssetKind::BundleManifest, "AssetBundleManifest", cyclic}};
  std::ofstream(Streaming() / "StreamingAssets", std::ios::binary) << engine::BuildBundle(entries);
  // The manifest is first read during this load, so the replaced file is the one it meets. With
  // that refused, x is loaded on its own.
  EXPECT_EQ(Load("x"), "x");
  EXPECT_TRUE(log.Contains("dependency cycle"));
  EXPECT_TRUE(log.Contains("LoadAssetsManifest fail: "));
}

}  // namespace

namespace {

// Whatever the shipped content lists loads in both forms: packaged, and as bundles built from it.
class ShippedContentTest : public testing_support::ResourcesFixture {};

TEST_F(ShippedContentTest, EveryListedResourceLoadsPackagedAndFromBundles) {
  auto shipped = std::filesystem::path(PLANET_TEST_SOURCE_DIR) / "assets" / "Resources";
  // Clears what the fixture put there, so that the scan lists shipped content only.
  std::filesystem::remove_all(assets.Path() / "Resources");
  std::filesystem::copy(shipped, assets.Path() / "Resources", std::filesystem::copy_options::recursive);
  // One scan serves both passes, so each mode is held to the same list of names.
  auto resources = bundle_tool::ScanResources(assets.Path() / "Resources");
  std::ifstream deps(std::filesystem::path(PLANET_TEST_SOURCE_DIR) / "assets" / "BundleDependencies.txt");
  std::string depsText((std::istreambuf_iterator<char>(deps)), {});
  bundle_tool::BuildBundles(assets.Path() / "Resources", Streaming(), depsText);

  for (auto type : {AssetsLoadType::Resources, AssetsLoadType::AssetBundle}) {
    // The manager's state is static and would carry over from the packaged pass, so it is reset
    // before starting in the other mode.
    ResourceManager::ResetForTests();
    ResourceManager::Initialize(type, true);
    for (const auto& r : resources) {
      EXPECT_TRUE(ResourceManager::GetResourceIsExist(r.name)) << r.path;
      EXPECT_TRUE(engine::IsAlive(ResourceManager::Load(r.name))) << r.path << " in mode " << static_cast<int>(type);
    }
  }
}

}  // namespace
