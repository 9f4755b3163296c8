// The facade and the packaged cache: manifest lookups, load paths, reference counts, the unload calls.

#include <gtest/gtest.h>

#include "resources/resource_io_tool.h"
#include "resources/resource_manager.h"
#include "resources_fixture.h"

namespace {

using res::AssetsLoadType;
using res::ResourceManager;
using res::ResourcesConfigManager;

// Sets up two packaged files and a manifest that names them, on top of the base fixture's clean
// layer. Initialize is not called here, so a test picks its own load type and cache switch, or
// does without. The tests then hold what the facade returns against the cache's reference counts,
// the reports gathered in marks and discards, and the log.
class FacadeTest : public testing_support::ResourcesFixture {
 protected:
  FacadeTest() {
    Put("Texts/Hello.txt", "hello");
    Put("Textures/Icon.png", testing_support::PngHeader(4, 2));
    // One path carries its extension and the other does not. Both load, because the packaged
    // loader works without the extension, but a lookup returns the path as it is written here.
    Manifest({{"hello", "Texts/Hello.txt"}, {"icon", "Textures/Icon"}});
  }
};

TEST_F(FacadeTest, UseCacheFollowsPlayModeTypeAndSwitch) {
  struct Case {
    bool playing;
    AssetsLoadType type;
    bool asked;
    bool expected;
  };
  // While playing, packaged resources follow the switch that was asked for, and bundles use the
  // cache even when asked not to. Outside play mode the answer is false, although both of those
  // rows ask for the cache.
  for (const Case& c : {Case{true, AssetsLoadType::Resources, false, false}, Case{true, AssetsLoadType::Resources, true, true},
                        Case{true, AssetsLoadType::AssetBundle, false, true}, Case{false, AssetsLoadType::AssetBundle, true, false},
                        Case{false, AssetsLoadType::Resources, true, false}}) {
    engine::Application::SetPlaying(c.playing);
    ResourceManager::Initialize(c.type, c.asked);
    EXPECT_EQ(ResourceManager::UseCache(), c.expected) << c.playing << " " << static_cast<int>(c.type) << " " << c.asked;
    EXPECT_EQ(ResourceManager::GetLoadAssetsController()->UseCache(), c.expected);
  }
  // The last two rows leave the static play flag false, so it is put back before the test ends.
  engine::Application::SetPlaying(true);
}

TEST_F(FacadeTest, NamesMatchInAnyCaseAndUnknownNamesThrowTheFacadeError) {
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  EXPECT_EQ(ResourcesConfigManager::GetResourcePath("HeLLo"), "Texts/Hello.txt");
  EXPECT_EQ(ResourcesConfigManager::GetLoadPath(AssetsLoadType::Resources, "HELLO"), "Texts/Hello.txt");
  EXPECT_TRUE(ResourcesConfigManager::GetIsExitRes("ICON"));
  EXPECT_FALSE(ResourcesConfigManager::GetIsExitRes("Missing"));
  EXPECT_EQ(Load("Hello"), "hello");  // the packaged loader cuts the extension
  try {
    ResourceManager::Load("NoSuchThing");
    FAIL() << "no error";
  } catch (const std::exception& e) {
    // The message holds the lowered name, not the spelling the caller passed, because names are
    // matched in lower case.
    EXPECT_STREQ(e.what(), "RecourcesConfigManager can't find ->nosuchthing<-");
  }
  // Giving back an unknown name is tolerated, unlike loading one.
  EXPECT_NO_THROW(ResourceManager::DestoryAssetsCounter("NoSuchThing", 1));
}

TEST_F(FacadeTest, LoadsBeforeInitializeAreAnErrorNotACrash) {
  // With no Initialize there is no controller to ask, so a load throws the engine's own exception
  // type, while ReleaseAll has nothing to release and returns quietly.
  EXPECT_THROW(ResourceManager::Load("hello"), engine::Exception);
  EXPECT_NO_THROW(ResourceManager::ReleaseAll(true));
}

TEST_F(FacadeTest, TypedLoadOfTheWrongKindIsNullWithTheErrorLine) {
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  // Cleared so that the error line matched below can only come from the Sprite load.
  log.Clear();
  // The file is a .png and loads as a Texture2D. Asking for another type gives null and a log line
  // with the name and the wanted type, not an exception, and the name still loads afterwards as
  // the right type.
  EXPECT_EQ(ResourceManager::Load<engine::Sprite>("icon"), nullptr);
  EXPECT_TRUE(log.Contains("Error=> Load Name :icon  Type:engine::Sprite\n Load Object:")) << log.Errors().front();
  auto texture = ResourceManager::Load<engine::Texture2D>("icon");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Width(), 4);
  EXPECT_EQ(texture->Height(), 2);
  // Text from an asset that is not text is an empty optional, not an empty string.
  EXPECT_EQ(ResourceManager::LoadText("icon"), std::nullopt);
}

