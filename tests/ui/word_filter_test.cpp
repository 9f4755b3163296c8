// The sensitive-word filter on an input field, the word matcher under it, the editor rewrite of a word list,
// random strings from word lists, and the shipped lists.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/application.h"
#include "engine/math/random.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/scene_object.h"
#include "ui/language_manager.h"
#include "ui/mask_word.h"
#include "ui/mask_word_make_tool.h"
#include "ui/word_matcher.h"
#include "ui_fixture.h"

namespace {

using ui::LanguageManager;
using ui::SystemLanguage;

// Fixture for the filter tests. A test queues word lists with List, then calls Start (or English,
// which calls it), then Field to build a filtered input, then Typed. List has to come before
// Start, because Start writes the manifest from the rows queued so far.
class WordFilterTest : public testing_support::UiFixture {
 protected:
  WordFilterTest() { LanguageManager::ResetForTests(); }  // the current language starts ChineseSimplified
  ~WordFilterTest() override { LanguageManager::ResetForTests(); }

  void List(const std::string& name, const std::string& text) {
    Put("Data/NameWorld/" + name + ".txt", text);
    std::string key = name;
    // The key is lower-cased while the path on the next line keeps its case. The cast to unsigned
    // char is needed because std::tolower is undefined for negative char values.
    for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    rows_.emplace_back(key, "Data/NameWorld/" + name + ".txt");
  }
  void Start() {
    Manifest(rows_);
    res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
  }
  void English() {
    Put("Data/Language/LanguageConfig.txt",
        R"({"defaultLanguage":{"value__":40},"gameExistLanguages":[{"value__":40},{"value__":10}],"useSystemLanguage":false})");
    rows_.emplace_back("languageconfig", "Data/Language/LanguageConfig.txt");
    // English calls Start itself, after adding the language row, so a test uses English in place
    // of Start. The language can only be set once the resource manager is up.
    Start();
    LanguageManager::SetLanguage(SystemLanguage::English);
    // A failed ASSERT in a helper returns from the helper only; the calling test goes on.
    ASSERT_FALSE(LanguageManager::CurrentLanguageIsChinese());
  }
  // An input field with a filter on the list `name`, started.
  ui::MaskWord& Field(const std::string& name) {
    auto& object = engine::SceneObject::Create("Name");
    field_ = &object.AddComponent<engine::InputField>();
    auto& mask = object.AddComponent<ui::MaskWord>();
    mask.textName = name;
    // The callback is set before the first frame, so it is in place when the filter starts. It
    // records each rejection in rejections_, which lets a test check both the number and the
    // value.
    mask.Init([this](bool rejected) { rejections_.push_back(rejected); });
    Frames(1);
    return mask;
  }
  std::string Typed(const std::string& text) {
    // The text is read back with no frame in between, so these tests also require the filter to
    // act within SetText itself.
    field_->SetText(text);
    return field_->text;
  }

