// Hot update against a real HTTP server on loopback: the version decision, the progress sequence, the switch to
// the downloaded set, and every way the server's answer can be bad.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "hot_update_fixture.h"
#include "core/data/record_manager.h"
#include "resources/bundle_loader.h"
#include "resources/hot_update_store.h"
#include "resources/register_types.h"

namespace {

using res::HotUpdateManager;
using res::HotUpdateStatusEnum;
using S = res::HotUpdateStatusEnum;
using testing_support::Report;

// Drives whole hot-update runs and compares what they leave: the reported statuses and progress,
// the requests the server saw, the stored files and records, and the texts the resource layer
// loads. The fixture provides a package of version 2.3 with the texts a1, b1 and c1; a test then
// builds server content, may spoil one answer, and calls Run, which steps frames until the run
// ends. A second Run in the same test starts from the files and records the first one left, which
// is how resuming and rollback are tested. The parameterised suites run one body over a table of
// cases.
constexpr float Third = 1.0f / 3.0f;
// Progress of the bundle phase, which fills the range from 0.2 to 1. The fraction is the bundle's
// position divided by the number of changed bundles plus one: with two changed bundles the first
// reports 0.2 + 0.8 / 3, about 0.467, and the second about 0.733, so 1 is left for the final
// success.
float BundleStep(float fraction) { return 0.2f + 0.8f * fraction; }

class HotUpdateServerTest : public testing_support::HotUpdateFixture {};

// ---- the version decision ----

struct DecisionCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  int localLarge, localSmall, serverLarge, serverSmall;
  Report last;
};
// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

class HotUpdateDecisionTest : public testing_support::HotUpdateFixture,
                              public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(HotUpdateDecisionTest, TheVersionsDecideTheOutcome) {
  const auto& c = GetParam();
  // Replaces the version bundle the fixture wrote, so each case sets the local side too.
  testing_support::WriteFile(Streaming() / "version", testing_support::VersionBundle(
                                                          testing_support::VersionJson(c.localLarge, c.localSmall)));
  // Text A differs from the package on purpose: a run that ignored the versions would find
  // something to download, and the request check below would catch it.
  MakeServer({{"Texts/A.txt", "a2"}, {"Texts/B.txt", "b1"}, {"Texts/C.txt", "c1"}},
             testing_support::VersionJson(c.serverLarge, c.serverSmall));
  Run();
  EXPECT_EQ(Essential(), (std::vector<Report>{{S::DownLoadingVersionFile, 0}, {S::DownLoadingVersionFile, 0.1f}, c.last}));
  EXPECT_FALSE(Last().isFailed);
  // Only the NoUpdate cases end at progress 1. NeedUpdateApplication stops at 0.1 and is not
  // reported as done.
  EXPECT_EQ(Last().isDone, c.last.progress == 1.0f);
  // Nothing beyond the version file was asked for, and nothing was stored.
  EXPECT_EQ(server->Requests(), std::vector<std::string>{"version"});
  // The server's name for this file is "version", but the stored copy is named "Version".
  EXPECT_FALSE(HasDownloaded("Version"));
  EXPECT_FALSE(res::HotUpdateRecord::GetBool("UseHotUpdate", false));
}

