#include "platform/device_facts.h"

#include <sys/utsname.h>
#include <unistd.h>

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

// The value after ':' of the first line of `path` that starts with `key`.
std::string FieldOf(const char* path, std::string_view key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    auto start = line.find_first_not_of(" \t", colon + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return {};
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
  f.processor_type = FieldOf("/proc/cpuinfo", "model name");
  f.processor_frequency_mhz = LeadingInt(FieldOf("/proc/cpuinfo", "cpu MHz"));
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