  std::vector<std::pair<std::string, std::string>> rows_;
  // Points to the field of the latest Field call, so after a second call Typed writes to the new
  // field.
  engine::InputField* field_ = nullptr;
  std::vector<bool> rejections_;
};

TEST_F(WordFilterTest, ChineseInputWithAListedWordIsClearedOnceAndNamed) {
  List("Words", "abc,def");
  Start();
  ui::MaskWord& mask = Field("Words");
  ASSERT_TRUE(mask.SentiWords);
  EXPECT_EQ(Typed("xxdefyy"), "");
  // Exactly one call: emptying the field must not raise the callback a second time.
  EXPECT_EQ(rejections_, std::vector<bool>{true});
  EXPECT_EQ(log.CountStartingWith("包含敏感词汇:"), 1u);
  EXPECT_TRUE(log.Contains("包含敏感词汇:def,需要进行替换"));
  EXPECT_EQ(RefCount("Data/NameWorld/Words.txt"), 0) << "the list's reference is given back at once";

  EXPECT_EQ(Typed("clean text"), "clean text");
  // Still one rejection, the one from the first text, so accepted text raises no callback.
  EXPECT_EQ(rejections_.size(), 1u);
}

TEST_F(WordFilterTest, EnglishNeverClears) {
  List("Words", "abc,def");
  English();
  Field("Words");
  EXPECT_EQ(Typed("abcdef"), "abcdef");
  EXPECT_TRUE(rejections_.empty());
}

TEST_F(WordFilterTest, TheFirstWordInListOrderIsReportedNotTheFirstInTheText) {
  List("Words", "zzz,def,abc");
  Start();
  Field("Words");
  // The text holds abc first, but def stands before abc in the list, so def is the word to be
  // logged.
  EXPECT_EQ(Typed("abc then def"), "");
  EXPECT_TRUE(log.Contains("包含敏感词汇:def,需要进行替换"));
  EXPECT_FALSE(log.Contains("包含敏感词汇:abc"));
}

// Every line-end style: a word never keeps its CR or LF, so each one matches (a lone CR as well).
TEST_F(WordFilterTest, WordsLoseTheirLineEndsWhateverTheStyle) {
  List("Words", "abc,\r\ndef,\nghi,\rjkl,\r");
  Start();
  ui::MaskWord& mask = Field("Words");
  // The separator is the comma, so each line end falls at the start of the next word, as in CR LF
  // def, and has to be stripped there. The text after the last comma is a lone CR, which leaves an
  // empty fifth word.
  EXPECT_EQ(*mask.SentiWords, (std::vector<std::string>{"abc", "def", "ghi", "jkl", ""}));
  for (const std::string word : {"def", "ghi", "jkl"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(Typed("<" + word + ">"), "");
  }
  EXPECT_EQ(Typed("\r"), "\r") << "the empty word left after the last separator matches nothing";
}

TEST_F(WordFilterTest, EmptyWordsNeverMatchAndAnUnnamedListStaysInactive) {
  List("Words", "abc,,def");
  Start();
  Field("Words");
  // An empty word is a substring of every text, so without special handling the gap in "abc,,def"
  // would clear any input.
  EXPECT_EQ(Typed("plain"), "plain");
  Field("");
  EXPECT_TRUE(log.Contains("MaskWord textName error = "));
  // This types into the second, unnamed field. The word abc is on the list of the first one, which
  // must have no effect here.
  EXPECT_EQ(Typed("abc"), "abc");
}

TEST_F(WordFilterTest, InitReplacesTheCallBack) {
  List("Words", "abc");
  Start();
  ui::MaskWord& mask = Field("Words");
  int second = 0;
  mask.Init([&](bool) { ++second; });
  Typed("abc");
  EXPECT_TRUE(rejections_.empty());
  EXPECT_EQ(second, 1);
}

// The matcher against a plain search over the same words: the same answer on every case.
TEST(WordMatcher, AnswersAsThePlainSearchInListOrder) {
  // The list has an empty word, a duplicate (ab at 2 and 6), words inside other words (b in ab, 星
  // in 星星) and multi-byte text. For "abc" the answer is 2, the first ab, though abc itself stands
  // at 4.
  const std::vector<std::string> words = {"", "星星", "ab", "b", "abc", "星", "ab", "xyz"};
  ui::WordMatcher matcher(words);
  // The reference answer is the lowest index of a non-empty word found anywhere in the text, or
  // nullopt.
  auto plain = [&](std::string_view text) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < words.size(); ++i)
      if (!words[i].empty() && text.find(words[i]) != std::string_view::npos) return i;
    return std::nullopt;
  };
  for (std::string_view text : {"", "a", "abc", "xxb", "一颗星", "星星之火", "xyz", "zyx", "cab星星"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(matcher.FirstContained(text), plain(text));
  }
  EXPECT_TRUE(ui::WordMatcher(std::vector<std::string>{"", ""}).Empty());
}

TEST_F(WordFilterTest, MakeToolWritesOneWordALineAndIsForToolsOnly) {
  EXPECT_FALSE(engine::TypeRegistry::Instance().Find("MaskWordMakeTool")) << "the game never registers it";
  List("MaskWordData", "abc,def,星星");
  Start();
  auto& object = engine::SceneObject::Create("Tool");
  auto& tool = object.AddComponent<ui::MaskWordMakeTool>();
  tool.savePath = "/Made/Words.txt";
  ASSERT_TRUE(tool.Make());
  EXPECT_EQ(tool.maskDataBase, "abc，def，星星");
  // Binary mode keeps line ends as written on every platform, so the comparison below sees the
  // exact bytes.
  std::ifstream in(engine::Application::DataPath() + "/Made/Words.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "abc,\ndef,\n星星,\n");

  tool.maskDataBaseName = "Missing";
  EXPECT_THROW(tool.Make(), engine::Exception) << "a name outside the manifest, as for every load";
}

TEST_F(WordFilterTest, RandomStringsDrawOneWordAListAndSkipNoValue) {
  List("First", "a1,a2,a3");
  List("Second", "b1");
  Start();
  auto& rs = engine::SceneObject::Create("Names").AddComponent<ui::RandomString>();
  EXPECT_EQ(rs.GetRandomResult(std::vector<std::string>{"First"}, {}), std::nullopt) << "no data yet";
  rs.Init({"First", "Second"}, ",");
  const std::vector<std::string> names = {"First", "Second"};
  // "NoValue" in a separator's place means nothing is added there, so the result ends with the
  // second word.
  const std::vector<std::string> seps = {" ", "NoValue"};
  for (int i = 0; i < 20; ++i) {
    std::string r = rs.GetRandomResult(names, seps).value();
    // Two letters, a space and two letters make five, as in "a2 b1". The draw is random, so the
    // loop checks the form of each result and not a fixed word.
    ASSERT_EQ(r.size(), 5u) << r;
    EXPECT_TRUE(r.starts_with("a1 ") || r.starts_with("a2 ") || r.starts_with("a3 ")) << r;
    EXPECT_TRUE(r.ends_with(" b1")) << r;
  }
  // A list not loaded adds no word, but its separator still follows.
  EXPECT_EQ(rs.GetRandomResult(std::vector<std::string>{"Other", "Second"}, std::vector<std::string>{"-"}), "-b1");
  // With no word and no separator there is nothing to return, so the result is nullopt and not an
  // empty string.
  EXPECT_EQ(rs.GetRandomResult(std::vector<std::string>{"Other"}, {}), std::nullopt);
}

TEST_F(WordFilterTest, ARandomStringListNamedTwiceFails) {
  List("First", "a");
  Start();
  auto& rs = engine::SceneObject::Create("Names").AddComponent<ui::RandomString>();
  EXPECT_THROW(rs.Init({"First", "First"}, ","), engine::Exception);
  ASSERT_TRUE(rs.subStringsData);
  // The first copy was stored before the second one threw, so the data keeps one entry after the
  // failure.
  EXPECT_EQ(rs.subStringsData->size(), 1u);
}

TEST(ShippedWordLists, AreListedAndSplitIntoWords) {
  for (const std::string name : {"MaskWordData", "NameFirst", "NameLast"}) {
    SCOPED_TRACE(name);
    std::string text = testing_support::ShippedResource("Data/NameWorld/" + name + ".txt");
    auto words = ui::SplitWords(text, ",");
    EXPECT_GE(words.size(), 4u);
    // The shipped lists may not end in a separator or hold two in a row, since either would give
    // an empty word.
    for (const auto& w : words) EXPECT_FALSE(w.empty());
    std::string manifest = testing_support::ShippedResource("ResourcesManifest.txt");
    std::string key = name;
    for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A manifest row is the lower-case key, a tab and the path in its original case.
    EXPECT_NE(manifest.find(key + "\tData/NameWorld/" + name + ".txt"), std::string::npos);
  }
}

}  // namespace
