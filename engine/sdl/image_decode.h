#pragma once
// PNG (and the other formats stb_image reads) to RGBA pixels, and RGBA pixels to PNG files. The bytes come
// from packaged or downloaded content, so a file that does not decode is an error, never a crash.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::sdl {

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4, top row first
};

std::optional<RgbaImage> DecodeImage(std::span<const std::uint8_t> bytes, std::string& error);
// Writes `image` (top row first) as a PNG file; false with `error` set when it cannot be written.
bool WritePng(const std::string& path, const RgbaImage& image, std::string& error);
// The same as a JPEG file (quality 90).
bool WriteJpg(const std::string& path, const RgbaImage& image, std::string& error);

}  // namespace engine::sdl
