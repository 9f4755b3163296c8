// Localisation: the start language, lookups with parameters, the error answers, the table references, the
// components on UI texts, and the shipped tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/app/application_manager.h"
#include "core/data/data_table.h"
#include "engine/assets/assets.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_graphic.h"
#include "platform/device_facts.h"
#include "ui/language_components.h"
#include "ui/language_manager.h"
#include "ui_fixture.h"

namespace {

using ui::LanguageManager;
using ui::SystemLanguage;
using L = SystemLanguage;

// Builds the config JSON, where a language is an object holding its number. The comma goes in
// front of an item once `items` holds something, so {40, 10} gives [{"value__":40},{"value__":10}]
// and an empty list gives [].
std::string ConfigJson(bool useSystem, std::vector<int> list, int def) {
  std::string items;
  for (int l : list) items += (items.empty() ? "" : ",") + std::string("{\"value__\":") + std::to_string(l) + "}";
  return "{\"defaultLanguage\":{\"value__\":" + std::to_string(def) + "},\"gameExistLanguages\":[" + items +
         "],\"useSystemLanguage\":" + (useSystem ? "true" : "false") + "}";
}

// Fixture whose helpers write files and collect their manifest rows in `rows_`. A test calls
// Device, Config and Table first and Start last, because Start hands the rows collected so far to
// the manifest and then initialises the resources.
class LanguageTest : public testing_support::UiFixture {
 protected:
  // The manager keeps its state in statics, so a language or table from an earlier test would
  // otherwise carry over. The slots are registered again for every test.
  LanguageTest() {
    LanguageManager::ResetForTests();
    ui::RegisterLanguageSlots();
  }
  ~LanguageTest() override {
    LanguageManager::ResetForTests();
    // An empty optional takes the override away, so the language set by Device does not reach the
    // next test.
    platform::DeviceFacts::Override(std::nullopt);
  }

  // Copies the current facts and changes just the language, so the other device facts keep their
  // values.
  static void Device(const std::string& language) {
    platform::DeviceFacts f = platform::DeviceFacts::Current();
    f.system_language = language;
    platform::DeviceFacts::Override(f);
  }
  // A language table of (id, text) rows.
  void Table(const std::string& lang, const std::string& module,
             const std::vector<std::pair<std::string, std::string>>& rows) {
    // Two heading rows, the column names and the column types, come before the data. Cells are
    // parted by a tab and rows end in CRLF.
    std::string text = "key\tvalue\r\ntype\tString\r\n";
    for (const auto& [id, value] : rows) text += id + "\t" + value + "\r\n";
    // The manager itself supplies the file name, so the fixture follows its naming rule. `lang`
    // must be a name that LanguageFromName knows, since the result is dereferenced without a
    // check.
    std::string name = LanguageManager::GetLanguageDataName(*ui::LanguageFromName(lang), module);
    std::string path = "Data/Language/" + lang + "/" + name + ".txt";
    Put(path, text);
    std::string key = name;
    // The manifest key is the table name in lower case, while the path keeps its capitals. The
    // cast to unsigned char is needed because tolower is undefined for negative char values, which
    // UTF-8 bytes can be.
    for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    rows_.emplace_back(key, path);
  }
  void Config(const std::string& json) {
    Put("Data/Language/LanguageConfig.txt", json);
    rows_.emplace_back("languageconfig", "Data/Language/LanguageConfig.txt");
  }
  void Start() {
    // The manifest has to be written before the resource manager starts; a row added after this
    // point is not in it.
    Manifest(rows_);
    res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
  }
  // The usual set-up: Chinese and English with a few texts, the device in `device`.
  void Standard(const std::string& device = "Chinese") {
    Device(device);
    // 40 is simplified Chinese and 10 is English, so a switch to either is allowed and one to
    // another language is refused.
    Config(ConfigJson(true, {40, 10}, 40));
    Table("ChineseSimplified", "default", {{"Start", "开始"}, {"Hello", "{0}，你好，{0}！你有{1}个"}, {"Break", "一\\n二"}});
    Table("English", "default", {{"Start", "Start"}, {"Hello", "Hello {0}, {0}! You have {1}"}, {"Break", "one\\ntwo"}});
    Start();
  }

