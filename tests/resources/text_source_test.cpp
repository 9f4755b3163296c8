// The facade as the core's packaged-text backing: tables read through the manifest and give their reference back.

#include <gtest/gtest.h>

#include "core/data/data_manager.h"
#include "core/data/record_manager.h"
#include "core/io/text_source.h"
#include "resources/register_types.h"
#include "resources/resource_manager.h"
#include "resources_fixture.h"

namespace {

// Runs the core's table and record code on top of the resource facade, which is brought up through
// the launch slot and not by a direct Initialize. The manifest lists one small table, so a read
// can be followed from its name to the packaged file and back to the reference count.
class TextSourceTest : public testing_support::ResourcesFixture {
 protected:
  TextSourceTest() {
    Put("Data/Planets.txt", "id\tName\r\ntype\tString\r\n1\tEarth\r\n");
    Manifest({{"planets", "Data/Planets.txt"}});
    res::RegisterResourceTypes();
    // The launch fills the facade in through its slot.
    core::ApplicationManager::Slots().resource_initialize(false, true);
  }
  // Runs before the base destructor resets the resource layer, so the cached tables can still give
  // their references back through the facade.
  ~TextSourceTest() override {
    core::DataManager::CleanCache();
    core::RecordManager::CleanCache();
  }
};

TEST_F(TextSourceTest, TheLaunchSlotInitialisesTheFacadeAndInstallsIt) {
  EXPECT_EQ(res::ResourceManager::LoadType(), res::AssetsLoadType::Resources);
  EXPECT_TRUE(res::ResourceManager::UseCache());
  EXPECT_TRUE(core::TextSource::Exists("Planets"));
  EXPECT_FALSE(core::TextSource::Exists("NotListed"));
  EXPECT_EQ(core::TextSource::LoadText("NotListed"), std::nullopt);
}

TEST_F(TextSourceTest, TablesReadThroughTheManifestAndGiveTheirReferenceBack) {
  auto table = core::DataManager::GetData("Planets");
  EXPECT_EQ(table->GetLineFromKey("1")->GetString("Name"), "Earth");
  EXPECT_EQ(RefCount("Data/Planets.txt"), 1);
  core::DataManager::CleanCache();
  // The count is 0 and not -100: the table has given back its reference, but the text's record
  // stays cached.
  EXPECT_EQ(RefCount("Data/Planets.txt"), 0);
}

TEST_F(TextSourceTest, BundleLocationsFollowTheStoredRecord) {
  // A stored entry sends texts_a to the persistent data folder. texts_b has none and stays in the
  // streaming assets.
  core::RecordManager::SaveRecord("HotUpdateRecord", "texts_a", std::string("0123"));
  EXPECT_EQ(res::ResourcesConfigManager::GetLoadPathBase(res::AssetsLoadType::AssetBundle, "texts_a"),
            engine::Application::PersistentDataPath() + "/Resources/texts_a");
  EXPECT_EQ(res::ResourcesConfigManager::GetLoadPathBase(res::AssetsLoadType::AssetBundle, "texts_b"),
            engine::Application::StreamingAssetsPath() + "/texts_b");
}

TEST_F(TextSourceTest, PlainFilesGoThroughTheAtomicWriter) {
  auto file = dir.Path() / "records" / "r.json";
  // The "records" folder is not made beforehand, so the write has to create it.
  EXPECT_TRUE(core::TextSource::WriteFile(file, "{}"));
  EXPECT_EQ(core::TextSource::ReadFile(file), "{}");
  EXPECT_EQ(core::TextSource::ReadFile(dir.Path() / "none"), std::nullopt);
}

}  // namespace