// The large number decides first. Server 1.9 is no update for a local 2.3 although 9 is above 3,
// and server 2.0 asks a local 1.3 for a new application although 0 is below 3.
INSTANTIATE_TEST_SUITE_P(
    Versions, HotUpdateDecisionTest,
    ::testing::Values(DecisionCase{"NewInstallation", 1, 3, 2, 0, {S::NeedUpdateApplication, 0.1f}},
                      DecisionCase{"Same", 2, 3, 2, 3, {S::NoUpdate, 1}},
                      DecisionCase{"ServerOlderApplication", 2, 3, 1, 9, {S::NoUpdate, 1}},
                      DecisionCase{"ServerOlderContent", 2, 3, 2, 2, {S::NoUpdate, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a full update ----

TEST_F(HotUpdateServerTest, ANewerContentVersionDownloadsTheChangedBundlesAndSwitchesToThem) {
  // Loading the old text before the run makes the later check stronger: the switch must also
  // replace a resource that was already loaded.
  EXPECT_EQ(Load("a"), "a1");
  MakeNewerServer();
  Run();
  // Two bundles differ: the version and manifest downloads, then one report per bundle and the end.
  EXPECT_EQ(Essential(), (std::vector<Report>{{S::DownLoadingVersionFile, 0},
                                              {S::DownLoadingVersionFile, 0.1f},
                                              {S::Updating, 0.1f},
                                              {S::DownLoadingManifestFile, 0.1f},
                                              {S::DownLoadingManifestFile, 0.2f},
                                              {S::Updating, BundleStep(Third)},
                                              {S::Updating, BundleStep(Third)},
                                              {S::Updating, BundleStep(2 * Third)},
                                              {S::UpdateSuccess, 1}}));
  EXPECT_TRUE(Last().isDone);
  EXPECT_FALSE(Last().isFailed);

  auto server_manifest = engine::AssetBundle::LoadFromFile(serverDir.Path() / "out" / "StreamingAssets")
                             ->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
  // The record of a bundle is the hash listed in the server's manifest. Later runs compare against
  // it to decide what to fetch.
  EXPECT_EQ(Recorded("texts_a"), server_manifest->GetAssetBundleHash("texts_a").ToString());
  EXPECT_EQ(Recorded("texts_b"), server_manifest->GetAssetBundleHash("texts_b").ToString());
  // "null" is the default that Recorded passes, so it means that no record exists for the bundle.
  EXPECT_EQ(Recorded("texts_c"), "null");
  EXPECT_TRUE(res::HotUpdateRecord::GetBool("UseHotUpdate", false));
  EXPECT_EQ(testing_support::ReadFile(Downloaded("texts_a")), ServerFile("texts_a"));
  EXPECT_EQ(testing_support::ReadFile(Downloaded("Version")), ServerFile("version"));
  EXPECT_EQ(testing_support::ReadFile(Downloaded("StreamingAssets")), ServerFile("StreamingAssets"));
  EXPECT_FALSE(HasDownloaded("texts_c"));
  // A complete update removes the staging folder; after a failed one the verified files stay there
  // for the next run.
  EXPECT_FALSE(std::filesystem::exists(res::HotUpdateStore::StagingFolder()));

  // The resource layer now reads the new set, and the unchanged bundle still from the package.
  EXPECT_EQ(Load("a"), "a2");
  EXPECT_EQ(Load("b"), "b2");
  EXPECT_EQ(Load("c"), "c1");
  // The server's large and small numbers joined by a dot, taken from the stored version file now
  // that the downloaded set is in use.
  EXPECT_EQ(HotUpdateManager::GetHotUpdateVersion(), "2.4");
  EXPECT_TRUE(log.Contains("下载成功！ " + server->BaseUrl() + "/Android/1.0.0/texts_a"));
}

TEST_F(HotUpdateServerTest, WithNoChangedBundleTheVersionAndManifestAreStillStored) {
  // The texts equal the package's and only the small version rises from 3 to 4, so the bundle
  // hashes match and the update list is empty.
  MakeServer({{"Texts/A.txt", "a1"}, {"Texts/B.txt", "b1"}, {"Texts/C.txt", "c1"}}, testing_support::VersionJson(2, 4));
  Run();
  auto essential = Essential();
  ASSERT_GE(essential.size(), 2u);
  // With no bundle to count, the step before success is a fixed 0.96 instead of a BundleStep
  // fraction.
  EXPECT_EQ(essential[essential.size() - 2], (Report{S::Updating, 0.96f}));
  EXPECT_EQ(Last(), (Report{S::UpdateSuccess, 1}));
  EXPECT_TRUE(log.Contains("更新列表为 0"));
  EXPECT_TRUE(HasDownloaded("Version"));
  EXPECT_TRUE(HasDownloaded("StreamingAssets"));
  EXPECT_TRUE(res::HotUpdateRecord::GetBool("UseHotUpdate", false));
}

// A dropped connection fails the run; the next run skips what the first had already fetched and verified.
TEST_F(HotUpdateServerTest, AFailedRunKeepsThePreviousSetAndTheNextRunResumes) {
  MakeNewerServer();
  server->DropMidBody("texts_b");
  Run();
  // texts_b is the second of two changed bundles, so its failure carries the second step, 2/3 of
  // the bundle range.
  EXPECT_EQ(Last(), (Report{S::UpdateFail, BundleStep(2 * Third)}));
  EXPECT_TRUE(Last().isFailed);
  EXPECT_EQ(reports[reports.size() - 2], (Report{S::Updating, BundleStep(Third)}));
  EXPECT_TRUE(log.Contains("下载出错！ " + server->BaseUrl() + "/Android/1.0.0/texts_b"));
  // Nothing of the new set is in use: the package's set is read whole.
  EXPECT_EQ(Recorded("texts_a"), "null");
  EXPECT_FALSE(res::HotUpdateRecord::GetBool("UseHotUpdate", false));
  // texts_a did arrive and was verified, but a finished download waits in staging until the whole
  // set is complete.
  EXPECT_FALSE(HasDownloaded("texts_a"));
  EXPECT_EQ(Load("a"), "a1");
  EXPECT_EQ(Load("b"), "b1");

  server->Heal();
  // Clears the first run's log, so that the list below shows the second run alone.
  server->ClearRequests();
  Run();
  // The version and the manifest are fetched on every run, because they decide what is still
  // needed. texts_a is absent since its staged copy matches the listed hash.
  EXPECT_EQ(server->Requests(), (std::vector<std::string>{"version", "StreamingAssets", "texts_b"}));
  auto essential = Essential();
  // The bundle reports are the last four. A bundle that is skipped still gets its report, so the
  // sequence equals that of an uninterrupted update.
  std::vector<Report> downloads(essential.end() - 4, essential.end());
  EXPECT_EQ(downloads, (std::vector<Report>{{S::Updating, BundleStep(Third)},
                                            {S::Updating, BundleStep(Third)},
                                            {S::Updating, BundleStep(2 * Third)},
                                            {S::UpdateSuccess, 1}}));
  EXPECT_TRUE(log.Contains("文件已更新完毕 texts_a"));
  EXPECT_EQ(Load("a"), "a2");
  EXPECT_EQ(Load("b"), "b2");
}

TEST_F(HotUpdateServerTest, ABundleRecordedWithTheListedHashIsNotFetchedAgain) {
  MakeNewerServer();
  auto hash = engine::AssetBundle::LoadFromFile(serverDir.Path() / "out" / "StreamingAssets")
                  ->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest")
                  ->GetAssetBundleHash("texts_a");
  // Record and file are both put in place, as a finished update leaves them. The package's own
  // texts_a still differs from the listed hash, so only this pair can explain why it is not
  // requested.
  res::HotUpdateRecord::Set("texts_a", hash.ToString());
  testing_support::WriteFile(Downloaded("texts_a"), ServerFile("texts_a"));
  Run();
  EXPECT_EQ(Last(), (Report{S::UpdateSuccess, 1}));
  EXPECT_EQ(server->Requests(), (std::vector<std::string>{"version", "StreamingAssets", "texts_b"}));
}

// ---- what the server sends is checked ----

// A bad answer for one bundle, after a complete earlier update: the run fails and the earlier set stays whole.
struct BadBundleCase {
  const char* name;
  // Receives the intact bytes of texts_b, so that a case can derive a damaged copy from them.
  void (*spoil)(testing_support::HotUpdateServer& server, const std::string& goodBytes);
  // A part of the message the failed run must log.
  const char* logged;
};
void PrintTo(const BadBundleCase& c, std::ostream* os) { *os << c.name; }

class HotUpdateBadBundleTest : public testing_support::HotUpdateFixture,
                               public ::testing::WithParamInterface<BadBundleCase> {};

TEST_P(HotUpdateBadBundleTest, IsRejectedAndTheEarlierSetStaysInUse) {
  MakeNewerServer(4);
  Run();
  ASSERT_EQ(Last(), (Report{S::UpdateSuccess, 1}));
  // These are taken after the first update, so the checks at the end compare with the set of
  // version 2.4 and not with the package.
  const std::string recordA = Recorded("texts_a");
  const std::string fileA = testing_support::ReadFile(Downloaded("texts_a"));
  const std::string manifest = testing_support::ReadFile(Downloaded("StreamingAssets"));

  // Version 2.5 changes A and B again; B is spoilt on the way.
  MakeServer({{"Texts/A.txt", "a3"}, {"Texts/B.txt", "b3"}, {"Texts/C.txt", "c1"}}, testing_support::VersionJson(2, 5));
  // Has to follow MakeServer, because the bytes handed over are those of the new texts_b. The
  // server object itself is kept from the first run and merely serves the rebuilt folder.
  GetParam().spoil(*server, ServerFile("texts_b"));
  // Drops the messages of the first run, so a match below can only come from the failed one.
  log.Clear();
  Run();
  EXPECT_EQ(Last().status, S::UpdateFail);
  EXPECT_TRUE(Last().isFailed);
  EXPECT_TRUE(log.Contains(GetParam().logged)) << GetParam().logged;

  // texts_a changed as well and comes before texts_b, so the run had a good new copy of it when it
  // failed. Neither its record nor its file may move ahead of the rest of the set.
  EXPECT_EQ(Recorded("texts_a"), recordA);
  EXPECT_EQ(testing_support::ReadFile(Downloaded("texts_a")), fileA);
  EXPECT_EQ(testing_support::ReadFile(Downloaded("StreamingAssets")), manifest);
  EXPECT_EQ(Load("a"), "a2");
  EXPECT_EQ(Load("b"), "b2");
  EXPECT_EQ(HotUpdateManager::GetHotUpdateVersion(), "2.4");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HotUpdateBadBundleTest,
    ::testing::Values(
        BadBundleCase{"Corrupted",
                      [](auto& s, const std::string& good) {
                        std::string bad = good;
                        // XOR with a nonzero value always changes the byte, while the length stays
                        // the same. The transfer therefore succeeds and only the hash comparison
                        // can notice.
                        bad[bad.size() - 1] ^= 0x5a;
                        s.Override("texts_b", bad);
                      },
                      "is not the listed"},
        BadBundleCase{"DroppedConnection", [](auto& s, const std::string&) { s.DropMidBody("texts_b"); },
                      "下载出错！"},
        BadBundleCase{"NotFound", [](auto& s, const std::string&) { s.Missing("texts_b"); }, "下载出错！"}),
    [](const auto& info) { return std::string(info.param.name); });

// The hash check alone is not enough when the bytes match a manifest that lists a non-bundle.
TEST_F(HotUpdateServerTest, ListedBytesThatAreNoBundleAreRejected) {
  MakeNewerServer();
  const std::string junk = "not a bundle at all";
  // The true hash of the junk is listed, so the hash comparison passes and the bundle format check
  // has to reject the bytes.
  auto junkHash = engine::Hash128::Compute({reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()});
  std::string error;
  auto manifest = engine::AssetBundleManifest::Make({{"texts_a", junkHash, {}}}, &error);
  std::vector<engine::BundleEntry> entries{{engine::AssetKind::BundleManifest, "AssetBundleManifest", manifest->Serialize()}};
  server->Override("StreamingAssets", engine::BuildBundle(entries));
  server->Override("texts_a", junk);
  Run();
  // The manifest lists a single bundle, so the failing step is 1 / (1 + 1), a progress of 0.6.
  EXPECT_EQ(Last(), (Report{S::UpdateFail, BundleStep(0.5f)}));
  EXPECT_TRUE(log.Contains("not a bundle"));
  EXPECT_EQ(Recorded("texts_a"), "null");
}

TEST_F(HotUpdateServerTest, BundleNamesThatWouldLeaveTheDownloadFolderFailTheUpdateBeforeAnyDownload) {
  MakeNewerServer();
  // The names cover a parent folder, an absolute path, a subfolder, the bare parent and a
  // backslash, which separates folders on Windows.
  for (std::string name : {"../escape", "/tmp/abs", "sub/dir", "..", "back\\slash"}) {
    std::string error;
    // texts_a has an acceptable name and sits in the same manifest. It must not be fetched either,
    // because one bad name refuses the whole list.
    auto manifest = engine::AssetBundleManifest::Make(
        {{"texts_a", engine::Hash128::Compute({}), {}}, {name, engine::Hash128::Compute({}), {}}}, &error);
    ASSERT_TRUE(manifest) << error;
    std::vector<engine::BundleEntry> entries{
        {engine::AssetKind::BundleManifest, "AssetBundleManifest", manifest->Serialize()}};
    server->Override("StreamingAssets", engine::BuildBundle(entries));
    // The server lives through all rounds, so its log is emptied for each name.
    server->ClearRequests();
    Run();
    EXPECT_EQ(Last(), (Report{S::UpdateFail, BundleStep(2 * Third)})) << name;
    // The log is not cleared between rounds, but the message contains the name, so an earlier
    // round cannot satisfy this check.
    EXPECT_TRUE(log.Contains("refused bundle name ->" + name + "<-")) << name;
    EXPECT_EQ(server->Requests(), (std::vector<std::string>{"version", "StreamingAssets"})) << name;
  }
  // Both the download folder and the staging folder lie directly under the persistent data path,
  // so "../escape" from either of them would end up here.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(engine::Application::PersistentDataPath()) / "escape"));
  EXPECT_FALSE(res::HotUpdateRecord::GetBool("UseHotUpdate", false));
}

TEST_F(HotUpdateServerTest, AFailedWriteIsAFailedUpdate) {
  MakeNewerServer();
  // A file where the staging folder belongs: nothing can be written there.
  testing_support::WriteFile(std::filesystem::path(engine::Application::PersistentDataPath()) / "HotUpdateStaging", "x");
  Run();
  // The version and the manifest get through without the staging folder. The first write into it
  // belongs to the first bundle, hence the step of 1/3.
  EXPECT_EQ(Last(), (Report{S::UpdateFail, BundleStep(Third)}));
  EXPECT_TRUE(log.Contains("cannot write " + res::HotUpdateStore::StagingFolder()));  // the download's own file
  EXPECT_EQ(Recorded("texts_a"), "null");
  EXPECT_FALSE(HasDownloaded("texts_a"));
}

TEST_F(HotUpdateServerTest, ARecordThatCannotBeSavedUndoesTheSwitch) {
  MakeNewerServer();
  // Only the save is replaced, and it throws after both bundles have been downloaded and verified.
  res::HotUpdateRecord::Install({.getString = nullptr, .getBool = nullptr,
                                 .save = [](const res::HotUpdateRecord::Changes&) {
                                   throw engine::Exception("disk full");
                                 },
                                 .clean = nullptr});
  Run();
  // The run ends on the step of the last bundle, 2/3, since the failure comes after the downloads
  // and before the success report.
  EXPECT_EQ(Last(), (Report{S::UpdateFail, BundleStep(2 * Third)}));
  EXPECT_TRUE(log.Contains("disk full"));
  // A set without its records must not stay, so the files have to leave the download folder again
  // and the package is read as before.
  EXPECT_FALSE(HasDownloaded("texts_a"));
  EXPECT_FALSE(HasDownloaded("StreamingAssets"));
  EXPECT_EQ(Load("a"), "a1");
  // The verified downloads wait in staging for the next run.
  res::HotUpdateRecord::Install({});
  server->ClearRequests();
  Run();
  EXPECT_EQ(Last(), (Report{S::UpdateSuccess, 1}));
  // No bundle is requested: both staged copies still match the hashes in the manifest.
  EXPECT_EQ(server->Requests(), (std::vector<std::string>{"version", "StreamingAssets"}));
  EXPECT_EQ(Load("a"), "a2");
}

// The new set is kept only once its manifests read; a resource manifest bundle without its table takes the whole
// switch back.
TEST_F(HotUpdateServerTest, ANewSetWhoseManifestsDoNotReadIsTakenBack) {
  MakeNewerServer();
  std::vector<engine::BundleEntry> wrong{{engine::AssetKind::Text, "SomethingElse", "key\tPath\r\n"}};
  // ReplaceServerBundle also lists the true hash of the new bytes, and they form a valid bundle.
  // Every check on the download passes, so the fault shows only when the manifests of the new set
  // are read.
  ReplaceServerBundle("resourcesmanifest", engine::BuildBundle(wrong));
  Run();
  EXPECT_EQ(Last().status, S::UpdateFail);
  EXPECT_TRUE(log.Contains("Hot update manifests unreadable: "));
  // By then the set had been switched, so the records, the flag and the files all have to be
  // undone, including those of bundles that were fine.
  EXPECT_EQ(Recorded("texts_a"), "null");
  EXPECT_EQ(Recorded("resourcesmanifest"), "null");
  EXPECT_FALSE(res::HotUpdateRecord::GetBool("UseHotUpdate", false));
  EXPECT_FALSE(HasDownloaded("resourcesmanifest"));
  EXPECT_FALSE(HasDownloaded("StreamingAssets"));
  EXPECT_EQ(Load("a"), "a1");
  EXPECT_EQ(Load("b"), "b1");
}

// With the registration's record store: the keys reach the record file in one save, and a save that fails
// changes neither the file nor what the path rules read.
TEST_F(HotUpdateServerTest, TheRecordStoreKeepsEveryKeyOfTheUpdateOrNone) {
  res::RegisterResourceTypes();
  // Repeats the fixture's initialisation, which ran before the resource types were registered.
  res::ResourceManager::Initialize(res::AssetsLoadType::AssetBundle, false);
  MakeNewerServer();
  auto recordDir = core::RecordManager::RecordFolder();
  // A plain file at the folder's path keeps the record file from being created, so the save fails.
  testing_support::WriteFile(recordDir, "a file where the record folder belongs");
  Run();
  EXPECT_EQ(Last().status, S::UpdateFail);
  EXPECT_TRUE(log.Contains("Record save failed ->HotUpdateRecord<-"));
  // Asks the record manager directly: the values it holds in memory must not keep keys that never
  // reached the file.
  EXPECT_EQ(core::RecordManager::GetStringRecord("HotUpdateRecord", "texts_a", "null"), "null");
  EXPECT_FALSE(core::RecordManager::GetBoolRecord("HotUpdateRecord", "UseHotUpdate", false));
  EXPECT_EQ(Load("a"), "a1");

  // With the blocking file gone, the next save can create the folder.
  std::filesystem::remove(recordDir);
  Run();
  EXPECT_EQ(Last(), (Report{S::UpdateSuccess, 1}));
  core::RecordManager::CleanCache();  // read back from the file
  EXPECT_EQ(core::RecordManager::GetStringRecord("HotUpdateRecord", "texts_a", "null"),
            ServerManifest()->GetAssetBundleHash("texts_a").ToString());
  EXPECT_TRUE(core::RecordManager::GetBoolRecord("HotUpdateRecord", "UseHotUpdate", false));
  EXPECT_EQ(Load("a"), "a2");
}

// The version file and the manifest: each way of being unusable ends the run with its failure status.
struct BadFileCase {
  const char* name;
  // The name as requested from the server.
  const char* file;
  std::string bytes;  // empty: 404
  // Status and progress of the final report. Equality of reports ignores the two flags, so the
  // failure flag is checked separately.
  Report last;
};
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class HotUpdateBadFileTest : public testing_support::HotUpdateFixture,
                             public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(HotUpdateBadFileTest, EndsTheRunWithItsFailure) {
  const auto& c = GetParam();
  MakeNewerServer();
  // Empty bytes stand for a missing file, so a case cannot serve an empty body.
  if (c.bytes.empty()) server->Missing(c.file);
  else server->Override(c.file, c.bytes);
  Run();
  EXPECT_EQ(Last(), c.last);
  EXPECT_TRUE(Last().isFailed);
  // The failure is reported once, not again by a later stage of the same run.
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [](const Report& r) { return r.isFailed; }), 1);
  EXPECT_FALSE(res::HotUpdateRecord::GetBool("UseHotUpdate", false));
  // The wording differs from case to case, so this asks only that some error was logged.
  EXPECT_FALSE(log.Errors().empty());
}

// Version failures stay at progress 0, because 0.1 is reached only once the version has been read;
// manifest failures therefore stand at 0.1. The cases go one layer deeper each time: no file, no
// bundle, no asset of the right name, no JSON, no usable number. The key is really spelled
// SmallVerson, so in VersionNotANumber only the value is wrong.
INSTANTIATE_TEST_SUITE_P(
    Files, HotUpdateBadFileTest,
    ::testing::Values(
        BadFileCase{"VersionMissing", "version", "", {S::VersionFileDownLoadFail, 0}},
        BadFileCase{"VersionNoBundle", "version", "{\"LargeVersion\":2}", {S::VersionFileDownLoadFail, 0}},
        BadFileCase{"VersionNoText", "version",
                    engine::BuildBundle(std::vector<engine::BundleEntry>{{engine::AssetKind::Text, "Other", "{}"}}),
                    {S::VersionFileDownLoadFail, 0}},
        BadFileCase{"VersionNoJson", "version", testing_support::VersionBundle("{LargeVersion"),
                    {S::VersionFileDownLoadFail, 0}},
        BadFileCase{"VersionNotANumber", "version",
                    testing_support::VersionBundle(R"({"LargeVersion": 2, "SmallVerson": "four"})"),
                    {S::VersionFileDownLoadFail, 0}},
        BadFileCase{"VersionNoSmall", "version", testing_support::VersionBundle(R"({"LargeVersion": 2})"),
                    {S::VersionFileDownLoadFail, 0}},
        BadFileCase{"ManifestMissing", "StreamingAssets", "", {S::Md5FileDownLoadFail, 0.1f}},
        BadFileCase{"ManifestNoBundle", "StreamingAssets", "garbage", {S::Md5FileDownLoadFail, 0.1f}},
        BadFileCase{"ManifestNoManifest", "StreamingAssets", testing_support::VersionBundle("{}"),
                    {S::Md5FileDownLoadFail, 0.1f}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the bounds of every download ----

// A server that stalls, or sends more than the bound, fails the run in the failure of that download, within the
// time-out; no partial download is left in the staging folder.
struct BoundCase {
  const char* name;
  const char* file;
  bool stall;  // otherwise the bound on bytes is set below the file's size
  Report last;
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class HotUpdateBoundTest : public testing_support::HotUpdateFixture,
                           public ::testing::WithParamInterface<BoundCase> {};

TEST_P(HotUpdateBoundTest, EndsTheRunWithThatDownloadsFailure) {
  const auto& c = GetParam();
  MakeNewerServer();
  // A reference, since the changes have to reach the manager's static settings and not a copy.
  auto& settings = HotUpdateManager::s_settings;
  // Both time-outs are shortened, so the case need not know which of them governs its file.
  settings.smallFileTimeoutSeconds = 0.5;
  settings.bundleTimeoutSeconds = 0.5;
  if (c.stall) {
    server->Stall(c.file);
  } else {
    // One byte below the real size is the tightest bound that must still fail, and reading the
    // size from the served file keeps it right when the bundle format changes.
    const std::size_t size = ServerFile(c.file).size();
    // Searching backwards from position 0 is a prefix test. The text bundles fall under the bundle
    // bound, the version and the manifest under the one for small files.
    if (std::string(c.file).rfind("texts_", 0) == 0) settings.maxBundleBytes = size - 1;
    else settings.maxSmallFileBytes = size - 1;
  }
  const auto start = std::chrono::steady_clock::now();
  Run();
  // Lies below the 20 seconds after which Run gives up, and far above the half-second time-out, so
  // slow machines still pass.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_EQ(Last(), c.last);
  EXPECT_TRUE(Last().isFailed);
  EXPECT_FALSE(res::HotUpdateRecord::GetBool("UseHotUpdate", false));
  EXPECT_TRUE(log.Contains(c.stall ? "timed out" : "Response larger than")) << c.name;
  std::error_code ec;
  // If the staging folder was never created, the error code is set and the loop does not run,
  // which is fine: then no partial file exists either.
  for (auto it = std::filesystem::directory_iterator(res::HotUpdateStore::StagingFolder(), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    EXPECT_EQ(it->path().filename().string().find(".download"), std::string::npos) << it->path();
  EXPECT_EQ(Load("a"), "a1");  // the package's set is still the one in use
}

// The failure step shows which bundle was hit: texts_a is the first of two, at 1/3, and texts_b
// the second, at 2/3.
INSTANTIATE_TEST_SUITE_P(
    Bounds, HotUpdateBoundTest,
    ::testing::Values(BoundCase{"VersionStalls", "version", true, {S::VersionFileDownLoadFail, 0}},
                      BoundCase{"ManifestStalls", "StreamingAssets", true, {S::Md5FileDownLoadFail, 0.1f}},
                      BoundCase{"BundleStalls", "texts_b", true, {S::UpdateFail, BundleStep(2 * Third)}},
                      BoundCase{"VersionTooLarge", "version", false, {S::VersionFileDownLoadFail, 0}},
                      BoundCase{"ManifestTooLarge", "StreamingAssets", false, {S::Md5FileDownLoadFail, 0.1f}},
                      BoundCase{"BundleTooLarge", "texts_a", false, {S::UpdateFail, BundleStep(Third)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HotUpdateServerTest, AnUnreadableLocalVersionEndsTheRunBeforeAnyDownload) {
  MakeNewerServer();
  std::filesystem::remove(Streaming() / "version");
  Run();
  // Compares the raw reports, not the folded ones, so that an extra progress report would be
  // noticed.
  EXPECT_EQ(reports, (std::vector<Report>{{S::DownLoadingVersionFile, 0}, {S::VersionFileDownLoadFail, 0}}));
  EXPECT_TRUE(log.Contains("Local Version File Error: "));
  EXPECT_TRUE(server->Requests().empty());
  // With no readable version file the version reads as 0.0.
  EXPECT_EQ(HotUpdateManager::GetHotUpdateVersion(), "0.0");
}

TEST_F(HotUpdateServerTest, NoServerListeningIsAFailedVersionDownloadNotAStall) {
  Run();  // no server made: the port refuses
  EXPECT_EQ(Last(), (Report{S::VersionFileDownLoadFail, 0}));
  // The address is built from the base, the platform, the application version and the file name.
  EXPECT_TRUE(log.Contains("Version File DownLoad Error URL:http://127.0.0.1:9/cdn/Android/1.0.0/version error:"));
}

// ---- the callback and the run ----

TEST_F(HotUpdateServerTest, CallbackErrorsAreLoggedAndTheRunGoesOn) {
  // Equal versions keep the run short: it ends with NoUpdate right after the version download.
  MakeServer({{"Texts/A.txt", "a1"}}, testing_support::VersionJson(2, 3));
  int calls = 0;
  HotUpdateManager::StartHotUpdate(server->BaseUrl(), [&](const res::HotUpdateStatusInfo&) {
    ++calls;
    throw std::runtime_error("receiver broke");
  });
  // Run installs a callback of its own, so this test steps the frames itself. The count bounds the
  // loop if the run never ends.
  for (int i = 0; i < 2000 && HotUpdateManager::IsRunning(); ++i) {
    engine::Http::Wait(5);
    Frames(1);
  }
  EXPECT_FALSE(HotUpdateManager::IsRunning());
  // At least the start of the download, its end and the outcome are reported, so a throwing
  // receiver is called again after its first error.
  EXPECT_GE(calls, 3);
  EXPECT_EQ(log.CountStartingWith("UpdateDateCallBack Error :"), static_cast<std::size_t>(calls));
  EXPECT_TRUE(log.Contains("receiver broke"));
  // The shared status holds the outcome even though the receiver failed on every report.
  EXPECT_EQ(res::HotUpdateStatusInfo::s_info.m_status, S::NoUpdate);
}

TEST_F(HotUpdateServerTest, ASecondStartWhileRunningIsRefused) {
  MakeNewerServer();
  res::HotUpdateCallBack none = [](const res::HotUpdateStatusInfo&) {};
  HotUpdateManager::StartHotUpdate(server->BaseUrl(), none);
  // The run counts as started as soon as the call returns, before any frame is stepped, so the
  // second start below meets it for certain.
  ASSERT_TRUE(HotUpdateManager::IsRunning());
  std::vector<Report> second;
  // The address and the receiver both differ from the first call, so any effect of the refused
  // start would show.
  HotUpdateManager::StartHotUpdate("http://127.0.0.1:9/other", [&](const res::HotUpdateStatusInfo& info) {
    second.push_back({info.m_status, info.m_loadState->progress});
  });
  EXPECT_TRUE(log.Contains("a hot update is already running"));
  // The refused call must not redirect the downloads of the run in progress.
  EXPECT_EQ(HotUpdateManager::downLoadServicePath, server->BaseUrl());
  for (int i = 0; i < 2000 && HotUpdateManager::IsRunning(); ++i) {
    engine::Http::Wait(5);
    Frames(1);
  }
  // The refused receiver is not called at all, not even with a failure, so a caller learns of the
  // refusal only from the log.
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(Load("a"), "a2");
}

}  // namespace
