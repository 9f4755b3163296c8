/*
 * Converts modes to names and text back to modes; parsing compares against the naming function's
 * own output, so both directions share one spelling.
 */
#include "core/app/app_mode.h"

#include <charconv>

#include "engine/base/log.h"

namespace core {

std::string_view AppModeName(AppMode mode) {
  switch (mode) {
    case AppMode::Developing: return "Developing";
    case AppMode::QA: return "QA";
    case AppMode::Release: return "Release";
  }
  return "Developing";
}

AppMode ParseAppMode(std::string_view text) {
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  for (AppMode m : {AppMode::Developing, AppMode::QA, AppMode::Release})
    if (t == AppModeName(m)) return m;
  // Text that is no name is tried as a number. " +2 " is trimmed to "+2", the plus is skipped
  // because from_chars does not accept one, and 2 gives Release; "1x" leaves a character unread
  // and throws.
  if (!t.empty()) {
    int value = -1;
    const char* begin = t.data() + (t.front() == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    if (ec == std::errc{} && end == t.data() + t.size() && value >= 0 && value <= 2) return static_cast<AppMode>(value);
  }
  throw engine::Exception("Requested value ->" + std::string(text) + "<- was not found in AppMode");
}

}  // namespace core
