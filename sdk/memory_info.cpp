/*
 * Reads the kernel's memory figures into the shared minf, derives the memory in use and picks a
 * budget from the total. GetMemoryInfo passes each line to ApplyLine, which stores the figure
 * under the name it recognises. GetMemoryLimit only looks at minf, so GetMemoryInfo has to run
 * first: an unread total of 0 falls into the lowest iPhone tier.
 */
#include "sdk/memory_info.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>

#include "engine/base/application.h"
#include "engine/base/log.h"
#include "platform/android_stand_in.h"
#include "platform/java_runtime.h"

namespace sdk {

namespace {

// The first run of decimal digits, in kilobytes, as bytes; empty when there is none or it overflows.
std::optional<std::int64_t> FigureOf(std::string_view line) {
  auto start = line.find_first_of("0123456789");
  if (start == std::string_view::npos) return std::nullopt;
  auto end = line.find_first_not_of("0123456789", start);
  std::string_view digits = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  std::int64_t kb = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), kb);
  // Dividing the limit tests for overflow before the multiplication can cause it. A figure of 2048
  // passes and becomes 2097152 bytes.
  if (ec != std::errc() || kb > std::numeric_limits<std::int64_t>::max() / 1024) return std::nullopt;
  return kb * 1024;
}

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

}  // namespace

std::string& MemoryInfo::MeminfoPath() {
  static std::string path = "/proc/meminfo";
  return path;
}

bool MemoryInfo::ApplyLine(std::string_view raw, meminf& into) {
  std::string line;
  line.reserve(raw.size());
  // Drops spaces and lowers ASCII letters, so "MemTotal:  2048 kB" is matched as
  // "memtotal:2048kb".
  for (char c : raw) {
    if (c == ' ') continue;
    line.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  // "active" and "inactive" take only their plain totals; the (anon) and (file) lines, and "inactive"
  // itself for "active", would otherwise overwrite them.
  const bool is_active = line.starts_with("active:");
  const bool is_inactive = line.starts_with("inactive:");
  const bool takes = Contains(line, "memtotal") || Contains(line, "memfree") || Contains(line, "memavailable") ||
                     is_active || is_inactive || Contains(line, "cached") || Contains(line, "swaptotal") ||
                     Contains(line, "swapfree");
  // An unknown line counts as handled, so only a known name without a usable figure leads to a
  // warning.
  if (!takes) return true;
  std::optional<std::int64_t> v = FigureOf(line);
  if (!v) return false;
  if (Contains(line, "memtotal")) into.memtotal = *v;
  if (Contains(line, "memfree")) into.memfree = *v;
  if (Contains(line, "memavailable")) into.memavailable = *v;
  if (is_active) into.active = *v;
  if (is_inactive) into.inactive = *v;
  // "swapcached" contains "cached", so without the exclusion the swap figure would also be written
  // to cached.
  if (Contains(line, "cached") && !Contains(line, "swapcached")) into.cached = *v;
  if (Contains(line, "swapcached")) into.swapcached = *v;
  if (Contains(line, "swaptotal")) into.swaptotal = *v;
  if (Contains(line, "swapfree")) into.swapfree = *v;
  return true;
}

bool MemoryInfo::GetMemoryInfo() {
  const std::string& path = MeminfoPath();
  std::error_code ec;
  // With the error code, a failed check counts as a missing file instead of throwing; a file that
  // exists but cannot be opened does throw, below.
  if (!std::filesystem::exists(path, ec)) return false;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("MemoryInfo: cannot open " + path);
  std::string line;
  while (std::getline(in, line))
    if (!ApplyLine(line, minf)) engine::Debug::LogWarning("MemoryInfo: no figure in the line \"" + line + "\"");
  // The memory in use: what the kernel cannot hand out without swapping.
  std::int64_t spare = minf.memavailable > 0 ? minf.memavailable : minf.memfree;
  // A total of 4096 with 1024 spare gives 3072 in use, and a spare figure at or above the total
  // gives 0. memfree stands in while memavailable is 0.
  minf.memused = minf.memtotal > spare ? minf.memtotal - spare : 0;
  return true;
}

float MemoryInfo::GetMemoryLimit() {
  if (engine::Application::Platform() != engine::RuntimePlatform::IPhonePlayer) return -1;
  const std::int64_t total = minf.memtotal;
  // The bounds are 512 MiB, 1 GiB and 2 GiB, and a total exactly on a bound belongs to the tier
  // above: 1073741824 gives 1295 and 2147483648 gives 1940.
  if (total < 536870912) return 225;
  if (total < 1073741824) return 545;
  if (total <= 2147483647) return 1295;
  return 1940;
}

void MemoryInfo::gc_Collect() {
  platform::JavaClass system(platform::kJavaSystemClass);
  system.CallStatic<void>("gc");
}

}  // namespace sdk
