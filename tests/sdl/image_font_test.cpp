// Image decoding and the system font, without a display.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/sdl/font_face.h"
#include "engine/sdl/image_decode.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::sdl::DecodeImage;

// The span only views the string's bytes, so the string must outlive it.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(ImageDecode, WritesAndReadsBackPng) {
  testing_support::TempDir dir;
  // One opaque red pixel and one half-transparent blue one. The blue would come back changed if
  // colours were multiplied by alpha on the way, as 255 would turn into about 128.
  engine::sdl::RgbaImage image{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}};
  std::string error;
  const std::string path = (dir.Path() / "x.png").string();
  ASSERT_TRUE(engine::sdl::WritePng(path, image, error)) << error;
  // Binary mode keeps the PNG's bytes from newline translation on platforms that do it.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  auto back = DecodeImage(Bytes(bytes), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width, 2);
  EXPECT_EQ(back->pixels, image.pixels);

  EXPECT_FALSE(engine::sdl::WritePng((dir.Path() / "no/such/dir/x.png").string(), image, error));
  // A 2 x 2 image needs 16 bytes of RGBA, and three are given.
  EXPECT_FALSE(engine::sdl::WritePng(path, engine::sdl::RgbaImage{2, 2, {1, 2, 3}}, error));  // wrong pixel count
}

TEST(ImageDecode, RejectsWhatIsNotAnImage) {
  std::string error;
  using namespace std::string_literals;
  // A PNG signature and header (16 x 16) without any image data after it.
  const std::string png_header_only = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0"s;
  for (const std::string& bytes : {std::string(), std::string("not an image"), png_header_only}) {
    // Cleared on each round, so a message found below comes from this input and not from the one
    // before.
    error.clear();
    EXPECT_FALSE(DecodeImage(Bytes(bytes), error));
    EXPECT_FALSE(error.empty());
  }
  // A header that claims a huge image is refused before any pixel is decoded.
  const std::string huge = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\x00\x10\x00\x00\x00\x10\x00\x00\x08\x06\0\0\0"s;
  // Each side is 0x00100000 = 1048576 pixels, which at four bytes a pixel would take 4 TiB.
  EXPECT_FALSE(DecodeImage(Bytes(huge), error));
}

TEST(FontFace, SystemFontRendersChinese) {
  const std::string path = engine::sdl::FontFace::FindSystemFont();
  // The checks below need a font that has the Chinese glyph, so another system font, or none,
  // skips the test.
  if (path.find("wqy") == std::string::npos && path.find("CJK") == std::string::npos)
    GTEST_SKIP() << "no CJK font installed (scripts/install-deps.sh installs fonts-wqy-microhei)";
  std::string error;
  auto font = engine::sdl::FontFace::Open(path, error);
  ASSERT_TRUE(font) << error;
  EXPECT_TRUE(font->HasGlyph(U'中'));
  auto glyph = font->Render(U'中', 32);
  EXPECT_GT(glyph.width, 10);
  EXPECT_GT(glyph.advance, 20);
  int ink = 0;
  // Counts pixels covered by more than half, so a blank or barely visible bitmap fails even when
  // its size is right.
  for (auto c : glyph.coverage) ink += c > 128;
  EXPECT_GT(ink, 30);
  // A space has no ink, so its bitmap is empty.
  EXPECT_EQ(font->Render(U' ', 32).width, 0);
  auto m = font->Metrics(32);
  EXPECT_GT(m.line_height, 30);
  EXPECT_GT(m.ascender, m.descender);

  EXPECT_FALSE(engine::sdl::FontFace::Open("/no/such/font.ttf", error));
  EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos);
}

}  // namespace
