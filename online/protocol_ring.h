#pragma once
// ProtocolRing: the receive ring of the binary protocol. Received chunks are appended at m_total (wrapping
// at the end of the ring); whole frames (a u16 length L, then L bytes) are taken from m_head. A frame that
// lies across the ring's end is copied into one scratch buffer; any other frame is handed out in place.
//
// The ring holds at most Capacity() - 1 unread bytes (m_head == m_total means empty): Write refuses a chunk
// that would overwrite unread bytes and changes nothing, so the caller can drop the connection instead of
// reading corrupted frames. Not thread-safe: one receiving thread at a time.

#include <cstdint>
#include <span>
#include <vector>

namespace online {

class ProtocolRing {
 public:
  static constexpr std::size_t c_defaultSize = 8u << 20;  // 8,388,608 bytes

  explicit ProtocolRing(std::size_t size = c_defaultSize) : m_messageBuffer(size) {}

  std::size_t Capacity() const { return m_messageBuffer.size(); }
  // Unread bytes (GetBufferLength).
  std::size_t GetBufferLength() const {
    return m_total >= m_head ? m_total - m_head : m_total + Capacity() - m_head;
  }
  void Clear() { m_head = m_total = 0; }

  // Appends a chunk; false (nothing written) when it does not fit beside the unread bytes.
  bool WriteBytes(std::span<const std::uint8_t> chunk);

  // Calls `frame(bytes)` for every whole frame, in order, and takes it out of the ring. The span is valid
  // only during the call.
  template <class OnFrame>
  void TakeFrames(OnFrame&& frame);

  std::size_t Head() const { return m_head; }
  std::size_t Total() const { return m_total; }
  // Puts both indices at `at` (tests of the wrap-around).
  void SetPosition(std::size_t at) { m_head = m_total = at % Capacity(); }

 private:
  std::uint8_t At(std::size_t i) const { return m_messageBuffer[(m_head + i) % Capacity()]; }

  std::vector<std::uint8_t> m_messageBuffer;
  std::size_t m_head = 0;   // the first unread byte
  std::size_t m_total = 0;  // where the next received byte goes
  std::vector<std::uint8_t> m_scratch;  // a frame that wraps
};

template <class OnFrame>
void ProtocolRing::TakeFrames(OnFrame&& frame) {
  for (;;) {
    const std::size_t unread = GetBufferLength();
    if (unread < 2) return;
    const std::size_t need = ((std::size_t{At(0)} << 8) | At(1)) + 2;
    if (unread < need) return;
    if (m_head + need <= Capacity()) {
      const std::span<const std::uint8_t> bytes(m_messageBuffer.data() + m_head, need);
      m_head = (m_head + need) % Capacity();
      frame(bytes);
    } else {
      const std::size_t first = Capacity() - m_head;
      m_scratch.assign(m_messageBuffer.begin() + static_cast<std::ptrdiff_t>(m_head), m_messageBuffer.end());
      m_scratch.insert(m_scratch.end(), m_messageBuffer.begin(),
                       m_messageBuffer.begin() + static_cast<std::ptrdiff_t>(need - first));
      m_head = need - first;
      frame(std::span<const std::uint8_t>(m_scratch));
    }
  }
}

}  // namespace online
