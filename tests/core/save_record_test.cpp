// The save store: its file format with the digest header, the cache, the integrity check, the YAML form.
#include <gtest/gtest.h>

#include <unistd.h>

#include <boost/describe.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "core/crypto/md5.h"
#include "core/data/save_record_manager.h"
#include "core/io/yaml_utils.h"
#include "engine/base/application.h"
#include "engine/reflect/ordered_map.h"

namespace savetest {

// The gap between 0 and 3 separates an enumerator's value from its position: Angry is second in
// the list but must be read from 3.
enum class Mood { Calm = 0, Angry = 3 };
BOOST_DESCRIBE_ENUM(Mood, Calm, Angry)

struct Point {
  int x = 0;
  int y = 0;
  // Compares both members, which lets a whole Profile, path included, be checked with one
  // comparison after a round trip.
  friend bool operator==(const Point&, const Point&) = default;
};
BOOST_DESCRIBE_STRUCT(Point, (), (x, y))

struct Profile {
  std::string name;
  int level = 0;
  double ratio = 0;
  bool premium = false;
  Mood mood = Mood::Calm;
  std::vector<int> scores;
  std::vector<Point> path;
  // The sample inserts b before a, so this order differs from the sorted one.
  engine::OrderedMap<std::string, int> counters;
  std::optional<int> bonus;
  friend bool operator==(const Profile&, const Profile&) = default;
};
BOOST_DESCRIBE_STRUCT(Profile, (), (name, level, ratio, premium, mood, scores, path, counters, bonus))

}  // namespace savetest

namespace {

using savetest::Mood;
using savetest::Point;
using savetest::Profile;

// Binary mode keeps the bytes as they are on disk, which the digest comparisons need. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Creates missing parent folders, so a test can plant a file before any store has made its folder.
// Existing content is replaced, and the temporary stream closes at the end of the statement, so
// the file can be read straight away.
void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}
// Builds the expected file: four digits giving the digest's length, the digest, then the body. An
// MD5 digest is 16 bytes, which is 24 characters in Base64, so the header takes 28 characters.
std::string WithHeader(const std::string& body) {
  return "0024" + core::MD5Utils::GetMD5Base64(core::AsBytes(body)) + body;
}

// The values are picked to strain the text formats: a name with a colon, quotes and a line break,
// a fraction with no exact binary form, a negative number, nested structs and an optional that is
// set.
Profile SampleProfile() {
  Profile p;
  p.name = "Ada: \"first\"\nsecond line";
  p.level = 7;
  p.ratio = 0.1;
  p.premium = true;
  p.mood = Mood::Angry;
  p.scores = {3, -1, 2};
  p.path = {{1, 2}, {3, 4}};
  p.counters.insert_or_assign("b", 2);
  p.counters.insert_or_assign("a", 1);
  p.bonus = 5;
  return p;
}

class SaveRecordTest : public ::testing::Test {
 protected:
  SaveRecordTest() {
    engine::Application::ResetForTests();
    // The data root must point at the temporary folder before the store is created and used, which
    // is why the store is an optional filled afterwards and not a plain member.
    engine::Application::SetDataRoot(dir.Path());
    store.emplace();
  }
  // Puts the global application state back, so the next test does not inherit a path into a
  // deleted temporary folder.
  ~SaveRecordTest() override { engine::Application::ResetForTests(); }

  std::filesystem::path RecordDir() const {
    return std::filesystem::path(engine::Application::PersistentDataPath()) / "Record";
  }
  // A second store over the same files, with an empty cache.
  core::SaveRecordManager Fresh() const { return core::SaveRecordManager(); }

  testing_support::TempDir dir;
  testing_support::LogCapture log;
  std::optional<core::SaveRecordManager> store;
};

