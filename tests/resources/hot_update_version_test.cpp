// The parts of the hot update that need no server: the version file, the progress arithmetic, the shared status
// record, the bundle list and the local version in packaged mode.

#include <gtest/gtest.h>

#include "hot_update_fixture.h"
#include "resources/hot_update_version.h"

namespace {

using res::HotUpdateManager;
using res::HotUpdateVersionFile;
using res::HotUpdateVersionNumber;

// One input text and what it must give. An empty version marks a row that has to be rejected, and
// error is looked at for those rows alone.
struct VersionCase {
  const char* json;
  std::optional<HotUpdateVersionNumber> version;
  const char* error;  // a fragment of the error text
};

TEST(HotUpdateVersionFile, ReadsEachMemberAsAnInteger) {
  // Accepted are integers, strings that hold one even with blanks or a sign around it (" +7 "
  // gives 7), and 3.0, which has no fraction. Rejected are 2.5, booleans, null, arrays and
  // 2147483648, one more than a 32-bit int can hold. Keys match by exact case, so "largeversion"
  // counts as a missing LargeVersion.
  const VersionCase cases[] = {
      {R"({"LargeVersion": 2, "SmallVerson": 5})", HotUpdateVersionNumber{2, 5}, ""},
      {R"({"LargeVersion": "2", "SmallVerson": 5})", HotUpdateVersionNumber{2, 5}, ""},
      {R"({"LargeVersion": " +7 ", "SmallVerson": "-1", "DownLoadPath": "x"})", HotUpdateVersionNumber{7, -1}, ""},
      {R"({"LargeVersion": 3.0, "SmallVerson": 0})", HotUpdateVersionNumber{3, 0}, ""},
      {R"({"LargeVersion": 2.5, "SmallVerson": 0})", std::nullopt, "LargeVersion"},
      {R"({"LargeVersion": 2, "SmallVerson": "five"})", std::nullopt, "SmallVerson ->five<- is no integer"},
      {R"({"LargeVersion": 2, "SmallVerson": 2147483648})", std::nullopt, "SmallVerson"},
      {R"({"LargeVersion": true, "SmallVerson": 1})", std::nullopt, "LargeVersion"},
      {R"({"LargeVersion": null, "SmallVerson": 1})", std::nullopt, "LargeVersion"},
      {R"({"LargeVersion": [1], "SmallVerson": 1})", std::nullopt, "LargeVersion"},
      {R"({"LargeVersion": 2})", std::nullopt, "no SmallVerson"},
      {R"({"largeversion": 2, "SmallVerson": 1})", std::nullopt, "no LargeVersion"},
      {R"([2, 5])", std::nullopt, "no JSON object"},
      {R"({"LargeVersion": 2,)", std::nullopt, "no JSON"},
      {"", std::nullopt, "no JSON"},
      {"\xff\xfe", std::nullopt, "no JSON"},
  };
  for (const auto& c : cases) {
    // Both variables start fresh for each row, so a message left by an earlier row can't satisfy a
    // later check.
    std::string error;
    std::optional<HotUpdateVersionNumber> got;
    // The text passes two stages that write to the same error. got stays empty whichever of them
    // rejects it, so the table need not say which one did.
    if (auto config = HotUpdateVersionFile::Parse(c.json, &error)) got = HotUpdateVersionFile::GetVersion(*config, &error);
    EXPECT_EQ(got, c.version) << c.json;
    // Accepted rows are left out because their fragment is empty, and find would match an empty
    // fragment in whatever text error holds.
    if (!c.version) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " -> " << error;
    }
  }
}

TEST(HotUpdateVersionFile, NestingTooDeepIsAnErrorNotACrash) {
  // 100000 open brackets inside an object, none of them closed. The parser has to give up with a
  // message instead of recursing until the stack runs out.
  std::string deep(100000, '[');
  std::string error;
  EXPECT_FALSE(HotUpdateVersionFile::Parse("{\"a\":" + deep, &error));
  EXPECT_FALSE(error.empty());
}

