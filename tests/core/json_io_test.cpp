/*
 * Checks JsonIO's text form, round trip, errors and loading from disk and packaged resources. The
 * fixture registers the described types before each test body runs and gives each test its own log
 * capture and temporary folder. Bad text throws engine::Exception out of the call, while a file
 * that is not there yields a default object.
 */
#include "core/json/json_io.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "core/io/text_source.h"
#include "json_test_sample.h"
#include "json_test_types.h"

namespace {

using core::OxCodeBase::JsonIO;
using namespace jsontest;

class JsonIOTest : public ::testing::Test {
 protected:
  JsonIOTest() { RegisterJsonTestTypes(); }
  testing_support::LogCapture log;
  testing_support::TempDir dir;
};

TEST_F(JsonIOTest, ItsOwnTextConventions) {
  AllKinds a;
  a.mood = Mood::Angry;
  a.s = "é";
  const std::string text = JsonIO::SerializeObject(a);
  // Writing gives the bare number, 3 for Angry; reading also accepts the name, as the last checks
  // of this test show.
  EXPECT_NE(text.find("\"mood\":3"), std::string::npos) << text;
  EXPECT_NE(text.find("\"s\":\"é\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"maybe\":null,\"ptr\":null"), std::string::npos) << text;
  EXPECT_EQ(text.find("callback"), std::string::npos) << text;
  // Base fields come first, and secret is absent because its registration carries
  // NotJsonSerialized.
  EXPECT_EQ(JsonIO::SerializeObject(Derived{}), R"({"base_field":1,"own":"x"})");
  WithProperties w;
  w.SetLevel(2);
  // Broken, whose getter throws, and ReadOnly, which has no setter, are both left out without
  // failing the write.
  EXPECT_EQ(JsonIO::SerializeObject(w), R"({"field":0,"Level":2})");

  EXPECT_EQ(JsonIO::DeserializeObject<AllKinds>(R"({"mood":"Angry"})").mood, Mood::Angry);
  EXPECT_EQ(JsonIO::LoadJsonToObj<AllKinds>(JsonIO::LoadObjToJson(a)).mood, Mood::Angry);
}

TEST_F(JsonIOTest, EveryFieldKindRoundTrips) {
  const AllKinds sample = FullSample();
  ExpectSame(sample, JsonIO::DeserializeObject<AllKinds>(JsonIO::SerializeObject(sample)));
}

TEST_F(JsonIOTest, NothingIsCaught) {
  // Three ways to fail: cut-off text, an array where an object belongs, and an unknown enumeration
  // name.
  EXPECT_THROW(JsonIO::DeserializeObject<AllKinds>("{"), engine::Exception);
  EXPECT_THROW(JsonIO::DeserializeObject<AllKinds>(R"({"inner":[]})"), engine::Exception);
  EXPECT_THROW(JsonIO::DeserializeObject<AllKinds>(R"({"mood":"Sideways"})"), engine::Exception);
}

TEST_F(JsonIOTest, FilesAndPackagedTexts) {
  const auto path = dir.Path() / "out" / "inner.json";
  JsonIO::ExportJsonToFile(Inner{3, "中文"}, path);
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), {});
  // The file starts with the UTF-8 byte order mark, which loading has to skip. Nothing here
  // creates the "out" folder, so the export must.
  EXPECT_EQ(bytes, "\xEF\xBB\xBF{\"n\":3,\"s\":\"中文\"}");
  EXPECT_EQ(JsonIO::LoadJsonFromFile<Inner>(path), (Inner{3, "中文"}));

  log.Clear();
  EXPECT_EQ(JsonIO::LoadJsonFromFile<Inner>(dir.Path() / "none.json"), Inner{});
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"路径不存在:" + (dir.Path() / "none.json").string()});

  std::filesystem::create_directories(dir.Path() / "Resources" / "Json");
  std::ofstream(dir.Path() / "Resources" / "Json" / "a.txt") << R"({"n":4})";
  std::ofstream(dir.Path() / "Resources" / "Json" / "empty.txt") << "";
  core::TextSource::SetAssetsFolder(dir.Path());
  EXPECT_EQ(JsonIO::LoadJsonFromResourcesFile<Inner>("a").n, 4);
  // An empty text and an absent one both end as a default Inner.
  EXPECT_EQ(JsonIO::LoadJsonFromResourcesFile<Inner>("empty"), Inner{});
  EXPECT_EQ(JsonIO::LoadJsonFromResourcesFile<Inner>("missing"), Inner{});
  // The folder was set through a static call, not through the fixture, so it is reset here to keep
  // it from reaching later tests.
  core::TextSource::SetAssetsFolder(std::nullopt);
}

}  // namespace