TEST_F(SaveRecordTest, FileIsTheDigestHeaderAndTheMapOfValueTexts) {
  // Creating a store must not touch the disk; the folder appears with the first save.
  EXPECT_FALSE(std::filesystem::exists(RecordDir()));
  store->SaveRecord("slot", "a", 5);
  store->SaveRecord("slot", "b", std::string("abc"));
  std::filesystem::path file = RecordDir() / "slot.json";
  EXPECT_EQ(store->GetFilePath("slot"), file);
  // Each value is first turned into its own JSON text and then stored as a string in the outer
  // map. The number 5 becomes "5", and the string abc, which already has quotes of its own, gets
  // them escaped.
  const std::string body = R"({"a":"5","b":"\"abc\""})";
  std::string text = ReadFile(file);
  EXPECT_EQ(text, WithHeader(body));
  EXPECT_EQ(text.substr(0, 4), "0024");
  // The digest starts at position 4 and is 24 long, so positions 26 and 27 are its last two
  // characters, the padding that 16 bytes always leave in Base64.
  EXPECT_EQ(text.substr(26, 2), "==");

  // Replacing a value keeps its place.
  store->SaveRecord("slot", "a", 6);
  EXPECT_EQ(ReadFile(file), WithHeader(R"({"a":"6","b":"\"abc\""})"));
}

TEST_F(SaveRecordTest, ValuesReadBackFromCacheAndFromDisk) {
  store->SaveRecord("slot", "level", 12);
  store->SaveRecord("slot", "profile", SampleProfile());
  EXPECT_EQ(store->GetRecord<int>("slot", "level", -1), 12);
  EXPECT_EQ(store->GetRecord<int>("slot", "missing", -1), -1);
  // A file name that was never saved gives the caller's default, just as a missing key in an
  // existing file does.
  EXPECT_EQ(store->GetRecord<int>("other", "level", -1), -1);
  EXPECT_FALSE(std::filesystem::exists(RecordDir() / "other.json"));  // reading creates no file

  // The second store has nothing cached, so these reads have to parse the files and not merely
  // return what was saved a moment ago.
  auto fresh = Fresh();
  EXPECT_EQ(fresh.GetRecord<int>("slot", "level", -1), 12);
  EXPECT_EQ(fresh.GetRecord<Profile>("slot", "profile", {}), SampleProfile());
  // A stored text that does not fit the type gives the type's default, not the caller's.
  EXPECT_EQ(fresh.GetRecord<int>("slot", "profile", -1), 0);
  EXPECT_TRUE(log.Contains("profile") || !log.Errors().empty());
}

TEST_F(SaveRecordTest, IntegrityCheck) {
  EXPECT_TRUE(store->CheckSaveFileMD5());  // no folder
  std::filesystem::create_directories(RecordDir());
  EXPECT_TRUE(store->CheckSaveFileMD5());  // empty folder
  EXPECT_EQ(log.Infos().back(), "开始检查保存文件的完整性");

  store->SaveRecord("slot", "a", 5);
  // Saving must leave a file that passes its own check when a new store reads it.
  EXPECT_TRUE(Fresh().CheckSaveFileMD5());

  std::filesystem::path file = RecordDir() / "slot.json";
  std::string text = ReadFile(file);
  // The body ends in 5, a quote and a brace, so the third character from the end is the digit. The
  // result is still valid JSON, which leaves the digest as the only thing that can give the change
  // away.
  text[text.size() - 3] = '6';  // {"a":"6"}
  WriteFile(file, text);
  log.Clear();
  EXPECT_FALSE(Fresh().CheckSaveFileMD5());
  ASSERT_EQ(log.Errors().size(), 1u);
  // The message must begin with the file's name and the digest stored in its header. Only the
  // label of the newly computed digest is checked, not its value.
  EXPECT_EQ(log.Errors()[0].rfind("文件：slot md5不正确:" + text.substr(4, 24) + " md5New:", 0), 0u);
  EXPECT_NE(log.Errors()[0].find("\n{\"a\":\"6\"}"), std::string::npos);
}

