// Text styles: the table read from its configuration (language keys by name), applying a style per language,
// a missing font, the component on start, capture from a text and the editor's save, and the shipped styles.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/json/json_utils.h"
#include "engine/assets/assets.h"
#include "engine/base/application.h"
#include "engine/scene/scene_object.h"
#include "ui/language_manager.h"
#include "ui/text_style.h"
#include "ui_fixture.h"

namespace {

using ui::SystemLanguage;
using ui::TextStyleData;
using ui::UITextStyleManager;

// Styles made here differ only in font and size. The other properties are fixed, so a test can
// compare a whole style as JSON or look for a single known value such as the 1.5 line spacing.
TextStyleData Style(std::string font, int size) {
  TextStyleData d;
  d.fontName = std::move(font);
  d.fontSize = size;
  d.fontStyle = engine::FontStyle::BoldAndItalic;
  d.bestFit = true;
  d.minSize = 12;
  d.maxSize = 48;
  d.alignment = engine::TextAnchor::LowerRight;
  d.richText = false;
  d.horizontalOverflow = engine::HorizontalWrapMode::Overflow;
  d.verticalOverflow = engine::VerticalWrapMode::Overflow;
  d.lineSpacing = 1.5f;
  return d;
}

// The style table and the current language are static, so they are reset on both sides of each
// test. Start only prepares the files and the resource manager; filling the table is left to
// UITextStyleManager::Init, which lets a test look at the state before it.
class TextStyleTest : public testing_support::UiFixture {
 protected:
  TextStyleTest() {
    UITextStyleManager::styleDataDic.clear();
    ui::LanguageManager::ResetForTests();  // ChineseSimplified
  }
  ~TextStyleTest() override {
    UITextStyleManager::styleDataDic.clear();
    ui::LanguageManager::ResetForTests();
    // The editor test turns playing off. Turning it on here also covers a test body that a failed
    // ASSERT leaves early.
    engine::Application::SetPlaying(true);
  }
  // The configuration holding `table`, the font "FontA" listed, the facade started.
  void Start(const ui::TextStyleTable& table) {
    Put("Config/UITextStyleConfig.json", core::JsonUtils::ToJson(table).value());
    // The path inside leads nowhere. The tests need only a font asset that loads and knows its
    // name, not its glyphs.
    Put("Font/FontA.font", "/no/such/a.ttf\n");
    Manifest({{"uitextstyleconfig", "Config/UITextStyleConfig.json"}, {"fonta", "Font/FontA.font"}});
    res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
  }
  engine::Text& Label(const std::string& style) {
    auto& object = engine::SceneObject::Create("Label");
    auto& text = object.AddComponent<engine::Text>();
    // No style in these tests has size 7, so a label that still shows 7 has had no style applied.
    text.fontSize = 7;
    // The name can be set after adding because the component applies its style on start, in the
    // next frame.
    object.AddComponent<ui::UITextStyleComponent>().styleName = style;
    return text;
  }
};

TEST_F(TextStyleTest, TheConfigurationKeysLanguagesByName) {
  ui::TextStyleTable table{{"Title", {{SystemLanguage::English, Style("FontA", 30)}}}};
  const std::string json = core::JsonUtils::ToJson(table).value();
  // The language appears as the word "English" and not as a number, so reordering the enum would
  // not change what a saved file means.
  EXPECT_NE(json.find(R"({"Title":{"English":{"fontName":"FontA","fontSize":30)"), std::string::npos) << json;
  Start(table);
  UITextStyleManager::Init();
  ASSERT_TRUE(UITextStyleManager::ContainsData("Title", SystemLanguage::English));
  EXPECT_FALSE(UITextStyleManager::ContainsData("Title", SystemLanguage::ChineseSimplified));
  EXPECT_EQ(UITextStyleManager::GetTextStyleData("Title", SystemLanguage::English)->lineSpacing, 1.5f);
  EXPECT_EQ(RefCount("Config/UITextStyleConfig.json"), 0) << "the configuration's reference is given back";
}

TEST_F(TextStyleTest, AStyleAppliesEveryPropertyAndItsFont) {
  Start({});
  engine::Text& text = Label("");
  // SetText takes the style itself, so no Init is needed; Start is there for the font.
  UITextStyleManager::SetText(text, Style("FontA", 30));
  ASSERT_TRUE(text.fontAsset);
  EXPECT_EQ(text.fontAsset->Name(), "FontA");
  // The way back goes through the text's own properties, including the font's name. Comparing both
  // styles as JSON covers the serialised fields in one check.
  const TextStyleData back = UITextStyleManager::GetTextStyleDataFromText(text);
  EXPECT_EQ(core::JsonUtils::ToJson(back), core::JsonUtils::ToJson(Style("FontA", 30))) << "captured as applied";
}

TEST_F(TextStyleTest, AMissingFontIsLoggedAndTheRestStillApplies) {
  Start({});
  engine::Text& text = Label("");
  UITextStyleManager::SetText(text, Style("NoFont", 30));
  EXPECT_TRUE(log.Contains("dont find font :NoFont"));
  // A font that cannot be found must not end SetText early: the size, alignment and spacing
  // checked below are applied all the same.
  EXPECT_FALSE(text.fontAsset);
  EXPECT_EQ(text.fontSize, 30);
  EXPECT_EQ(text.alignment, engine::TextAnchor::LowerRight);
  EXPECT_EQ(text.lineSpacing, 1.5f);
}

// On start the component applies its style in the current language, or leaves the text alone.
TEST_F(TextStyleTest, TheComponentAppliesOnlyAStyleOfTheCurrentLanguage) {
  // The fixture leaves the language at ChineseSimplified. Title exists in English only and Both,
  // despite its name, in ChineseSimplified only, so just the latter can apply.
  Start({{"Title", {{SystemLanguage::English, Style("FontA", 30)}}},
         {"Both", {{SystemLanguage::ChineseSimplified, Style("FontA", 40)}}}});
  engine::Text& before = Label("Both");
  Frames(1);
  EXPECT_EQ(before.fontSize, 7) << "without Init the table is empty";

  UITextStyleManager::Init();
  engine::Text& english = Label("Title");
  engine::Text& chinese = Label("Both");
  engine::Text& unnamed = Label("");
  Frames(1);
  EXPECT_EQ(english.fontSize, 7) << "no ChineseSimplified form";
  EXPECT_EQ(chinese.fontSize, 40);
  EXPECT_EQ(unnamed.fontSize, 7);
  // A style that does not fit is passed over quietly, even for the label without a style name; no
  // error is logged.
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(TextStyleTest, LookupsThatFailAreLoggedAndEmptyOrMissingConfigurationsGiveNoStyles) {
  Start({{"Title", {{SystemLanguage::English, Style("FontA", 30)}}}});
  UITextStyleManager::Init();
  // The name is looked up before the language, and each failure has its own message, so the log
  // tells which of the two was missing.
  EXPECT_FALSE(UITextStyleManager::GetTextStyleData("Nope", SystemLanguage::English));
  EXPECT_TRUE(log.Contains("no TextStyleData name：Nope"));
  EXPECT_FALSE(UITextStyleManager::GetTextStyleData("Title", SystemLanguage::ChineseSimplified));
  EXPECT_TRUE(log.Contains("no TextStyleData language：ChineseSimplified"));

  Put("Config/UITextStyleConfig.json", "");
  // Resetting and starting the resource manager again makes it read the changed files instead of
  // what it already holds.
  res::ResourceManager::ResetForTests();
  res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
  EXPECT_TRUE(UITextStyleManager::LoadData().empty());
  // The configuration file is still there but no longer listed, which must also give an empty
  // table and not a failure.
  Manifest({});
  res::ResourceManager::ResetForTests();
  res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
  EXPECT_TRUE(UITextStyleManager::LoadData().empty());
}

TEST_F(TextStyleTest, TheEditorSavesAndReadsItsOwnFile) {
  const auto cwd = std::filesystem::current_path();
  // The editor saves to a path relative to the working directory, so the test moves into its own
  // folder to keep the save out of the real Assets tree.
  std::filesystem::current_path(dir.Path());
  // With playing off, LoadData reads the file SaveData has just written. Start is not called here,
  // so the fixture has prepared no configuration for it.
  engine::Application::SetPlaying(false);
  ui::TextStyleTable table{{"Body", {{SystemLanguage::ChineseSimplified, Style("FontA", 20)}}}};
  ASSERT_TRUE(UITextStyleManager::SaveData(table));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Assets/Resources/Config/UITextStyleConfig.txt"));
  EXPECT_EQ(UITextStyleManager::LoadData().at("Body").at(SystemLanguage::ChineseSimplified).fontSize, 20);
  // The working directory belongs to the whole process, so later tests need it back.
  std::filesystem::current_path(cwd);
}

// This test uses the real shipped files and no fixture, so it fails when a style is added without
// one of the two languages or with a font the manifest does not list.
TEST(ShippedTextStyles, ReadWithBothLanguagesAndListedFonts) {
  const std::string text = testing_support::ShippedResource("Config/UITextStyleConfig.json");
  ui::TextStyleTable table;
  ASSERT_TRUE(core::JsonUtils::TryFromJson(table, text));
  ASSERT_FALSE(table.empty());
  const std::string manifest = testing_support::ShippedResource("ResourcesManifest.txt");
  for (const auto& [name, byLanguage] : table) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(byLanguage.contains(SystemLanguage::ChineseSimplified));
    EXPECT_TRUE(byLanguage.contains(SystemLanguage::English));
    for (const auto& [lang, style] : byLanguage) {
      std::string key = style.fontName;
      // Manifest keys are in lower case. The cast to unsigned char is required because tolower is
      // undefined for negative values other than EOF.
      for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // The newline and the tab pin the match to a whole key: "fonta" is not found inside
      // "myfonta" or "fontab".
      EXPECT_NE(manifest.find("\n" + key + "\t"), std::string::npos) << style.fontName;
    }
  }
  EXPECT_NE(manifest.find("uitextstyleconfig\tConfig/UITextStyleConfig.json"), std::string::npos);
}

}  // namespace