  // Pairs of lower-case resource name and path, gathered by Table and Config or added by a test
  // itself.
  std::vector<std::pair<std::string, std::string>> rows_;
};

// Each case is a full start of its own: the manager is reset, the rows are emptied so that the
// config is listed once, and the device language is set before Start.
TEST_F(LanguageTest, StartLanguageFromDeviceListAndDefault) {
  struct Case {
    const char* device;
    bool useSystem;
    std::vector<int> list;
    int def;
    L expected;
  } cases[] = {
      {"Chinese", true, {40, 10}, 42, L::ChineseSimplified},  // Chinese counts as simplified
      {"French", true, {10, 15}, 15, L::English},             // not listed: English when listed
      {"French", true, {15}, 15, L::German},                  // else the default
      {"English", false, {}, 42, L::Unknown},                 // not asked: the default, listed or not
      {"ChineseTraditional", true, {40, 41}, 40, L::ChineseTraditional},
  };
  for (const Case& c : cases) {
    LanguageManager::ResetForTests();
    rows_.clear();
    Device(c.device);
    Config(ConfigJson(c.useSystem, c.list, c.def));
    Start();
    EXPECT_EQ(LanguageManager::CurrentLanguage(), c.expected) << c.device << " def " << c.def;
    EXPECT_TRUE(log.Contains("使用语言：" + std::string(ui::LanguageName(c.expected))));
  }
  // A slash in the module becomes an underscore in the data name, so UI/Shop ends in UI_Shop.
  EXPECT_EQ(LanguageManager::GetLanguageDataName(L::Unknown, "UI/Shop"), "LangData_Unknown_UI_Shop");
}

// Start runs with no rows at all, so there is no config to be found. The log is cleared before the
// switch, so the last check covers SetLanguage alone: it is refused without a message.
TEST_F(LanguageTest, WithoutConfigTheLanguageStaysAndCannotBeSwitched) {
  Start();
  EXPECT_EQ(LanguageManager::CurrentLanguage(), L::ChineseSimplified);
  log.Clear();
  LanguageManager::SetLanguage(L::English);
  EXPECT_EQ(LanguageManager::CurrentLanguage(), L::ChineseSimplified);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LanguageTest, ParametersFillPlaceholdersOnce) {
  Standard();
  using engine::Value;
  std::vector<Value> bob{Value("Bob"), Value(3)};
  EXPECT_EQ(LanguageManager::GetContentByKey("default/Hello", bob), "Bob，你好，Bob！你有3个");
  std::vector<Value> missing{Value("Bob"), Value()};
  EXPECT_EQ(LanguageManager::GetContentByKey("default/Hello", missing), "Bob，你好，Bob！你有{1}个")
      << "a null parameter leaves its placeholder";
  // A parameter's own text is never read for placeholders (a player's name may hold "{1}").
  std::vector<Value> sly{Value("{1}"), Value(7)};
  // Filling happens in one pass over the text. {0} becomes the text "{1}" and the real {1} becomes
  // 7; replacing one parameter after another would turn the inserted "{1}" into 7 as well.
  EXPECT_EQ(LanguageManager::GetContentByKey("default/Hello", sly), "{1}，你好，{1}！你有7个");
  std::string odd = "{01}{1}{x}{";
  std::vector<Value> two{Value("a"), Value(2.5)};
  LanguageManager::FillParameters(odd, two);
  // Just {1} is a placeholder here. {01} has a leading zero, {x} is no number and the last brace
  // is never closed, so all three stay as they are, and the unused parameter "a" is dropped.
  EXPECT_EQ(odd, "{01}2.5{x}{");
}

// Two kinds of failure have different answers: a malformed or empty key gives an empty string,
// while a key whose table does not exist gives nullopt. Callers can tell them apart.
TEST_F(LanguageTest, BadKeysAndMissingTables) {
  Standard();
  EXPECT_EQ(LanguageManager::GetContentByKey("NoSlash"), "");
  // An ASSERT, because the next checks index the first two errors. Their order counts: the format
  // error is logged before the missing key.
  ASSERT_GE(log.Errors().size(), 2u);
  EXPECT_EQ(log.Errors()[0], "LanguageManager => Error : Format is error :NoSlash");
  EXPECT_EQ(log.Errors()[1], "LanguageManager => Error : no find key :NoSlash");
  log.Clear();
  EXPECT_EQ(LanguageManager::GetContentByKey(""), "");
  EXPECT_TRUE(log.Contains("LanguageManager =>Error : key is null :"));
  log.Clear();
  // The last slash parts module and id, so this asks for the id Name in the module Shop/Item.
  EXPECT_EQ(LanguageManager::GetContentByKey("Shop/Item/Name"), std::nullopt);
  EXPECT_TRUE(log.Contains("Error： no Language file ：LangData_ChineseSimplified_Shop_Item"));
  EXPECT_TRUE(log.Contains("多语言获取错误!Shop/Item/Name\n"));
  log.Clear();
  EXPECT_EQ(LanguageManager::GetContent("Shop_Item", "Name"), std::nullopt) << "Shop_Item is the module Shop/Item";
  EXPECT_TRUE(log.Contains("LangData_ChineseSimplified_Shop_Item"));

  // A component with that key logs and keeps its text.
  auto& object = engine::SceneObject::Create("Label");
  auto& text = object.AddComponent<engine::Text>();
  text.text = "old";
  auto& comp = object.AddComponent<ui::LanguageComponent>();
  // The key is set before the first frame runs, and the component fills its text during that
  // frame. The nullopt answer leaves "old" in place.
  comp.languageKey = "Shop/Item/Name";
  Frames(1);
  EXPECT_EQ(text.text, "old");
  EXPECT_TRUE(log.Contains("设置语言出错！m_text：Label (engine::Text)"));
}

// Every miss loads the table again and takes another reference, so three misses make three loads
// and a count of 3. Release has to give back as many references as were taken, not just one.
TEST_F(LanguageTest, MissingKeysReloadTheirTableAndReleaseGivesEveryLoadBack) {
  Standard();
  const std::string path = "Data/Language/ChineseSimplified/LangData_ChineseSimplified_default.txt";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(LanguageManager::GetContentByKey("default/Nothing"), "");
  EXPECT_EQ(LanguageManager::LoadTextFileTimes().at("LangData_ChineseSimplified_default"), 3);
  EXPECT_EQ(RefCount(path), 3);
  // A key that is found is answered from the loaded table, so the count stays at 3.
  EXPECT_EQ(LanguageManager::GetContentByKey("default/Start"), "开始") << "cached: no further load";
  EXPECT_EQ(RefCount(path), 3);
  LanguageManager::Release();
  EXPECT_TRUE(LanguageManager::LoadTextFileTimes().empty());
  EXPECT_LE(RefCount(path), 0);
  EXPECT_EQ(log.CountStartingWith("LanguageManager => Error : no find key :default/Nothing"), 3u);
}

TEST_F(LanguageTest, LineBreaksOnlyInTheComponentAndDeveloperBrackets) {
  Standard();
  // The manager returns the backslash and the n as they stand in the table. The component turns
  // them into a line break when it fills its text.
  EXPECT_EQ(LanguageManager::GetContentByKey("default/Break"), "一\\n二");
  auto& object = engine::SceneObject::Create("Label");
  auto& text = object.AddComponent<engine::Text>();
  object.AddComponent<ui::LanguageComponent>().languageKey = "default/Break";
  Frames(1);
  EXPECT_EQ(text.text, "一\n二");

  auto& app = Launch("", core::AppMode::Developing);
  // The brackets need both this flag and the developing mode. The switch to QA below leaves the
  // flag on, and the brackets still go.
  app.showLanguageValue = true;
  EXPECT_EQ(LanguageManager::GetContentByKey("default/Start"), "[开始]");
  app.m_AppMode = core::AppMode::QA;
  EXPECT_EQ(LanguageManager::GetContentByKey("default/Start"), "开始");
}

TEST_F(LanguageTest, SwitchingRefillsComponentsAndTheChoiceSurvivesRelease) {
  Standard();
  auto& object = engine::SceneObject::Create("Label");
  auto& text = object.AddComponent<engine::Text>();
  object.AddComponent<ui::LanguageComponent>().languageKey = "default/Start";
  Frames(1);
  EXPECT_EQ(text.text, "开始");
  int changes = 0;
  LanguageManager::OnChangeLanguage.Add([&](SystemLanguage) { ++changes; });
  // Chinese counts as simplified Chinese, which is already current, so the handler is not called.
  LanguageManager::SetLanguage(L::Chinese);  // the same language: nothing happens
  EXPECT_EQ(changes, 0);
  // French is not in the configured list, so the switch is logged and the current language stays.
  LanguageManager::SetLanguage(L::French);
  EXPECT_TRUE(log.Contains("当前语言不存在 French"));
  EXPECT_EQ(LanguageManager::CurrentLanguage(), L::ChineseSimplified);
  LanguageManager::SetLanguage(L::English);
  EXPECT_EQ(changes, 1);
  // No frame runs in between: the component is refilled within SetLanguage itself.
  EXPECT_EQ(text.text, "Start");
  LanguageManager::Release();  // as the memory clean-up does
  EXPECT_EQ(LanguageManager::CurrentLanguage(), L::English) << "the player's choice is kept";
  // Release dropped the loaded tables, so this lookup loads the English one anew.
  EXPECT_EQ(LanguageManager::GetContentByKey("default/Start"), "Start");
  EXPECT_TRUE(LanguageManager::CurrentLanguageIsChinese() == false);

  engine::World::Current().Destroy(object);
  // The frame lets the destruction take effect before the next switch. The test's own handler
  // outlives Release and is called again, which brings `changes` to 2.
  Frames(1);
  LanguageManager::SetLanguage(L::ChineseSimplified);  // the destroyed component is no longer called
  EXPECT_EQ(changes, 2);
}

TEST_F(LanguageTest, SeamsAndSlotsReachTheManager) {
  Standard("English");
  std::vector<engine::Value> args{engine::Value("Ann"), engine::Value(2)};
  EXPECT_EQ(ui::UISeams::get_content("default", "Hello", args), "Hello Ann, Ann! You have 2");
  EXPECT_EQ(ui::UISeams::get_content_by_key("default/Start", {}), "Start");
  // The slot is checked with ASSERT, so an empty one ends the test before it is called.
  ASSERT_TRUE(res::MemoryManager::Slots().release_language);
  res::MemoryManager::Slots().release_language();
  EXPECT_FALSE(LanguageManager::IsInit());
  ASSERT_TRUE(core::ApplicationManager::Slots().language_manager_init);
  core::ApplicationManager::Slots().language_manager_init();
  // The init slot brings the manager back after the release slot has left it uninitialised.
  EXPECT_TRUE(LanguageManager::IsInit());
}

// Covers two ways to a font. LanguageFontComponent gets the font name from the current language's
// FontData/Font table, FontChooserComponent from its own two fields.
TEST_F(LanguageTest, FontComponentsSetTheTextsFont) {
  Device("Chinese");
  Config(ConfigJson(true, {40, 41}, 40));
  Table("ChineseSimplified", "FontData/Font", {{"Normal", "FontA"}});
  Table("ChineseTraditional", "FontData/Font", {{"Normal", "FontB"}});
  Put("Font/FontA.font", "/no/such/a.ttf\n");
  // A .font resource lists font file paths, one to a line. The line starting with # is skipped, so
  // Files holds one entry.
  Put("Font/FontB.font", "# traditional\n/no/such/b.ttf\n");
  // Table adds rows for language tables only, so the fonts are listed by hand, again under
  // lower-case names.
  rows_.emplace_back("fonta", "Font/FontA.font");
  rows_.emplace_back("fontb", "Font/FontB.font");
  Start();
  auto& object = engine::SceneObject::Create("Label");
  auto& text = object.AddComponent<engine::Text>();
  object.AddComponent<ui::LanguageFontComponent>();
  auto& other = engine::SceneObject::Create("Other");
  auto& text2 = other.AddComponent<engine::Text>();
  auto& chooser = other.AddComponent<ui::FontChooserComponent>();
  chooser.m_Simplified = "FontA";
  chooser.m_Traditional = "FontB";
  Frames(1);
  ASSERT_TRUE(text.fontAsset);
  EXPECT_EQ(text.fontAsset->Name(), "FontA");
  ASSERT_TRUE(text2.fontAsset);
  EXPECT_EQ(text2.fontAsset->Name(), "FontA");
  LanguageManager::SetLanguage(L::ChineseTraditional);
  // Both texts change inside SetLanguage, with no frame in between.
  EXPECT_EQ(text.fontAsset->Name(), "FontB");
  EXPECT_EQ(text2.fontAsset->Name(), "FontB");
  EXPECT_EQ(text2.fontAsset->Files(), std::vector<std::string>{"/no/such/b.ttf"});
  EXPECT_EQ(text2.fontAsset->FindFile(), "") << "nothing installed there";
}

// The shipped tables: both languages hold the same ids, with the same placeholders, and every key the
// window templates and the game name is there.
TEST(ShippedLanguageTables, CompleteAndAlike) {
  // Reads the files straight from the source tree, without the fixture or the resource manager.
  const std::filesystem::path dir = std::filesystem::path(PLANET_TEST_SOURCE_DIR) / "assets/Resources/Data/Language";
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  for (const char* module : {"default", "Planet", "FontData_Font"}) {
    auto zh = core::DataTable::Analysis(
        read(dir / "ChineseSimplified" / ("LangData_ChineseSimplified_" + std::string(module) + ".txt")));
    auto en = core::DataTable::Analysis(read(dir / "English" / ("LangData_English_" + std::string(module) + ".txt")));
    // Compared as sets, so the order of the rows may differ between the languages.
    EXPECT_EQ(std::set<std::string>(zh.TableIDs.begin(), zh.TableIDs.end()),
              std::set<std::string>(en.TableIDs.begin(), en.TableIDs.end()))
        << module;
    for (const auto& id : zh.TableIDs) {
      auto a = zh.GetLineFromKey(id)->GetString("value").value_or("");
      const auto* row = en.GetLineFromKey(id);
      // An id missing in English stops the test here, before `row` is dereferenced.
      ASSERT_NE(row, nullptr) << id;
      auto b = row->GetString("value").value_or("");
      EXPECT_FALSE(a.empty() || b.empty()) << id;
      for (int i = 0; i < 4; ++i) {
        const std::string p = "{" + std::to_string(i) + "}";
        // Compares whether {0} to {3} occur at all, not how often or in what order, since a
        // translation may repeat or move them.
        EXPECT_EQ(a.find(p) == std::string::npos, b.find(p) == std::string::npos) << id << " " << p;
      }
    }
  }
  auto def = core::DataTable::Analysis(read(dir / "English/LangData_English_default.txt"));
  // Two steps up from Data/Language lead to the Resources folder, whose UI folder holds the
  // templates.
  for (const auto& entry : std::filesystem::directory_iterator(dir.parent_path().parent_path() / "UI")) {
    const std::string text = read(entry.path());
    const std::string marker = "\"languageKey\": \"default/";
    // A plain text search, so it depends on the exact spacing after the colon. From "languageKey":
    // "default/Start" the id is what lies between the marker and the next quote, Start.
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
      const auto start = at + marker.size();
      const std::string id = text.substr(start, text.find('"', start) - start);
      EXPECT_NE(def.GetLineFromKey(id), nullptr) << entry.path().filename() << " names " << id;
    }
  }
  for (const char* id : {"SoundOn", "SoundOff", "VibrateOn", "VibrateOff", "TipsNeedAgree"})
    EXPECT_NE(def.GetLineFromKey(id), nullptr) << id;
}

}  // namespace
