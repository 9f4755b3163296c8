/*
 * Packs and unpacks byte arrays as gzip through zlib, entirely in memory. Each thread has its own
 * deflate and inflate state, and Begin prepares it before every use, so concurrent calls share no
 * stream. Compress sizes its output in advance and finishes in one deflate call, while Decompress
 * grows its output step by step because the final size is unknown. Failures leave as exceptions.
 */
#include "peernet/msg_compress.h"

#include <zlib.h>

#include <climits>
#include <stdexcept>

namespace peernet {
namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 15-bit window, gzip wrapper
constexpr std::size_t kChunk = 4096;

std::runtime_error ZlibError(const char* what, const z_stream& zs, int code) {
  std::string text = std::string("gzip ") + what + " failed";
  // zlib may leave msg null; the numeric code stands in for it then.
  if (zs.msg) text += std::string(": ") + zs.msg;
  else text += " (" + std::to_string(code) + ")";
  return std::runtime_error(text);
}

// One deflate and one inflate state per thread, reset between calls: setting a state up allocates and
// clears a few hundred kilobytes, which would otherwise dominate the cost of a small packet. Nothing
// carries over from one call to the next.
struct DeflateState {
  z_stream zs{};
  bool ready = false;
  ~DeflateState() {
    if (ready) deflateEnd(&zs);
  }
  // The first call on a thread allocates the state and later calls reset it, which also discards
  // what a call that threw halfway left behind.
  z_stream& Begin() {
    int rc = ready ? deflateReset(&zs)
                   : deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) {
      ready = false;
      throw ZlibError("init", zs, rc);
    }
    ready = true;
    return zs;
  }
};

struct InflateState {
  z_stream zs{};
  bool ready = false;
  ~InflateState() {
    if (ready) inflateEnd(&zs);
  }
  z_stream& Begin() {
    int rc = ready ? inflateReset(&zs) : inflateInit2(&zs, kGzipWindowBits);
    if (rc != Z_OK) {
      ready = false;
      throw ZlibError("init", zs, rc);
    }
    ready = true;
    return zs;
  }
};

}  // namespace

std::vector<std::uint8_t> MsgCompressGzip::Compress(std::span<const std::uint8_t> datas) const {
  // zlib counts input in a 32-bit uInt, so a longer size would be cut off by the cast below.
  if (datas.size() > UINT_MAX) throw std::invalid_argument("gzip: input too long");
  thread_local DeflateState state;
  z_stream& zs = state.Begin();
  gz_header header{};
  header.time = 0;
  header.os = 255;
  // zlib keeps a pointer to the header, so header must live until deflate returns. It has to be
  // set after Begin and before the first deflate.
  deflateSetHeader(&zs, &header);
  // The bound is taken after the header is set and covers the worst case, which lets a single
  // Z_FINISH call complete the stream.
  std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(datas.size())));
  zs.next_in = const_cast<Bytef*>(datas.data());
  zs.avail_in = static_cast<uInt>(datas.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  const auto written = zs.total_out;
  if (rc != Z_STREAM_END) throw ZlibError("compress", zs, rc);
  out.resize(written);
  return out;
}

std::vector<std::uint8_t> MsgCompressGzip::Decompress(std::span<const std::uint8_t> datas) const {
  if (datas.size() > UINT_MAX) throw std::invalid_argument("gzip: input too long");
  std::vector<std::uint8_t> out;
  std::size_t consumed = 0;
  // One pass per gzip member; a stream of several members is their concatenation.
  while (consumed < datas.size()) {
    thread_local InflateState state;
    z_stream& zs = state.Begin();
    int rc = Z_OK;
    zs.next_in = const_cast<Bytef*>(datas.data() + consumed);
    zs.avail_in = static_cast<uInt>(datas.size() - consumed);
    do {
      const std::size_t step = kChunk;
      const std::size_t at = out.size();
      out.resize(at + step);
      zs.next_out = out.data() + at;
      zs.avail_out = static_cast<uInt>(step);
      rc = inflate(&zs, Z_NO_FLUSH);
      // Trims the step to what was really written: a 10000-byte result grows through 4096 and 8192
      // to 10000.
      out.resize(at + (step - zs.avail_out));
      // Checked after every step, so the output passes the limit by at most one chunk before the
      // error. out spans all members, so the limit holds for their total.
      if (out.size() > maxDecompressedSize_) {
        throw std::runtime_error("gzip: decompressed data exceeds " + std::to_string(maxDecompressedSize_) +
                                 " bytes");
      }
      // The input ended inside a member. Without this test the loop would repeat forever, as
      // inflate can make no more progress.
      if (rc == Z_BUF_ERROR && zs.avail_in == 0) {
        throw std::runtime_error("gzip: unexpected end of data");
      }
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        throw ZlibError("decompress", zs, rc);
      }
    } while (rc != Z_STREAM_END);
    // avail_in is what remains after this member. With 50 bytes of input and 20 left over, the
    // next pass starts at byte 30.
    consumed = datas.size() - zs.avail_in;
  }
  return out;
}

std::vector<std::unique_ptr<MsgCompressBase>> MakeAllCompressors() {
  std::vector<std::unique_ptr<MsgCompressBase>> all;
  all.push_back(std::make_unique<MsgCompressGzip>());
  return all;
}

}  // namespace peernet
