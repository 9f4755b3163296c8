/*
 * Encodes and decodes numbers and text, most significant byte first. Writes go through Own, which
 * ends any view before the bytes change, and reads go through Take, the one place that checks
 * bounds and moves Postion forward.
 */
#include "online/byte_array.h"

#include <bit>
#include <cstring>

#include "engine/base/log.h"

namespace online {

void ByteArray::clear() {
  Postion = 0;
  bytes_.clear();
  view_ = {};
  viewing_ = false;
}

std::vector<std::uint8_t>& ByteArray::Own() {
  if (viewing_) {  // the first write to a viewing array copies the view
    bytes_.assign(view_.begin(), view_.end());
    view_ = {};
    viewing_ = false;
  }
  return bytes_;
}

void ByteArray::WriteALLBytes(std::span<const std::uint8_t> bs) {
  auto& out = Own();
  out.insert(out.end(), bs.begin(), bs.end());
}

void ByteArray::WriteBig(std::uint64_t v, int width) {
  auto& out = Own();
  // The high byte goes first: 0x1234 with width 2 is shifted by 8, then 0, giving 0x12, 0x34.
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Keeps the low 16 bits, so -1 is written as FF FF.
void ByteArray::WriteShort(std::int32_t v) { WriteBig(static_cast<std::uint16_t>(v), 2); }

void ByteArray::WriteDouble(double v) { WriteBig(std::bit_cast<std::uint64_t>(v), 8); }

void ByteArray::WriteString(std::string_view content) {
  // Checked before anything is written, so a refused text leaves the buffer unchanged.
  if (content.size() > 0xFFFF)
    throw engine::Exception("WriteString: a text of " + std::to_string(content.size()) +
                            " bytes is longer than its 16-bit length can say");
  WriteShort(static_cast<std::int32_t>(content.size()));
  WriteALLBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
}

std::span<const std::uint8_t> ByteArray::Take(std::size_t n) {
  const std::span<const std::uint8_t> data = Data();
  // Comparing with what remains avoids the wrap that Postion + n could have for a huge n; Postion
  // must not be past the end.
  if (n > data.size() - Postion)
    throw engine::Exception("ByteArray: a read of " + std::to_string(n) + " bytes at " + std::to_string(Postion) +
                            " passes the end (" + std::to_string(data.size()) + " bytes)");
  const auto out = data.subspan(Postion, n);
  Postion += n;
  return out;
}

std::uint64_t ByteArray::ReadBig(int width) {
  std::uint64_t v = 0;
  for (std::uint8_t b : Take(static_cast<std::size_t>(width))) v = (v << 8) | b;
  return v;
}

double ByteArray::ReadDouble() { return std::bit_cast<double>(ReadBig(8)); }

std::string ByteArray::ReadUTFBytes(std::size_t length) {
  const auto bytes = Take(length);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace online