TEST(HotUpdateVersionFile, TheBundleFormCarriesTheTextVersion) {
  std::string error;
  // The extra parentheses around the expected value are needed: the preprocessor doesn't treat
  // braces as grouping, so the comma in {1, 9} would otherwise split the macro's arguments.
  EXPECT_EQ(HotUpdateVersionFile::ReadBundle(testing_support::VersionBundle(R"({"LargeVersion":1,"SmallVerson":9})"), &error),
            (HotUpdateVersionNumber{1, 9}));
  // Bytes that don't open as a bundle and a bundle without the right asset give different
  // messages, so a log tells a damaged download from a wrongly built one.
  EXPECT_FALSE(HotUpdateVersionFile::ReadBundle("PLBUNDLE", &error));
  EXPECT_NE(error.find("no bundle"), std::string::npos);
  std::vector<engine::BundleEntry> other{{engine::AssetKind::Text, "version", "{}"}};  // the name is exact
  EXPECT_FALSE(HotUpdateVersionFile::ReadBundle(engine::BuildBundle(other), &error));
  EXPECT_NE(error.find("holds no text Version"), std::string::npos);
  // The parts are joined as whole numbers, not as a decimal fraction: small version 10 prints as
  // 2.10 and differs from 2.1.
  EXPECT_EQ((HotUpdateVersionNumber{2, 10}).ToString(), "2.10");
}

