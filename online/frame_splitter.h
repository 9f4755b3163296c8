#pragma once
// FrameSplitter: cuts a byte stream into the frames of the JSON codec, each terminated by the byte 0x26
// ('&'). Chunks may end anywhere; the bytes after the last terminator wait for the next chunk. Since 0x26
// never occurs inside a multi-byte UTF-8 sequence, a character split across chunks is whole in its frame.
//
// The unfinished frame is bounded: past `limit` bytes Feed stops, drops what it holds and returns false
// (the caller closes the connection: the stream cannot be trusted past it). A frame that completes inside
// one chunk is handed over without copying.

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace online {

class FrameSplitter {
 public:
  static constexpr char c_endChar = '&';

  explicit FrameSplitter(std::size_t limit) : limit_(limit) {}

  // Calls `frame` with every frame the chunk completes, in order (empty frames included). False when the
  // unfinished frame grew past the limit.
  template <class OnFrame>
  bool Feed(std::span<const std::uint8_t> chunk, OnFrame&& frame);

  void Clear() { buffer_.clear(); }
  std::size_t Pending() const { return buffer_.size(); }
  void SetLimit(std::size_t limit) { limit_ = limit; }

 private:
  std::string buffer_;
  std::size_t limit_;
};

template <class OnFrame>
bool FrameSplitter::Feed(std::span<const std::uint8_t> chunk, OnFrame&& frame) {
  const char* p = reinterpret_cast<const char*>(chunk.data());
  const char* end = p + chunk.size();
  while (p < end) {
    const char* amp = static_cast<const char*>(std::memchr(p, c_endChar, static_cast<std::size_t>(end - p)));
    if (amp == nullptr) break;
    if (buffer_.empty()) {
      frame(std::string_view(p, static_cast<std::size_t>(amp - p)));
    } else {
      buffer_.append(p, amp);
      if (buffer_.size() > limit_) {
        buffer_.clear();
        return false;
      }
      std::string whole;
      whole.swap(buffer_);
      frame(std::string_view(whole));
      if (buffer_.empty()) {  // keep the allocation for the next unfinished frame
        whole.clear();
        buffer_.swap(whole);
      }
    }
    p = amp + 1;
  }
  if (p < end) {
    if (buffer_.size() + static_cast<std::size_t>(end - p) > limit_) {
      buffer_.clear();
      return false;
    }
    buffer_.append(p, end);
  }
  return true;
}

}  // namespace online
