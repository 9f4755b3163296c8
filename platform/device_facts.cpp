#include "platform/device_facts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

namespace platform {

namespace {

std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  if (in) std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// The values after ':' of the first lines of `path` that start with each of `keys`, read up to the end of
// the first block (an empty line): /proc/cpuinfo repeats its block for every processor, and the kernel
// writes the file out as it is read, so stopping there spares it the rest.
template <std::size_t N>
std::array<std::string, N> FieldsOf(const char* path, const std::array<std::string_view, N>& keys) {
  std::array<std::string, N> values;
  std::array<bool, N> found{};
  std::size_t left = N;
  std::ifstream in(path);
  std::string line;
  while (left > 0 && std::getline(in, line) && !line.empty()) {
    for (std::size_t i = 0; i < N; ++i) {
      if (found[i] || line.compare(0, keys[i].size(), keys[i]) != 0) continue;
      auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      auto start = line.find_first_not_of(" \t", colon + 1);
      if (start != std::string::npos) values[i] = line.substr(start);
      found[i] = true;
      --left;
      break;
    }
  }
  return values;
}

std::string FieldOf(const char* path, std::string_view key) {
  return FieldsOf<1>(path, {key})[0];
}

int LeadingInt(std::string_view text) {
  int v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

DeviceFacts ReadFacts() {
  DeviceFacts f;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) f.device_name = host;
  f.unique_identifier = FirstLine("/etc/machine-id");
  if (f.unique_identifier.empty()) f.unique_identifier = f.device_name;
  f.device_model = FirstLine("/sys/devices/virtual/dmi/id/product_name");
  if (f.device_model.empty()) f.device_model = "Linux PC";
  utsname u{};
  f.operating_system = uname(&u) == 0 ? std::string("Linux ") + u.release : "Linux";
  const char* lang = std::getenv("LANG");
  std::string_view l = lang ? lang : "";
  // Taiwan and Hong Kong write traditional characters; other Chinese locales simplified ones.
  f.system_language = l.starts_with("zh_TW") || l.starts_with("zh_HK") ? "ChineseTraditional"
                      : l.starts_with("zh")                              ? "Chinese"
                                                                         : "English";
  f.memory_mb = LeadingInt(FieldOf("/proc/meminfo", "MemTotal")) / 1024;
  const auto cpu = FieldsOf<2>("/proc/cpuinfo", {"model name", "cpu MHz"});
  f.processor_type = cpu[0];
  f.processor_frequency_mhz = LeadingInt(cpu[1]);
  f.processor_count = static_cast<int>(std::thread::hardware_concurrency());
  return f;
}

struct Store {
  std::mutex facts_lock;  // guards facts and override
  std::optional<DeviceFacts> facts;
  std::optional<DeviceFacts> override_facts;
};

Store& TheStore() {
  static Store s;
  return s;
}

}  // namespace

DeviceFacts DeviceFacts::Current() {
  Store& s = TheStore();
  std::lock_guard lock(s.facts_lock);
  if (s.override_facts) return *s.override_facts;
  if (!s.facts) s.facts = ReadFacts();
  return *s.facts;
}

void DeviceFacts::Override(std::optional<DeviceFacts> facts) {
  Store& s = TheStore();
  std::lock_guard lock(s.facts_lock);
  s.override_facts = std::move(facts);
}

}  // namespace platform
