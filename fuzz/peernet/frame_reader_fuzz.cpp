// The framed TCP library's frame extraction over untrusted bytes, fed in chunks whose sizes come from
// the input itself: every frame it gives lies within what was fed, and a bad length stops it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "peernet/simple_tcp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  peernet::tcp::FrameReader reader(4096);
  const std::size_t step = 1 + data[0] % 64;
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  std::size_t fed = 0, taken = 0;
  std::vector<std::uint8_t> payload;
  while (!rest.empty()) {
    const std::size_t n = rest.size() < step ? rest.size() : step;
    reader.Append(rest.first(n));
    fed += n;
    rest = rest.subspan(n);
    for (;;) {
      const auto r = reader.ReadData(payload);
      if (r == peernet::tcp::FrameReader::Result::BadLength) return 0;
      if (r == peernet::tcp::FrameReader::Result::NeedMore) break;
      taken += payload.size() + 4;
      if (taken > fed || payload.size() > 4096) std::abort();
    }
  }
  return 0;
}
