// Packaged resources: lookup by path without extension, kinds by extension, the header facts, unsafe paths.

#include <gtest/gtest.h>

#include <fstream>

#include "../support/temp_dir.h"
#include "engine/base/application.h"
#include "engine/assets/assets.h"
#include "../support/log_capture.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace {

// The folder is a member, so it exists before the constructor body runs and is still there while
// the destructor body resets the assets root.
class PackagedTest : public ::testing::Test {
 protected:
  PackagedTest() { engine::Application::SetAssetsRoot(dir.Path()); }
  ~PackagedTest() override { engine::Application::ResetForTests(); }
  // Parent folders are made as needed, so a test can name nested paths. Binary mode keeps the
  // bytes as given, and the stream closes at the end of the statement, so the file is complete
  // before a load looks for it.
  void Put(const std::string& relative, const std::string& bytes) {
    auto file = dir.Path() / "Resources" / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  testing_support::TempDir dir;
};

// Builds a 44-byte header followed by the samples. One byte is one sample, so the length in
// seconds is dataBytes / byteRate: Wav(8000, 4000) lasts 0.5 s. The RIFF size field stays zero, so
// these tests also show that the reader does not depend on it.
std::string Wav(std::uint32_t byteRate, std::uint32_t dataBytes) {
  // The explicit size is needed because the literal contains zero bytes; without it the string
  // would end after RIFF.
  std::string b("RIFF\0\0\0\0WAVEfmt ", 16);
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  le(16, 4);
  le(1, 2);          // PCM
  le(1, 2);          // mono
  le(byteRate, 4);   // sample rate = byte rate for 8-bit mono
  le(byteRate, 4);
  le(1, 2);
  le(8, 2);
  b += "data";
  le(dataBytes, 4);
  // In unsigned 8-bit PCM the middle value 0x80 is silence.
  b += std::string(dataBytes, '\x80');
  return b;
}

TEST_F(PackagedTest, PathsWithoutExtensionFindTheirKind) {
  Put("UI/Home.prefab", R"({"name": "Home"})");
  Put("UI/Home.txt", "text twin");
  Put("Sounds/Click.wav", Wav(8000, 4000));
  Put("Materials/Glow.mat", R"({"shader": "Fx/Glow", "floats": {"_RotScale": 2}, "vectors": {"_CircleCenterPoint": [1, 2]}})");
  auto untyped = engine::Resources::Load("UI/Home");
  ASSERT_TRUE(untyped);
  EXPECT_EQ(untyped->Kind(), engine::AssetKind::Template);  // name order: .prefab before .txt
  // Asking for a kind passes over the prefab that the untyped load picked, and the lookup ignores
  // case.
  EXPECT_EQ(engine::Resources::Load<engine::TextAsset>("ui/home")->Text(), "text twin");
  auto clip = engine::Resources::Load<engine::AudioClip>("Sounds/Click");
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
  auto material = engine::Resources::Load<engine::Material>("Materials/Glow");
  ASSERT_TRUE(material);
  EXPECT_EQ(material->shader, "Fx/Glow");
  EXPECT_FLOAT_EQ(material->floats.at("_RotScale"), 2);
  // The file gives two components; the other two are filled with zero.
  EXPECT_EQ(material->vectors.at("_CircleCenterPoint"), (engine::Vector4{1, 2, 0, 0}));
  EXPECT_EQ(engine::Resources::Load("UI/Missing"), nullptr);
  EXPECT_EQ(engine::Resources::Load<engine::Sprite>("UI/Home"), nullptr);
}

TEST_F(PackagedTest, PathsThatLeaveTheResourcesFolderFindNothing) {
  // This file sits beside the Resources folder, so following the first path below would find a
  // real file.
  std::ofstream(dir.Path() / "Secret.txt") << "outside";
  Put("In.txt", "inside");
  for (const char* path : {"../Secret", "/etc/passwd", "./In", "a//In", "a\\In", ""})
    EXPECT_EQ(engine::Resources::Load(path), nullptr) << path;
  // The same file loads under its plain name, so ./In above was refused for the form of its path.
  EXPECT_TRUE(engine::Resources::Load("In"));
}

TEST_F(PackagedTest, HeaderFactsOfImagesAndSounds) {
  std::string png = "\x89PNG\r\n\x1a\n";
  // The chunk holds big-endian sizes: 00 00 01 00 is 256 and 00 00 00 80 is 128. The count of 16
  // keeps the zero bytes in the string.
  png += std::string("\0\0\0\x0dIHDR\0\0\x01\0\0\0\0\x80", 16);
  auto info = engine::ReadPngInfo({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 256);
  EXPECT_EQ(info->height, 128);
  // The sample is 24 bytes long and ends right after the height, so a cut at any point loses
  // something the reader needs.
  for (std::size_t n = 0; n < png.size(); ++n)
    EXPECT_FALSE(engine::ReadPngInfo({reinterpret_cast<const std::uint8_t*>(png.data()), n})) << n;
  std::string wav = Wav(1000, 10);
  for (std::size_t n = 0; n < 44; ++n)
    EXPECT_FALSE(engine::ReadWavLength({reinterpret_cast<const std::uint8_t*>(wav.data()), n})) << n;
  std::string lying = Wav(1000, 10);
  lying[40] = '\xFF';  // data size far beyond the file: the length counts what is there
  // The patched field claims 255 bytes but 10 are present, so the result is 10 / 1000 = 0.01 s,
  // not 0.255 s.
  EXPECT_FLOAT_EQ(*engine::ReadWavLength({reinterpret_cast<const std::uint8_t*>(lying.data()), lying.size()}), 0.01f);
}

TEST_F(PackagedTest, MalformedFilesAreNotAssets) {
  // Both files answer to the path Bad, so neither may be accepted: one has text where a number
  // belongs, the other is cut-off JSON.
  Put("Bad.mat", R"({"floats": {"_A": "x"}})");
  Put("Bad.prefab", "[1, 2");
  EXPECT_EQ(engine::Resources::Load("Bad"), nullptr);
}

// A damaged image or sound is no asset: the load finds nothing and the log names the file and what is wrong,
// rather than the game getting an empty picture or a silent clip.
TEST_F(PackagedTest, DamagedImagesAndSoundsAreReportedByFile) {
  // A whole 1 x 1 grey PNG.
  const std::string png(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
      "\x08\x00\x00\x00\x00\x3a\x7e\x9b\x55\x00\x00\x00\x0a\x49\x44\x41\x54\x78\x9c\x63\x68\x00\x00\x00"
      "\x82\x00\x81\x77\xcd\x72\xb6\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
      67);
  ASSERT_EQ(engine::PngDamage({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()}), "");
  std::string flipped = png;
  flipped[45] ^= 0x01;  // a bit of the image data
  // The image data chunk has its 10 data bytes at 41 to 50 and its checksum up to 54. A cut at 50
  // therefore falls inside the data, the flipped byte 45 breaks the checksum, and a cut at 55
  // leaves whole chunks with no end chunk after them.
  struct Case {
    const char* file;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"Textures/Cut.png", png.substr(0, 50), "runs past the end"},
      {"Textures/Flipped.png", flipped, "fails its checksum"},
      {"Textures/Text.png", "hello", "not a PNG image"},
      {"Textures/NoEnd.png", png.substr(0, 55), "no end chunk"},
      {"Sounds/Noise.wav", "RIFF....WAVEjunkjunkjunk", "not a PCM WAV file"},
  };
  Put("Textures/Whole.png", png);
  auto whole = engine::Resources::Load<engine::Texture2D>("Textures/Whole");
  ASSERT_TRUE(whole);
  for (const Case& c : cases) {
    Put(c.file, c.bytes);
    // A fresh capture in each pass means the single error counted below belongs to this file.
    testing_support::LogCapture log;
    std::string path = c.file;
    EXPECT_EQ(engine::Resources::Load(path.substr(0, path.rfind('.'))), nullptr) << c.file;
    // The queue is flushed before the capture is read, so a message still waiting there is counted
    // too.
    engine::Debug::FlushMainThread();
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u) << c.file;
    EXPECT_NE(errors[0].find(c.file), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.why), std::string::npos) << errors[0];
  }
}

TEST_F(PackagedTest, UnloadedAssetsReadAsNull) {
  Put("A.txt", "a");
  auto a = engine::Resources::Load("A");
  ASSERT_TRUE(engine::IsAlive(a));
  engine::Resources::UnloadAsset(*a);
  // The shared pointer itself stays set after the unload, so callers have to ask IsAlive and not
  // test for null.
  EXPECT_FALSE(engine::IsAlive(a));
  EXPECT_EQ(a->MemorySize(), 0u);
}

TEST_F(PackagedTest, TemplatesInstantiateUnderTheirName) {
  engine::World world;
  Put("Home.prefab", R"({"name": "Home", "children": [{"name": "BtnStart"}]})");
  auto tmpl = engine::Resources::Load<engine::TemplateAsset>("Home");
  ASSERT_TRUE(tmpl);
  auto& made = tmpl->Instantiate();
  EXPECT_EQ(made.Name(), "Home");
  EXPECT_NE(made.GetPlacement().Find("BtnStart"), nullptr);
  tmpl->Unload();
  // An unloaded template throws instead of making an empty object.
  EXPECT_THROW(tmpl->Instantiate(), std::exception);
}

}  // namespace
