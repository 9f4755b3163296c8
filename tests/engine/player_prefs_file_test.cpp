/*
 * Turns preference maps into text with SerializePlayerPrefs and back with ParsePlayerPrefs, then
 * compares the two ends. A parse reports through three members: the values it could read, the
 * entries it skipped, and an error for the text as a whole. Text whose top level is not a complete
 * JSON object sets the error and yields no values, while a bad entry inside a good object costs
 * just that entry.
 */
#include "engine/base/player_prefs_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using engine::ParsePlayerPrefs;
using engine::PrefMap;
using engine::SerializePlayerPrefs;

TEST(PlayerPrefsFileTest, WritesSortedOneEntryALineWithShortestFloats) {
  const PrefMap values{{"b", 0.1f}, {"a", std::string("Release")}, {"c", -7}};
  EXPECT_EQ(SerializePlayerPrefs(values),
            "{\n"
            "  \"a\": {\"t\": \"s\", \"v\": \"Release\"},\n"
            "  \"b\": {\"t\": \"f\", \"v\": 0.1},\n"
            "  \"c\": {\"t\": \"i\", \"v\": -7}\n"
            "}\n");
  EXPECT_EQ(SerializePlayerPrefs({}), "{}\n");
}

// The bytes that are not valid UTF-8 must come back unchanged, and denorm_min and max pin both
// ends of the float range. NaN has a test of its own, because it is unequal to itself and would
// fail the whole-map comparison.
TEST(PlayerPrefsFileTest, EveryValueReadsBackExactly) {
  const PrefMap values{
      {"text", std::string("音效 \"quoted\"\n\ttab \\ back")},
      {"control", std::string("\x01\x1f", 2)},
      {"bad utf8", std::string("\xff\xfe raw")},
      {"", std::string("empty key")},
      {"int min", std::numeric_limits<int>::min()},
      {"int max", std::numeric_limits<int>::max()},
      {"float small", std::numeric_limits<float>::denorm_min()},
      {"float max", std::numeric_limits<float>::max()},
      {"float neg", -123.456f},
      {"float big", 1e30f},
      {"inf", std::numeric_limits<float>::infinity()},
      {"-inf", -std::numeric_limits<float>::infinity()},
  };
  const auto parsed = ParsePlayerPrefs(SerializePlayerPrefs(values));
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_TRUE(parsed.skipped.empty());
  EXPECT_EQ(parsed.values, values);
}

TEST(PlayerPrefsFileTest, NaNSurvives) {
  const auto parsed = ParsePlayerPrefs(SerializePlayerPrefs({{"n", std::numeric_limits<float>::quiet_NaN()}}));
  ASSERT_EQ(parsed.values.count("n"), 1u);
  EXPECT_TRUE(std::isnan(std::get<float>(parsed.values.at("n"))));
}

// Empty text is an error rather than an empty store, which is written as {}. Well-formed JSON such
// as [] or 42 is refused as well.
TEST(PlayerPrefsFileTest, UnreadableTextIsAnError) {
  for (const char* text : {"", "   ", "{", "{\"a\": {\"t\": \"i\", \"v\": 1}", "[]", "42", "\"text\"", "null",
                           "{\"a\": 1,}"}) {
    const auto parsed = ParsePlayerPrefs(text);
    EXPECT_FALSE(parsed.error.empty()) << text;
    EXPECT_TRUE(parsed.values.empty()) << text;
  }
}

TEST(PlayerPrefsFileTest, BadEntriesAreSkippedAndNamed) {
  const auto parsed = ParsePlayerPrefs(R"({
    "good": {"t": "i", "v": 3},
    "not an object": 5,
    "no type": {"v": 1},
    "no value": {"t": "s"},
    "unknown type": {"t": "b", "v": true},
    "type not text": {"t": 1, "v": 1},
    "int too big": {"t": "i", "v": 2147483648},
    "int too small": {"t": "i", "v": -2147483649},
    "int with fraction": {"t": "i", "v": 1.5},
    "int as text": {"t": "i", "v": "1"},
    "float beyond float": {"t": "f", "v": 1e300},
    "float as other text": {"t": "f", "v": "fast"},
    "text as number": {"t": "s", "v": 5},
    "float from int": {"t": "f", "v": 2}
  })");
  ASSERT_TRUE(parsed.error.empty());
  EXPECT_EQ(parsed.values, (PrefMap{{"good", 3}, {"float from int", 2.0f}}));
  // Of the 14 entries, two are kept and 12 are skipped. 2147483648 is one past the largest int,
  // and 1e300 fits a double but not a float; the whole number 2 is accepted where a float is
  // expected.
  EXPECT_EQ(parsed.skipped.size(), 12u);
}

}  // namespace