TEST_F(FacadeTest, ReferenceCountsRiseWithLoadsAndFallWithGiveBacks) {
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  for (int i = 0; i < 3; ++i) Load("hello");
  EXPECT_EQ(RefCount("Texts/Hello.txt"), 3);
  // Cache hits report a use as well, so three loads leave three marks although the file is read
  // into one record.
  EXPECT_EQ(marks.size(), 3u);
  for (int i = 0; i < 3; ++i) ResourceManager::DestoryAssetsCounter("hello", 1);
  EXPECT_EQ(RefCount("Texts/Hello.txt"), 0);
  // Three give-backs make one discard report, since only the one that brings the count to 0
  // reports.
  EXPECT_EQ(discards.size(), 1u);
  log.Clear();
  ResourceManager::DestoryAssetsCounter("hello", 1);
  // A fourth give-back would take the count from 0 to -1. That value is logged, the count is held
  // at 0, and the discard is reported once more.
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"资源引用计数错误：(-1) Texts/Hello.txt"});
  EXPECT_EQ(RefCount("Texts/Hello.txt"), 0);
  EXPECT_EQ(discards.size(), 2u);
}

TEST_F(FacadeTest, GiveBackCountsOfZeroAndBelowGiveBackOne) {
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  struct Case {
    int times;
    int left;
  };
  // Five loads precede the give-back. Times of 0, -3 and 1 all give back one and leave 4, while 3
  // leaves 2.
  for (const Case& c : {Case{0, 4}, Case{-3, 4}, Case{1, 4}, Case{3, 2}}) {
    // Drops the record of the previous row. Without it the second row would start from the 4 left
    // over, reach 9 and end at 8.
    ResourceManager::GetLoadAssetsController()->ReleaseAll(true);
    for (int i = 0; i < 5; ++i) Load("hello");
    ResourceManager::DestoryAssetsCounter("hello", c.times);
    EXPECT_EQ(RefCount("Texts/Hello.txt"), c.left) << c.times;
  }
  log.Clear();
  // An unknown name must leave no log line at all, not even a warning.
  ResourceManager::DestoryAssetsCounter("unknown", 3);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FacadeTest, WithoutCacheEveryLoadIsFreshAndNothingIsCounted) {
  ResourceManager::Initialize(AssetsLoadType::Resources, false);
  auto& controller = *ResourceManager::GetLoadAssetsController();
  auto a = controller.LoadAssets("Texts/Hello.txt");
  auto b = controller.LoadAssets("Texts/Hello.txt");
  ASSERT_TRUE(a && b);
  // With the cache off, two loads of one path give two separate records, and neither is counted.
  EXPECT_NE(a, b);
  EXPECT_EQ(a->refCount, 0);
  log.Clear();
  // The count is already 0 here, yet no over-release error may appear, because without the cache
  // there is nothing to give back.
  controller.DestoryAssetsCounter("Texts/Hello.txt");
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(controller.GetLoadAssets().empty());
  EXPECT_TRUE(marks.empty());
}

TEST_F(FacadeTest, ATypedMissOnACachedPathExtendsTheSameRecord) {
  // Shares the path "Textures/Icon" with the .png once the extension is cut, so one path can yield
  // both a texture and a sprite.
  Put("Textures/Icon.sprite", testing_support::PngHeader(8, 8));
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  auto& controller = *ResourceManager::GetLoadAssetsController();
  auto first = controller.LoadAssets<engine::Texture2D>("Textures/Icon");
  // The record is found but holds no sprite, so the sprite is loaded and added to that same
  // record. Both loads count, which makes the reference count 2.
  auto second = controller.LoadAssets<engine::Sprite>("Textures/Icon");
  ASSERT_EQ(first, second);
  EXPECT_EQ(second->Assets().size(), 2u);
  EXPECT_EQ(second->refCount, 2);
  EXPECT_NE(second->GetAssets<engine::Sprite>(), nullptr);
  // The byte size of PngHeader does not depend on the picture size, as width and height are fixed
  // four-byte fields. Both files are 65 bytes, so the record's 130 is twice either one.
  EXPECT_EQ(second->GetObjectsMemorySize(), 2 * static_cast<std::int64_t>(testing_support::PngHeader(8, 8).size()));
}

