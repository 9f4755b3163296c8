/*
 * Answers reads and writes of one process-wide record, either through installed functions or from
 * two in-memory maps. The choice is made per call and per function, so a backing with only some
 * functions set leaves the other operations to the maps. Set, SetBool and Clear work on the maps
 * alone, so what they change stays hidden from reads while the matching getter is installed.
 */
#include "resources/hot_update_record.h"

#include <map>

namespace res {
namespace {

struct State {
  HotUpdateRecord::Backing backing;
  std::map<std::string, std::string, std::less<>> strings;
  std::map<std::string, bool, std::less<>> bools;
};

// Built on the first call, so Install can run during static initialization of another source file.
State& TheState() {
  static State state;
  return state;
}

}  // namespace

void HotUpdateRecord::Install(Backing backing) { TheState().backing = std::move(backing); }

std::string HotUpdateRecord::GetString(std::string_view key, std::string_view defaultValue) {
  auto& s = TheState();
  if (s.backing.getString) return s.backing.getString(key, defaultValue);
  auto it = s.strings.find(key);
  return it == s.strings.end() ? std::string(defaultValue) : it->second;
}

bool HotUpdateRecord::GetBool(std::string_view key, bool defaultValue) {
  auto& s = TheState();
  if (s.backing.getBool) return s.backing.getBool(key, defaultValue);
  auto it = s.bools.find(key);
  return it == s.bools.end() ? defaultValue : it->second;
}

void HotUpdateRecord::Save(const Changes& changes) {
  auto& s = TheState();
  if (s.backing.save) return s.backing.save(changes);
  // Later pairs win: two entries for one key leave the second value. Keys not listed keep theirs.
  for (const auto& [key, value] : changes.strings) s.strings[key] = value;
  for (const auto& [key, value] : changes.bools) s.bools[key] = value;
}

void HotUpdateRecord::CleanRecord() {
  auto& s = TheState();
  if (s.backing.clean) return s.backing.clean();
  Clear();
}

void HotUpdateRecord::Set(std::string_view key, std::string value) { TheState().strings[std::string(key)] = std::move(value); }
void HotUpdateRecord::SetBool(std::string_view key, bool value) { TheState().bools[std::string(key)] = value; }

void HotUpdateRecord::Clear() {
  auto& s = TheState();
  s.strings.clear();
  s.bools.clear();
}

}  // namespace res