// Files in the store's folder that are not the store's: temporary files of an atomic write that a crash cut
// short (this store's or the record writer's), and other endings. The check passes, and the stale temporary
// files are gone once the folder has been opened.
TEST_F(SaveRecordTest, IntegrityCheckLooksOnlyAtTheStoresOwnFiles) {
  store->SaveRecord("slot", "a", 5);
  const std::string dead = ".tmp2000000000_";
  // The number in a temporary name is a process id. The parent process is running while the test
  // does, so its file must be treated as a write in progress and kept.
  const std::string live = ".tmp" + std::to_string(::getppid()) + "_";
  const std::vector<std::string> strangers = {
      ".slot.json" + dead + "0",         // a crashed save of this store
      ".GameSettingData.json" + dead + "4",  // the record writer's, in the same folder
      ".slot.json" + live + "1",        // a write of a running process
      "notes.txt",
      "junk",
  };
  for (const auto& name : strangers) WriteFile(RecordDir() / name, "half a write {");
  // Opening the folder is what clears stale files, so this call has to come before the existence
  // checks below.
  EXPECT_TRUE(Fresh().CheckSaveFileMD5());
  EXPECT_FALSE(std::filesystem::exists(RecordDir() / strangers[0]));
  EXPECT_FALSE(std::filesystem::exists(RecordDir() / strangers[1]));
  EXPECT_TRUE(std::filesystem::exists(RecordDir() / strangers[2]));
  EXPECT_TRUE(std::filesystem::exists(RecordDir() / "notes.txt"));
  // The real record must come through the clean-up unharmed.
  EXPECT_EQ(Fresh().GetRecord<int>("slot", "a", -1), 5);
}

TEST_F(SaveRecordTest, EmptyDigestPassesOnlyWithABodyOfThreeCharacters) {
  struct Case {
    std::string text;
    bool passes;
  };
  // The header 0000 announces a digest of no characters. The body's content plays no part: abc is
  // not JSON and passes, while {} has two characters and fails.
  const Case cases[] = {{"0000{}", false}, {"0000{ }", true}, {"0000x", false}, {"0000", false}, {"0000abc", true}};
  for (const auto& c : cases) {
    WriteFile(RecordDir() / "slot.json", c.text);
    // A new store for each text, so no state from the previous case can affect the result.
    EXPECT_EQ(Fresh().CheckSaveFileMD5(), c.passes) << c.text;
  }
}

TEST_F(SaveRecordTest, ChangedFileInASubfolderIsCaughtAtItsOwnPath) {
  store->SetCustomDirectory("profiles").SaveRecord("slot", "a", 1);
  std::filesystem::path file = RecordDir() / "profiles" / "slot.json";
  ASSERT_TRUE(std::filesystem::exists(file));
  std::string text = ReadFile(file);
  // Swapping the closing brace changes the body but not the header, so the stored digest no longer
  // fits.
  text.back() = ']';
  WriteFile(file, text);
  EXPECT_FALSE(Fresh().CheckSaveFileMD5());  // the store without a custom folder lists the subfolder too
}

TEST_F(SaveRecordTest, CacheSurvivesAChangeOfFolderOrConverter) {
  store->SaveRecord("slot", "a", 1);
  store->SetCustomDirectory("second");
  // The map cached for slot still holds a, so the file in the new folder gets both entries. The
  // file in the first folder is not written again and keeps only a.
  store->SaveRecord("slot", "b", 2);
  EXPECT_EQ(ReadFile(RecordDir() / "second" / "slot.json"), WithHeader(R"({"a":"1","b":"2"})"));
  EXPECT_EQ(ReadFile(RecordDir() / "slot.json"), WithHeader(R"({"a":"1"})"));
}

