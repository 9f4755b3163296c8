/*
 * Turns WAV bytes into a PcmClip of float samples and back again. Decoding checks the twelve-byte
 * RIFF header, then walks the chunks: the format chunk fills in the clip's layout, the data chunk
 * is converted and ends the walk, and others are stepped over. Encoding writes a fixed 44-byte
 * header and then the samples. Neither direction keeps state between calls.
 */
#include "engine/audio/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Each byte is widened to unsigned before its shift, since a byte of 0x80 or more moved up 24
// places would not fit a signed int. The caller must have checked that four bytes exist at `at`.
std::uint32_t Little32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t Little16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}
std::optional<PcmClip> Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::optional<PcmClip> DecodeWav(std::span<const std::uint8_t> b, std::string* error) {
  if (b.size() < 12 || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) return Fail(error, "not a RIFF WAVE file");
  PcmClip clip;
  int bits = 0;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint32_t size = Little32(b, at + 4);
    const std::size_t body = at + 8;
    if (Tag(b, at, "fmt ")) {
      // Only the first 16 bytes are read; a longer format chunk is accepted and its extra bytes
      // are skipped by its declared size.
      if (size < 16 || body + 16 > b.size()) return Fail(error, "short format chunk");
      if (Little16(b, body) != 1) return Fail(error, "not PCM");
      clip.channels = Little16(b, body + 2);
      const std::uint32_t rate = Little32(b, body + 4);
      bits = Little16(b, body + 14);
      if (clip.channels != 1 && clip.channels != 2) return Fail(error, "only mono and stereo are read");
      if (bits != 16) return Fail(error, "only 16-bit samples are read");
      if (rate == 0 || rate > 384000) return Fail(error, "bad sample rate");
      clip.sample_rate = static_cast<int>(rate);
    } else if (Tag(b, at, "data")) {
      // A zero rate doubles as "no format chunk yet", which works because the format branch
      // refuses a rate of 0.
      if (clip.sample_rate == 0) return Fail(error, "data before format");
      // A truncated file keeps the whole frames that are there.
      const std::size_t available = std::min<std::size_t>(size, b.size() - body);
      // Two bytes per sample: with 10 bytes of stereo left, a frame is 4 bytes, so 2 frames (4
      // samples) are kept and the last 2 bytes dropped.
      const std::size_t frame_bytes = static_cast<std::size_t>(clip.channels) * 2;
      const std::size_t frames = available / frame_bytes;
      clip.samples.resize(frames * static_cast<std::size_t>(clip.channels));
      for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        const auto raw = static_cast<std::int16_t>(Little16(b, body + i * 2));
        clip.samples[i] = static_cast<float>(raw) / 32768.0f;
      }
      return clip;
    }
    // The loop condition keeps body within the buffer, so this subtraction cannot wrap.
    if (size > b.size() - body) return Fail(error, "chunk runs past the end");
    // RIFF chunks are padded to an even length, and the pad byte is not in the size: a 5-byte
    // chunk moves on by 6.
    at = body + size + (size & 1u);
  }
  return Fail(error, "no data chunk");
}

std::vector<std::uint8_t> EncodeWav(const PcmClip& clip) {
  const int channels = std::clamp(clip.channels, 1, 2);
  const auto data_bytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_bytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
  // data header make 36.
  Put32(out, 36 + data_bytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(channels));
  Put32(out, static_cast<std::uint32_t>(clip.sample_rate));
  Put32(out, static_cast<std::uint32_t>(clip.sample_rate * channels * 2));
  Put16(out, static_cast<std::uint16_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, data_bytes);
  for (float s : clip.samples) {
    const float c = std::clamp(s, -1.0f, 1.0f);
    // Going through int16 keeps the two's complement bits: -1.0 becomes -32767, stored as 0x8001.
    Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
  }
  return out;
}

}  // namespace engine