TEST_F(FacadeTest, ReleaseUnloadsOnlyWhenNothingHoldsAReference) {
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  auto text = ResourceManager::Load<engine::TextAsset>("hello");
  // The count is still 1, so this call must leave the record and its object alone.
  ResourceManager::Release("hello");
  EXPECT_EQ(RefCount("Texts/Hello.txt"), 1);
  EXPECT_TRUE(engine::IsAlive(text));
  ResourceManager::DestoryAssetsCounter("hello", 1);
  log.Clear();
  ResourceManager::Release("hello");
  // The fixture returns -100 for a path that is not in the cache, which tells a dropped record
  // from one kept with a count of 0.
  EXPECT_EQ(RefCount("Texts/Hello.txt"), -100);
  EXPECT_FALSE(engine::IsAlive(text));
  EXPECT_TRUE(log.Contains("彻底释放Texts/Hello.txt"));
  EXPECT_TRUE(log.Contains("释放资源Hello (engine::TextAsset)"));
}

TEST_F(FacadeTest, UnloadKeepsShadersAndPackagedTemplates) {
  Put("Shaders/Glow.shader", "glow");
  Put("Windows/Home.prefab", R"({"name": "Home"})");
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  auto& controller = *ResourceManager::GetLoadAssetsController();
  // The object pointers are kept on their own, so that IsAlive can still be asked after the
  // records are gone.
  auto shader = controller.LoadAssets("Shaders/Glow")->First();
  auto tmpl = controller.LoadAssets("Windows/Home")->First();
  auto text = controller.LoadAssets("Texts/Hello.txt")->First();
  // No reference was given back, so this call releases in spite of the counts. The records all go,
  // but only the text object is destroyed.
  controller.ReleaseAll(true);
  EXPECT_TRUE(engine::IsAlive(shader));
  EXPECT_TRUE(engine::IsAlive(tmpl));
  EXPECT_FALSE(engine::IsAlive(text));
  EXPECT_TRUE(controller.GetLoadAssets().empty());
}

TEST_F(FacadeTest, InitializeAgainReleasesTheOldCache) {
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  auto text = ResourceManager::Load<engine::TextAsset>("hello");
  // The same arguments still start a new cache, and the old text is destroyed although its
  // reference was never given back.
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  EXPECT_FALSE(engine::IsAlive(text));
  EXPECT_TRUE(ResourceManager::GetLoadAssetsController()->GetLoadAssets().empty());
}

TEST_F(FacadeTest, AMissingManifestLeavesEveryNameUnknown) {
  // Removed before Initialize, so the layer starts without a manifest. Lookups then answer that
  // the name does not exist, and loads throw.
  std::filesystem::remove(assets.Path() / "Resources" / "ResourcesManifest.txt");
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  EXPECT_FALSE(ResourceManager::GetResourceIsExist("hello"));
  EXPECT_THROW(ResourceManager::Load("hello"), std::exception);
}

TEST_F(FacadeTest, ClearConfigMakesTheNextLookupReadTheManifestAgain) {
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  // Asked while the old manifest is in force. After the rewrite the same question still gets
  // false, because the rows stay in memory until ClearConfig.
  EXPECT_FALSE(ResourcesConfigManager::GetIsExitRes("later"));
  Put("Texts/Later.txt", "later");
  Manifest({{"hello", "Texts/Hello.txt"}, {"later", "Texts/Later.txt"}});
  EXPECT_FALSE(ResourcesConfigManager::GetIsExitRes("later"));
  ResourcesConfigManager::ClearConfig();
  EXPECT_EQ(Load("Later"), "later");
}

TEST_F(FacadeTest, AsyncLoadOfACachedPathCallsBackWithoutLoadingAgain) {
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  auto cached = ResourceManager::Load("hello");
  std::vector<engine::AssetPtr> got;
  ResourceManager::LoadAsync("hello", [&](engine::AssetPtr a) { got.push_back(a); });
  Frames(3);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], cached);
  // One reference from the direct load and one from the asynchronous one: a callback served from
  // the cache counts like any other load.
  EXPECT_EQ(RefCount("Texts/Hello.txt"), 2);
}

