/*
 * Runs zlib's deflate and inflate over whole in-memory buffers, one 4 KiB output block at a time,
 * appending each block to the result. The text calls wrap the byte calls: compressing goes through
 * gzip and then Base64, decompressing undoes the two in reverse order. The only state shared
 * between calls is the atomic output limit, read once when a decompression starts without a limit
 * of its own. Failures reported by zlib become a DataError through ZlibMessage.
 */
#include "core/io/zip_utils.h"

#include "core/crypto/base64.h"
#include "core/data/data_error.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>

namespace core {
namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper
constexpr std::size_t kBlock = 4096;

// The function-local static is built on first use, so the limit is ready even for a caller that
// runs during static initialization.
std::atomic<std::size_t>& Limit() {
  static std::atomic<std::size_t> limit{ZipUtils::kDefaultDecompressLimit};
  return limit;
}

std::string ZlibMessage(const z_stream& z, int code) {
  if (z.msg) return z.msg;
  switch (code) {
    case Z_MEM_ERROR: return "out of memory";
    case Z_DATA_ERROR: return "invalid gzip data";
    case Z_BUF_ERROR: return "unexpected end of gzip stream";
    case Z_STREAM_ERROR: return "gzip stream error";
    default: return "gzip error " + std::to_string(code);
  }
}

// zlib counts in uInt; feed huge inputs in slices.
uInt Slice(std::size_t left) { return static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX / 2)); }

}  // namespace

std::vector<std::uint8_t> ZipUtils::CompressBytes(std::span<const std::uint8_t> bytes) {
  z_stream z{};
  int rc = deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) throw DataError(ZlibMessage(z, rc));
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size() / 2 + 64);
  std::size_t fed = 0;
  std::uint8_t block[kBlock];
  for (;;) {
    if (z.avail_in == 0 && fed < bytes.size()) {
      z.next_in = const_cast<Bytef*>(bytes.data() + fed);
      z.avail_in = Slice(bytes.size() - fed);
      fed += z.avail_in;
    }
    // Z_FINISH goes with the last slice, and stays set while deflate drains its output over
    // further rounds. Empty input has fed == size == 0 at once, so it still yields a complete gzip
    // stream.
    int flush = fed == bytes.size() ? Z_FINISH : Z_NO_FLUSH;
    z.next_out = block;
    z.avail_out = sizeof block;
    rc = deflate(&z, flush);
    if (rc == Z_STREAM_ERROR) {
      deflateEnd(&z);
      throw DataError(ZlibMessage(z, rc));
    }
    out.insert(out.end(), block, block + (sizeof block - z.avail_out));
    if (rc == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return out;
}

std::vector<std::uint8_t> ZipUtils::DecompressBytes(std::span<const std::uint8_t> bytes) {
  return DecompressBytes(bytes, DecompressLimit());
}

std::vector<std::uint8_t> ZipUtils::DecompressBytes(std::span<const std::uint8_t> bytes, std::size_t maxOutput) {
  std::vector<std::uint8_t> out;
  if (bytes.empty()) return out;  // an empty stream holds nothing, as the platform's reader answers
  z_stream z{};
  int rc = inflateInit2(&z, kGzipWindowBits);
  if (rc != Z_OK) throw DataError(ZlibMessage(z, rc));
  // Declared after inflateInit2 succeeded, so the throws below and the normal return each release
  // the zlib state.
  struct End {
    z_stream* z;
    ~End() { inflateEnd(z); }
  } end{&z};

  const auto consumed = [&] { return static_cast<std::size_t>(z.next_in - bytes.data()); };
  z.next_in = const_cast<Bytef*>(bytes.data());
  std::uint8_t block[kBlock];
  for (;;) {
    if (z.avail_in == 0 && consumed() < bytes.size()) z.avail_in = Slice(bytes.size() - consumed());
    z.next_out = block;
    z.avail_out = sizeof block;
    rc = inflate(&z, Z_NO_FLUSH);
    std::size_t produced = sizeof block - z.avail_out;
    // Subtracting cannot wrap because out never exceeds maxOutput. With a limit of 10000 and 8192
    // bytes kept, 1808 remain, so a full third block of 4096 throws before it is appended.
    if (produced > maxOutput - out.size()) {
      throw DataError("gzip data decompresses to more than " + std::to_string(maxOutput) + " bytes");
    }
    out.insert(out.end(), block, block + produced);
    if (rc == Z_STREAM_END) {
      // Concatenated members decode one after another, as the gzip tool does; anything else after a
      // member is ignored, like the tool's trailing garbage.
      std::size_t pos = consumed();
      // The reset keeps next_in and avail_in, so decoding goes on at the next member's header.
      // Since out is kept too, the limit covers the members together.
      if (bytes.size() - pos >= 2 && bytes[pos] == 0x1f && bytes[pos + 1] == 0x8b) {
        inflateReset(&z);
        continue;
      }
      return out;
    }
    // Z_BUF_ERROR only says that no progress was possible this round; the check below decides
    // whether the input really ended early.
    if (rc != Z_OK && rc != Z_BUF_ERROR) throw DataError(ZlibMessage(z, rc));
    if (produced == 0 && z.avail_in == 0 && consumed() == bytes.size()) {
      throw DataError("unexpected end of gzip stream");
    }
  }
}

std::string ZipUtils::CompressString(std::string_view text) {
  auto gz = CompressBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  return Base64Encode(gz);
}

std::string ZipUtils::DecompressString(std::string_view text) {
  auto raw = DecompressBytes(Base64Decode(text));
  return std::string(raw.begin(), raw.end());
}

void ZipUtils::SetDecompressLimit(std::size_t maxOutput) { Limit().store(maxOutput); }
std::size_t ZipUtils::DecompressLimit() { return Limit().load(); }

}  // namespace core