// The run is split into three ranges: 0 to 0.1 until the version is done, 0.1 to 0.2 until the md5
// step is done, then 0.2 to 1. The step's own progress is scaled into its range, so 0.95 in the
// last one gives 0.2 + 0.8 * 0.95 = 0.96.
TEST(HotUpdateProgress, EachStepCoversItsShareOfTheRun) {
  struct Case {
    bool version, md5;
    float in, out;
  };
  // Input outside 0 to 1 is clamped to the ends of its range: 7 gives 0.2 in the second and -1
  // gives 0.2 in the third. The md5 flag has no effect while version is false, as the row with
  // only md5 set shows.
  const Case cases[] = {
      {false, false, 0.0f, 0.0f}, {false, false, 0.5f, 0.05f}, {false, false, 1.0f, 0.1f},
      {false, false, 2.0f, 0.1f}, {false, true, 1.0f, 0.1f},   {true, false, 0.0f, 0.1f},
      {true, false, 0.5f, 0.15f}, {true, false, 7.0f, 0.2f},   {true, true, -1.0f, 0.2f},
      {true, true, 0.95f, 0.96f}, {true, true, 1.0f, 1.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(HotUpdateManager::GetHotUpdateProgress(c.version, c.md5, c.in), c.out, 1e-6f)
        << c.version << c.md5 << " " << c.in;
}

// HotUpdateManager keeps its state in static members, which outlive a test. Resetting on both
// sides keeps a list, path or callback from reaching the next test or being inherited from the
// last one.
class HotUpdateLocalTest : public testing_support::ResourcesFixture {
 protected:
  HotUpdateLocalTest() { HotUpdateManager::ResetForTests(); }
  ~HotUpdateLocalTest() override { HotUpdateManager::ResetForTests(); }
};

TEST_F(HotUpdateLocalTest, FileProgressIsTheShareOfTheListDone) {
  // An empty list has no share to compute, so a fixed 0.95 is returned and the case is logged.
  EXPECT_FLOAT_EQ(HotUpdateManager::GetDownLoadFileProgress(0), 0.95f);
  EXPECT_TRUE(log.Contains("更新列表为 0"));
  HotUpdateManager::s_downLoadList.resize(3);
  // The values fit (index + 1) / (size + 1): with three files, index 0 gives 1/4 and index 2 gives
  // 3/4. The last file therefore stays below 1.
  EXPECT_FLOAT_EQ(HotUpdateManager::GetDownLoadFileProgress(0), 0.25f);
  EXPECT_FLOAT_EQ(HotUpdateManager::GetDownLoadFileProgress(2), 0.75f);
}

// Status and isFailed belong to each record, while m_loadState points to one shared object. A
// caller that keeps an old record sees isDone change under it, though its status stays as
// reported.
TEST_F(HotUpdateLocalTest, EveryReportSharesOneLoadState) {
  auto first = res::HotUpdateStatusInfo::GetUpdateInfo(res::HotUpdateStatusEnum::DownLoadingVersionFile, 0.05f);
  EXPECT_FALSE(first.isFailed);
  EXPECT_FALSE(first.m_loadState->isDone);
  auto last = res::HotUpdateStatusInfo::GetUpdateInfo(res::HotUpdateStatusEnum::NoUpdate, 1.0f);
  EXPECT_EQ(first.m_loadState, last.m_loadState);
  EXPECT_TRUE(first.m_loadState->isDone);  // a kept state sees the later values
  EXPECT_EQ(first.m_status, res::HotUpdateStatusEnum::DownLoadingVersionFile);
  // The loop casts plain numbers, so it depends on the order of the enum: values 2, 3 and 4 are
  // the failures. A new enumerator put before or among them shifts these numbers and the test has
  // to follow.
  for (int s = 0; s <= 8; ++s) {
    auto info = res::HotUpdateStatusInfo::GetUpdateInfo(static_cast<res::HotUpdateStatusEnum>(s), 0.5f);
    EXPECT_EQ(info.isFailed, s == 2 || s == 3 || s == 4) << s;
  }
}

TEST_F(HotUpdateLocalTest, AMissingCallbackIsLoggedOnEveryReport) {
  // No callback has been set since the reset. Two reports must give two log lines, so the message
  // is not limited to the first miss.
  HotUpdateManager::UpdateDateCallBack(res::HotUpdateStatusEnum::Updating, 0.5f);
  HotUpdateManager::UpdateDateCallBack(res::HotUpdateStatusEnum::UpdateSuccess, 1.0f);
  EXPECT_EQ(log.CountStartingWith("UpdateDateCallBack Error :"), 2u);
}

TEST_F(HotUpdateLocalTest, TheBundleListHoldsEveryServerBundleWhoseHashDiffers) {
  auto h = [](const char* text) {
    return engine::Hash128::Compute({reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)});
  };
  std::string error;
  // Against the local list, "c" has a new hash, "a" is unchanged and "new" is unknown. "gone"
  // exists only locally and must not be listed, since the server has nothing to download for it.
  auto server = engine::AssetBundleManifest::Make({{"c", h("c2"), {}}, {"a", h("a1"), {}}, {"new", h("n"), {}}}, &error);
  auto local = engine::AssetBundleManifest::Make({{"a", h("a1"), {}}, {"c", h("c1"), {}}, {"gone", h("g"), {}}}, &error);
  HotUpdateManager::CheckBundleList(*server, local.get());
  ASSERT_EQ(HotUpdateManager::s_downLoadList.size(), 2u);
  EXPECT_EQ(HotUpdateManager::s_downLoadList[0].name, "c");
  // The entry carries the server's hash, the one the downloaded file should have, and not the
  // local c1.
  EXPECT_EQ(HotUpdateManager::s_downLoadList[0].md5, h("c2"));
  EXPECT_EQ(HotUpdateManager::s_downLoadList[1].name, "new");
  // Emptied first so that the count of 3 below comes from the second call alone.
  HotUpdateManager::s_downLoadList.clear();
  HotUpdateManager::CheckBundleList(*server, nullptr);  // no local manifest: everything
  EXPECT_EQ(HotUpdateManager::s_downLoadList.size(), 3u);
}

TEST_F(HotUpdateLocalTest, ThePackagedVersionGivesTheHotUpdateVersion) {
  res::ResourceManager::Initialize(res::AssetsLoadType::Resources, false);
  EXPECT_EQ(HotUpdateManager::GetHotUpdateVersion(), "0.0");  // none yet: logged
  EXPECT_TRUE(log.Contains("GetHotUpdateVersion: no packaged text Version"));
  // The earlier miss was not remembered: once the file exists the next call finds it. Only a
  // successful read is kept.
  Put("Version.json", R"({"LargeVersion": "2", "SmallVerson": 5})");
  EXPECT_EQ(HotUpdateManager::GetHotUpdateVersion(), "2.5");
  // Read once and kept.
  Put("Version.json", R"({"LargeVersion": 3, "SmallVerson": 0})");
  EXPECT_EQ(HotUpdateManager::GetHotUpdateVersion(), "2.5");
}

TEST_F(HotUpdateLocalTest, InitBuildsTheServerPaths) {
  // The application version and the service path are set before Init, which builds the paths from
  // them. The layout is service path, platform, application version, then the file name; the
  // resources path stops at the slash.
  engine::Application::SetVersion("1.2.3");
  HotUpdateManager::downLoadServicePath = "https://cdn.example/game";
  HotUpdateManager::Init();
  EXPECT_EQ(HotUpdateManager::s_versionFileDownLoadPath, "https://cdn.example/game/Android/1.2.3/version");
  EXPECT_EQ(HotUpdateManager::s_ManifestFileDownLoadPath, "https://cdn.example/game/Android/1.2.3/StreamingAssets");
  EXPECT_EQ(HotUpdateManager::s_resourcesFileDownLoadPath, "https://cdn.example/game/Android/1.2.3/");
  EXPECT_TRUE(log.Contains("=====>https://cdn.example/game/Android/1.2.3/version"));
}

// The package against the download folder: an update older than (or as old as) the package is dropped.
TEST_F(HotUpdateLocalTest, CheckLocalVersionDropsAnUpdateThePackageHasOvertaken) {
  std::filesystem::path download = engine::Application::PersistentDataPath() + "/Resources";
  // False means that one of the two version files is missing, first the packaged one and then,
  // below, the downloaded one. The log text tells which.
  EXPECT_FALSE(HotUpdateManager::CheckLocalVersion());
  EXPECT_TRUE(log.Contains("本地 Version 文件不存在，请先创建本地文件！"));
  // The packaged file is named "version" and the downloaded one "Version". The difference matters
  // on a case-sensitive file system.
  testing_support::WriteFile(Streaming() / "version", testing_support::VersionBundle(testing_support::VersionJson(2, 3)));
  EXPECT_FALSE(HotUpdateManager::CheckLocalVersion());
  EXPECT_TRUE(log.Contains("沙盒 Version 文件不存在！"));

  int freed = 0;
  // The counter and the record entry are the two visible traces of a drop: memory is freed once
  // and the stored hash disappears.
  HotUpdateManager::s_freeMemory = [&] { ++freed; };
  res::HotUpdateRecord::Set("texts_a", "abc");
  // 2.4 downloaded against 2.3 packaged: the download is newer, so record and memory are left
  // alone.
  testing_support::WriteFile(download / "Version", testing_support::VersionBundle(testing_support::VersionJson(2, 4)));
  EXPECT_TRUE(HotUpdateManager::CheckLocalVersion());
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(res::HotUpdateRecord::GetString("texts_a", "null"), "abc");

  // Now both are 2.3, and a tie goes to the package. The result is still true, so the return value
  // doesn't tell whether the download was dropped.
  testing_support::WriteFile(download / "Version", testing_support::VersionBundle(testing_support::VersionJson(2, 3)));
  EXPECT_TRUE(HotUpdateManager::CheckLocalVersion());
  EXPECT_TRUE(log.Contains("largeVersionKey Streaming 2 本地 2"));
  EXPECT_TRUE(log.Contains("smallVersonKey Streaming  3 本地 3"));
  EXPECT_TRUE(log.Contains("Streaming版本比Persistent版本还要新"));
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(res::HotUpdateRecord::GetString("texts_a", "null"), "null");
}

}  // namespace
