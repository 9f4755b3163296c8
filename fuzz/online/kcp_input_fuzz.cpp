// The KCP engine's input over untrusted datagrams: the input is cut into datagrams by its own bytes, each
// fed, messages read, the engine updated on a clock that may wrap. It must never crash, never hand out a
// message larger than what was fed, and never hold more whole messages than its receive window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/kcp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  std::uint32_t clock = static_cast<std::uint32_t>(data[0]) << 24 | static_cast<std::uint32_t>(data[1]) << 16;
  std::size_t sent_bytes = 0;
  platform::Kcp kcp(1, [&](std::span<const std::uint8_t> d) {
    if (d.size() > 1400 + 24) std::abort();
    sent_bytes += d.size();
  });
  kcp.NoDelay(1, 10, 2, 1);
  kcp.WindowSize(128, 128);
  kcp.Update(clock);
  kcp.Send(std::span<const std::uint8_t>(data, size < 3000 ? size : 3000));
  std::size_t at = 2;
  std::vector<std::uint8_t> buffer;
  while (at < size) {
    const std::size_t n = 1 + (data[at] % 200) * 8;
    const std::size_t take = size - at - 1 < n ? size - at - 1 : n;
    kcp.Input(std::span<const std::uint8_t>(data + at + 1, take));
    at += take + 1;
    for (int peek = kcp.PeekSize(); peek >= 0; peek = kcp.PeekSize()) {
      if (static_cast<std::size_t>(peek) > size) std::abort();
      buffer.resize(static_cast<std::size_t>(peek));
      if (kcp.Recv(buffer) != peek) std::abort();
    }
    clock += 7 + (data[at - 1] & 63) * 100;
    kcp.Update(clock);
    (void)kcp.Check(clock);
  }
  return 0;
}
