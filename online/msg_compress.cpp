/*
 * Frames compressed messages as text: the base class writes and reads the prefix and the Base64,
 * and a subclass supplies the method name and the byte transforms.
 */
#include "online/msg_compress.h"

#include <charconv>

#include "core/crypto/base64.h"
#include "core/io/zip_utils.h"

namespace online {

namespace {
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
}  // namespace

std::string MsgCompressBase::CompressString(std::string_view msg) const {
  // A negative limit counts as 0, which compresses every text. With 5120, a text of 5119 bytes
  // passes unchanged and one of 5120 is packed.
  if (msg.size() < static_cast<std::size_t>(compressLimit < 0 ? 0 : compressLimit)) return std::string(msg);
  const std::vector<std::uint8_t> packed = CompressBytes(Bytes(msg));
  const std::string name = GetCompressType();
  std::string out;
  // The reader takes exactly two digits, so a name of 4 characters is written as "04"; a name must
  // stay below 100 characters.
  if (name.size() < 10) out.push_back('0');
  out += std::to_string(name.size());
  out += name;
  out += core::Base64Encode(packed);
  return out;
}

std::string MsgCompressBase::DecompressString(std::string_view cMsg) const {
  if (cMsg.size() < 2) return std::string(cMsg);
  int n = 0;
  auto [end, ec] = std::from_chars(cMsg.data(), cMsg.data() + 2, n);
  // Both characters must belong to the number: "{\"" and "4g" are returned as they are, and "-5"
  // is turned away by the sign test.
  if (ec != std::errc() || end != cMsg.data() + 2 || n < 0) return std::string(cMsg);
  // For "04gzip" n is 4, so the Base64 starts at offset 6.
  const std::size_t skip = static_cast<std::size_t>(n) + 2;
  if (cMsg.size() < skip) return std::string(cMsg);
  const std::vector<std::uint8_t> packed = core::Base64Decode(cMsg.substr(skip));
  const std::vector<std::uint8_t> plain = DecompressBytes(packed);
  return std::string(plain.begin(), plain.end());
}

std::vector<std::uint8_t> MsgCompressGzip::CompressBytes(std::span<const std::uint8_t> data) const {
  return core::ZipUtils::CompressBytes(data);
}

std::vector<std::uint8_t> MsgCompressGzip::DecompressBytes(std::span<const std::uint8_t> data) const {
  return core::ZipUtils::DecompressBytes(data);
}

}  // namespace online
