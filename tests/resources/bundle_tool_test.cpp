// The content build: manifests and bundles from a folder, and the refusals that keep the output loadable.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../support/temp_dir.h"
#include "apps/bundle-tool/bundle_build.h"
#include "engine/assets/asset_bundle.h"
#include "engine/base/log.h"

namespace {

// Runs the content build on small folders written into a temporary directory and reads the
// resulting bundles back through the engine's own loader. Put writes below Resources, the folder
// that Folder hands to the scan and the build, while the output goes to a sibling folder and so
// never becomes input. The last test stands apart: it leaves the fixture alone and holds the
// manifest committed in the source tree against a fresh scan.
class BundleToolTest : public ::testing::Test {
 protected:
  // An ofstream does not create folders, so the parents are made first. Binary mode keeps \r\n
  // exactly as given.
  void Put(const std::string& relative, const std::string& bytes) {
    auto file = dir.Path() / "Resources" / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  std::filesystem::path Folder() const { return dir.Path() / "Resources"; }
  testing_support::TempDir dir;
};

TEST_F(BundleToolTest, EveryResourceBecomesABundleListedInBothManifests) {
  Put("UI/HomeWindow.prefab", R"({"name": "HomeWindow"})");
  Put("Data/Planets.txt", "id\r\n");
  Put("Notes.md", "not a resource kind");
  auto resources = bundle_tool::ScanResources(Folder());
  ASSERT_EQ(resources.size(), 2u);
  // The key is the file's stem in lower case, and the rows follow the paths, not the order of
  // writing: HomeWindow was put first but is listed second.
  EXPECT_EQ(bundle_tool::PackagedManifest(resources),
            "key\tPath\r\ntype\tString\r\nplanets\tData/Planets.txt\r\nhomewindow\tUI/HomeWindow.prefab\r\n");

  auto out = dir.Path() / "out";
  // In the dependency text the first name on a line depends on the names after it.
  auto report = bundle_tool::BuildBundles(Folder(), out, "ui_homewindow data_planets\n# comment\n");
  EXPECT_EQ(report.bundles, (std::vector<std::string>{"data_planets", "ui_homewindow", "resourcesmanifest"}));
  auto manifestBundle = engine::AssetBundle::LoadFromFile(out / "StreamingAssets");
  ASSERT_TRUE(manifestBundle);
  auto manifest = manifestBundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->GetDirectDependencies("ui_homewindow"), std::vector<std::string>{"data_planets"});
  auto table = engine::AssetBundle::LoadFromFile(out / "resourcesmanifest")->LoadAsset<engine::TextAsset>("ResourcesManifest");
  ASSERT_TRUE(table);
  // This table maps a key to its bundle, where the packaged manifest maps it to a path.
  EXPECT_NE(table->Text().find("homewindow\tui_homewindow"), std::string::npos);
  auto home = engine::AssetBundle::LoadFromFile(out / "ui_homewindow")->LoadAsset<engine::TemplateAsset>("HomeWindow");
  EXPECT_TRUE(home);
}

TEST_F(BundleToolTest, InputsThatWouldMakeABrokenSetAreRefused) {
  struct Case {
    std::vector<std::string> files;
    std::string deps;
  };
  // Same.txt and same.json share the key "same" although their folders differ; a_b.txt and
  // a/b.json both flatten to the bundle a_b.
  for (const Case& c : {Case{{"A/Same.txt", "B/same.json"}, ""},               // one name twice
                        Case{{"a_b.txt", "a/b.json"}, ""},                       // one bundle name twice
                        Case{{"X.txt"}, "x nothere\n"},                           // unknown dependency
                        Case{{"X.txt", "Y.txt"}, "x y\ny x\n"},                   // cycle
                        Case{{"X.txt"}, "x x\n"}}) {                              // self
    // Files of the previous case would otherwise be scanned again and could cause the refusal
    // themselves.
    std::filesystem::remove_all(Folder());
    for (const auto& f : c.files) Put(f, "t");
    EXPECT_THROW(bundle_tool::BuildBundles(Folder(), dir.Path() / "out", c.deps), engine::Exception) << c.files[0];
  }
}

// The committed packaged manifest must list exactly what assets/Resources holds; run
// `bundle-tool manifest assets/Resources` after adding or moving a resource.
TEST(ShippedAssets, ThePackagedManifestIsUpToDate) {
  const char* source = PLANET_TEST_SOURCE_DIR;
  auto folder = std::filesystem::path(source) / "assets" / "Resources";
  std::ifstream in(folder / "ResourcesManifest.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The comparison is byte for byte, so changed line endings or row order fail it too.
  EXPECT_EQ(text.str(), bundle_tool::PackagedManifest(bundle_tool::ScanResources(folder)));
}

}  // namespace
