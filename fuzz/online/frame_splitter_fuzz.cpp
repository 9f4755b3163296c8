// The '&' frame splitter over untrusted bytes, fed in chunks whose sizes come from the input: frames never
// hold the terminator, every byte fed is in a frame, in the pending tail or dropped by an overflow, and
// nothing buffered grows past the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "online/frame_splitter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t step = 1 + data[0] % 97;
  const std::size_t limit = 1 + data[1] % 200;
  online::FrameSplitter splitter(limit);
  std::span<const std::uint8_t> rest(data + 2, size - 2);
  std::size_t fed = 0, framed = 0;
  bool overflowed = false;
  while (!rest.empty()) {
    const std::size_t n = rest.size() < step ? rest.size() : step;
    const bool ok = splitter.Feed(rest.first(n), [&](std::string_view frame) {
      if (frame.find('&') != std::string_view::npos) std::abort();
      framed += frame.size() + 1;
    });
    overflowed = overflowed || !ok;
    fed += n;
    rest = rest.subspan(n);
    if (splitter.Pending() > limit) std::abort();
  }
  if (!overflowed && framed + splitter.Pending() != fed) std::abort();
  if (framed + splitter.Pending() > fed) std::abort();
  return 0;
}
