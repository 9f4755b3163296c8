/*
 * Appends a chunk behind the unread bytes, in two copies when it passes the buffer's end.
 */
#include "online/protocol_ring.h"

#include <algorithm>
#include <cstring>

namespace online {

bool ProtocolRing::WriteBytes(std::span<const std::uint8_t> chunk) {
  if (chunk.empty()) return true;
  if (chunk.size() > Capacity() - 1 - GetBufferLength()) return false;
  // With capacity 16, m_total 12 and 10 bytes, 4 go to 12..15, 6 to 0..5, and m_total becomes 6.
  const std::size_t first = std::min(chunk.size(), Capacity() - m_total);
  std::memcpy(m_messageBuffer.data() + m_total, chunk.data(), first);
  if (first < chunk.size()) std::memcpy(m_messageBuffer.data(), chunk.data() + first, chunk.size() - first);
  m_total = (m_total + chunk.size()) % Capacity();
  return true;
}

}  // namespace online