TEST_F(SaveRecordTest, DeleteRecordAndDeleteAll) {
  store->SaveRecord("one", "a", 1);
  store->SaveRecord("two", "a", 2);
  store->DeleteRecord("one");
  EXPECT_FALSE(std::filesystem::exists(RecordDir() / "one.json"));
  // The default comes back only if deletion also drops the cached map; removing the file alone
  // would still give 1.
  EXPECT_EQ(store->GetRecord<int>("one", "a", -1), -1);
  store->DeleteRecord("never");  // nothing to delete
  store->DeleteAllRecord();
  // Deleting everything removes the Record folder itself but must stop there and leave the data
  // folder above it.
  EXPECT_FALSE(std::filesystem::exists(RecordDir()));
  EXPECT_TRUE(std::filesystem::exists(engine::Application::PersistentDataPath()));
  EXPECT_EQ(store->GetRecord<int>("two", "a", -1), -1);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SaveRecordTest, FileWithoutAValidHeaderIsReadAsAWholeBody) {
  // Four ways for a header to be invalid: no digits at the start, fewer than four characters, a
  // length of 99 with only two characters left, and a sign in front of the digits.
  for (std::string text : {std::string(R"({"a":"5"})"), std::string("00"), std::string("0099{}"),
                           std::string("-001{}")}) {
    WriteFile(RecordDir() / "slot.json", text);
    log.Clear();
    std::optional<std::string> md5;
    auto body = Fresh().GetFileTextData("slot", md5);
    ASSERT_TRUE(body.has_value());
    // No character may be cut off as a supposed header; the whole text comes back and the digest
    // stays unset.
    EXPECT_EQ(*body, text);
    EXPECT_FALSE(md5.has_value());
    EXPECT_EQ(log.Errors().size(), 1u) << text;
  }
  WriteFile(RecordDir() / "slot.json", R"({"a":"5"})");
  // A missing header is logged but does not make the record unusable, so a plain JSON map is still
  // read.
  EXPECT_EQ(Fresh().GetRecord<int>("slot", "a", -1), 5);
}

TEST_F(SaveRecordTest, UnreadableBodyIsKeptAsideNotOverwritten) {
  // The digest matches the broken text, so the file passes as unchanged and only parsing it can
  // fail.
  const std::string damaged = WithHeader(R"({"a":"5", oops)");
  WriteFile(RecordDir() / "slot.json", damaged);
  EXPECT_EQ(store->GetRecord<int>("slot", "a", -1), -1);
  EXPECT_TRUE(log.Contains("kept as"));
  store->SaveRecord("slot", "b", 2);
  // The new file starts from an empty map, so it holds b alone. The old content survives only in
  // the file set aside.
  EXPECT_EQ(ReadFile(RecordDir() / "slot.json"), WithHeader(R"({"b":"2"})"));
  int kept = 0;
  for (auto& entry : std::filesystem::directory_iterator(RecordDir())) {
    // Only the start of the name is compared, because the rest of it is not fixed by the test.
    if (entry.path().filename().string().rfind("slot.json.unreadable-", 0) == 0) {
      ++kept;
      EXPECT_EQ(ReadFile(entry.path()), damaged);
    }
  }
  EXPECT_EQ(kept, 1);
}

TEST_F(SaveRecordTest, IntegrityCheckMovesNoFile) {
  // The folder is shared with the plain records, whose files carry no header.
  const std::string record = R"({"m_type":0})";
  const std::string damaged = WithHeader("not a map");
  WriteFile(RecordDir() / "Plain.json", record);
  WriteFile(RecordDir() / "slot.json", damaged);
  // The check compares digests and does not parse. The text "not a map" has a matching digest and
  // passes, and so does the plain record without a header.
  EXPECT_TRUE(store->CheckSaveFileMD5());
  EXPECT_EQ(ReadFile(RecordDir() / "Plain.json"), record);
  EXPECT_EQ(ReadFile(RecordDir() / "slot.json"), damaged);
  // A read afterwards keeps the damaged file aside before the name starts afresh.
  EXPECT_EQ(store->GetRecord<int>("slot", "a", -1), -1);
  // Unlike the check, reading a value has to parse the body, and that failure is what moves the
  // file away.
  EXPECT_FALSE(std::filesystem::exists(RecordDir() / "slot.json"));
}