TEST_F(FacadeTest, TwoAsyncLoadsInFlightShareOneRecordAndBothCount) {
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  std::vector<engine::AssetPtr> got;
  ResourceManager::LoadAsync("hello", [&](engine::AssetPtr a) { got.push_back(a); });
  // Requested before a frame has passed, so the first load is still under way. The two must end in
  // one record with one object and a count of 2, or a later give-back would not match.
  ResourceManager::LoadAsync("hello", [&](engine::AssetPtr a) { got.push_back(a); });
  Frames(4);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], got[1]);
  EXPECT_EQ(RefCount("Texts/Hello.txt"), 2);
  EXPECT_EQ(ResourceManager::GetLoadAssetsController()->GetLoadAssets().size(), 1u);
}

TEST_F(FacadeTest, AFailedAsyncLoadCallsBackWithNullAndKeepsNothing) {
  // "ghost" is listed but has no file, so the name lookup succeeds and it is the load itself that
  // fails.
  Manifest({{"hello", "Texts/Hello.txt"}, {"ghost", "Texts/Ghost.txt"}});
  ResourceManager::Initialize(AssetsLoadType::Resources, true);
  int calls = 0;
  ResourceManager::LoadAsync("ghost", [&](engine::AssetPtr a) {
    ++calls;
    EXPECT_EQ(a, nullptr);
  });
  Frames(4);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log.Contains("加载失败,Path:Texts/Ghost.txt"));
  EXPECT_TRUE(ResourceManager::GetLoadAssetsController()->GetLoadAssets().empty());
}

TEST_F(FacadeTest, CompleteStateIsSharedAndDone) {
  const auto& a = res::LoadState::CompleteState();
  const auto& b = res::LoadState::CompleteState();
  // Compares addresses: callers share one finished state, while a fresh LoadState starts as not
  // done.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_TRUE(a->isDone);
  EXPECT_FLOAT_EQ(a->progress, 1.0f);
  EXPECT_FALSE(res::LoadState{}.isDone);
}

// Needs only the base fixture's folders and log. None of these tests calls Initialize, so the file
// helpers have to work without a controller.
class IoToolTest : public testing_support::ResourcesFixture {};

TEST_F(IoToolTest, MissingFilesReadEmptyAndWritesMakeTheirFolder) {
  auto missing = (dir.Path() / "none.txt").string();
  // ReadStringByFile turns a missing file into an empty string and a log line. TryReadStringByFile
  // returns an empty optional, so its caller can tell a missing file from an empty one.
  EXPECT_EQ(res::ResourceIOTool::ReadStringByFile(missing), "");
  EXPECT_TRUE(log.Contains("path dont exists ! : " + missing));
  EXPECT_EQ(res::ResourceIOTool::TryReadStringByFile(missing), std::nullopt);

  auto file = (dir.Path() / "a" / "b" / "c.txt").string();
  EXPECT_TRUE(res::ResourceIOTool::WriteStringByFile(file, "文字"));
  EXPECT_EQ(res::ResourceIOTool::ReadStringByFile(file), "文字");
  EXPECT_EQ(res::ResourceIOTool::TryReadStringByFile(file), "文字");
}

TEST_F(IoToolTest, AFailedWriteIsReportedAndLoggedAndLeavesTheOldFile) {
  auto file = (dir.Path() / "keep.txt").string();
  ASSERT_TRUE(res::ResourceIOTool::WriteStringByFile(file, "old"));
  // A folder where the file's folder should be: the write cannot happen.
  std::ofstream(dir.Path() / "blocker") << "x";
  // "blocker" is a plain file, so no folder of that name can be made to hold f.txt.
  EXPECT_FALSE(res::ResourceIOTool::WriteStringByFile((dir.Path() / "blocker" / "f.txt").string(), "new"));
  EXPECT_TRUE(log.Contains("File Create Fail! \n"));
  std::filesystem::create_directories(dir.Path() / "dirfile");
  // Here the target path itself is a folder, the other way for a write to fail. It too returns
  // false.
  EXPECT_FALSE(res::ResourceIOTool::WriteStringByFile((dir.Path() / "dirfile").string(), "new"));
  EXPECT_EQ(res::ResourceIOTool::ReadStringByFile(file), "old");
}

TEST_F(IoToolTest, PackagedTextsAreReadWithTheExtensionCut) {
  Put("Data/Table.txt", "a\tb");
  EXPECT_EQ(res::ResourceIOTool::ReadStringByResource("Data/Table.txt"), "a\tb");
  EXPECT_EQ(res::ResourceIOTool::ReadStringByResource("Data/Missing.txt"), "");
}

}  // namespace
