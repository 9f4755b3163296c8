/*
 * Converts between encoded image bytes and RgbaImage through stb. Decoding checks the header's
 * dimensions first, then expands the pixels and copies them into a vector; both writers check the
 * image before handing it to stb. Failures come back as an empty optional or false, with the
 * reason in `error`.
 */
#include "engine/sdl/image_decode.h"

#include <climits>
#include <cstring>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace engine::sdl {

std::optional<RgbaImage> DecodeImage(std::span<const std::uint8_t> bytes, std::string& error) {
  // stb takes the length as an int, so a larger buffer cannot be passed on.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    error = "no image bytes";
    return std::nullopt;
  }
  int w = 0, h = 0, channels = 0;
  // Refuse images whose pixels would not fit in memory before decoding them.
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) || w <= 0 || h <= 0 ||
      w > 16384 || h > 16384) {
    error = "not a readable image";
    return std::nullopt;
  }
  // The final 4 makes stb expand every format to RGBA; `channels` still receives the file's own
  // count.
  unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) {
    error = std::string("not a readable image: ") + stbi_failure_reason();
    return std::nullopt;
  }
  RgbaImage image{w, h, {}};
  // The cast comes first so that the product is computed in size_t; at the 16384 limit it is 1
  // GiB.
  image.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  return image;
}

bool WritePng(const std::string& path, const RgbaImage& image, std::string& error) {
  // stb reads width * height * 4 bytes without knowing the vector's size, so a mismatch would run
  // past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    error = "no image to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
    error = "cannot write \"" + path + "\"";
    return false;
  }
  return true;
}

bool WriteJpg(const std::string& path, const RgbaImage& image, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    error = "no image to write";
    return false;
  }
  // Rows are taken as tightly packed, and JPEG has no alpha, so the fourth channel is dropped.
  if (!stbi_write_jpg(path.c_str(), image.width, image.height, 4, image.pixels.data(), 90)) {
    error = "cannot write \"" + path + "\"";
    return false;
  }
  return true;
}

}  // namespace engine::sdl