TEST_F(SaveRecordTest, FailedWriteThrowsAndLeavesTheCacheAsTheFile) {
  store->SaveRecord("slot", "a", 1);
  // A folder in the file's place makes the replacement fail.
  std::filesystem::remove(RecordDir() / "slot.json");
  std::filesystem::create_directories(RecordDir() / "slot.json" / "x");
  // One save replaces an existing key and the next adds a new one, because undoing them differs:
  // the first must bring back the old value, the second must remove the key.
  EXPECT_THROW(store->SaveRecord("slot", "a", 2), core::DataError);
  EXPECT_THROW(store->SaveRecord("slot", "b", 3), core::DataError);
  // If the cache kept the failed values, this store would report data that was never written, and
  // the next successful save would put it on disk.
  EXPECT_EQ(store->GetRecord<int>("slot", "a", -1), 1);
  EXPECT_EQ(store->GetRecord<int>("slot", "b", -1), -1);
}

TEST_F(SaveRecordTest, NamesAndFoldersCannotLeaveTheStore) {
  // A save with a bad name throws, while a read with the same name only returns the caller's
  // default.
  EXPECT_THROW(store->SaveRecord("../escape", "a", 1), core::DataError);
  EXPECT_THROW(store->SaveRecord("a/b", "a", 1), core::DataError);
  EXPECT_EQ(store->GetRecord<int>("../escape", "a", -1), -1);
  WriteFile(dir.Path() / "keep.txt", "precious");
  // From the Record folder this path climbs above the data folder. Saving throws, deleting must do
  // nothing without throwing, and the check reports false.
  store->SetCustomDirectory("../..");
  EXPECT_THROW(store->SaveRecord("slot", "a", 1), core::DataError);
  store->DeleteAllRecord();
  EXPECT_FALSE(store->CheckSaveFileMD5());
  // The file lies outside the store's folder, so finding it intact shows that the delete did not
  // follow the path upwards.
  EXPECT_EQ(ReadFile(dir.Path() / "keep.txt"), "precious");
  store->SetCustomDirectory("a/b");  // nested folders inside the store are fine
  store->SaveRecord("slot", "a", 1);
  EXPECT_TRUE(std::filesystem::exists(RecordDir() / "a" / "b" / "slot.json"));
}

TEST_F(SaveRecordTest, YamlConverterWritesAndReadsItsOwnFiles) {
  // The converter decides both the format and the file ending, so the record goes to slot.yaml.
  // The digest header in front stays the same.
  store->SetRecordConverter(std::make_shared<core::YamlRecordConverter>());
  store->SaveRecord("slot", "level", 12);
  store->SaveRecord("slot", "profile", SampleProfile());
  std::filesystem::path file = RecordDir() / "slot.yaml";
  std::string text = ReadFile(file);
  // Stops the test here if the file is too short, since substr throws when the start lies past the
  // end.
  ASSERT_GT(text.size(), 28u);
  std::string body = text.substr(28);
  EXPECT_EQ(text, WithHeader(body));
  // As with JSON, the outer map holds texts, so level is the string "12" and not a number.
  EXPECT_EQ(core::YamlUtils::FromYaml<core::SaveRecordManager::RecordMap>(body).at("level"), "12");

  core::SaveRecordManager fresh;
  fresh.SetRecordConverter(std::make_shared<core::YamlRecordConverter>());
  EXPECT_EQ(fresh.GetRecord<int>("slot", "level", -1), 12);
  EXPECT_EQ(fresh.GetRecord<Profile>("slot", "profile", {}), SampleProfile());
  EXPECT_TRUE(fresh.CheckSaveFileMD5());
  // A stored text that is not a number: logged, the caller's default.
  EXPECT_EQ(fresh.GetRecord<int>("slot", "profile", -1), -1);
  // The same misfit under the default converter gives 0, the type's own default; here the caller's
  // -1 comes back, and the failure must still be logged.
  EXPECT_FALSE(log.Errors().empty());
}

TEST(YamlUtils, ObjectsRoundTrip) {
  Profile p = SampleProfile();
  auto yaml = core::YamlUtils::ToYaml(p);
  ASSERT_TRUE(yaml.has_value());
  // Enums are written by name, though a number is accepted on reading too, as the case with "3"
  // further down shows.
  EXPECT_NE(yaml->find("mood: Angry"), std::string::npos) << *yaml;
  EXPECT_EQ(core::YamlUtils::FromYaml<Profile>(*yaml), p);

  Profile empty;
  auto plain = core::YamlUtils::ToYaml(empty);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->find("bonus"), std::string::npos);  // absent values are left out
  EXPECT_EQ(core::YamlUtils::FromYaml<Profile>(*plain), empty);

  EXPECT_FALSE(core::YamlUtils::ToYaml(engine::Value()).has_value());
  EXPECT_EQ(core::YamlUtils::FromYaml<int>(""), 0);
  // The text has to be quoted on writing, because a bare null in YAML is the null value and would
  // not come back as a string.
  EXPECT_EQ(core::YamlUtils::FromYaml<std::string>(*core::YamlUtils::ToYaml(std::string("null"))), "null");
  EXPECT_EQ(core::YamlUtils::FromYaml<std::string>(*core::YamlUtils::ToYaml(std::string(""))), "");
  EXPECT_EQ(core::YamlUtils::FromYaml<Mood>("3"), Mood::Angry);
  EXPECT_EQ(core::YamlUtils::FromYaml<Point>("{x: 1, z: 9}"), (Point{1, 0}));  // unknown member ignored
}

TEST(YamlUtils, MisfitsAndMalformedTextThrow) {
  // The first two texts break the syntax. The rest parse but do not fit: a word for a number, a
  // map for a list, a list for a Point, and a number above the int maximum of 2147483647.
  const char* bad[] = {"[1, 2", "x: [", "level: high", "scores: {a: 1}", "path: [[1]]", "level: 99999999999"};
  for (const char* text : bad) EXPECT_THROW(core::YamlUtils::FromYaml<Profile>(text), core::DataError) << text;
  // One more than the 255 an 8-bit unsigned number can hold; it must be refused and not wrap round
  // to 0.
  EXPECT_THROW(core::YamlUtils::FromYaml<std::uint8_t>("256"), core::DataError);
  // Extreme nesting has to end in a DataError and not in an exhausted stack.
  EXPECT_THROW(core::YamlUtils::FromYaml<int>(std::string(100000, '[')), core::DataError);
  EXPECT_THROW(core::YamlUtils::FromYaml<int>(std::string(2000, '-').insert(0, "")), core::DataError);
  std::string chain;
  for (int i = 0; i < 1000; ++i) chain += "- ";
  // Each dash opens a list inside the previous one, so this is well-formed YAML a thousand levels
  // deep. It must be refused for its depth alone.
  chain += "1";
  EXPECT_THROW(core::YamlUtils::Yaml2Json(chain), core::DataError);
}

TEST(YamlUtils, JsonAndYamlOfGenericGraphs) {
  // The string "2" has to stay a string on the way through YAML. Written without quotes it would
  // come back as a number and the texts would differ.
  const std::string json = R"({"a":1,"b":[true,null,"x"],"c":{"d":1.5,"e":"2"}})";
  std::string yaml = core::YamlUtils::Json2Yaml(json);
  EXPECT_EQ(core::YamlUtils::Yaml2Json(yaml), json);
  // A plain 3 becomes a number, the tilde becomes null, and the quoted scalar stays a string.
  EXPECT_EQ(core::YamlUtils::Yaml2Json("k: v\nn: 3\nl:\n  - 'quoted 4'\n  - ~\n"), R"({"k":"v","n":3,"l":["quoted 4",null]})");
}

}  // namespace
