#pragma once
// What the framework below reads of the SDK bridge and of the developer tools, which stand above it, one slot
// each. The SDK bridge fills its slots when it registers; the developer replay fills its own when it is built.
// An unfilled slot gives the plain answer: not a repackaged build, no channel property, no replay running.

#include <functional>
#include <optional>
#include <string>

namespace core {

struct ServiceSlots {
  // Whether the native SDK layer is present (a repackaged channel build).
  std::function<bool()> is_repackage;
  // A channel property by key, with the default given; empty for none.
  std::function<std::optional<std::string>(const std::string& key, const std::optional<std::string>& defaultValue)>
      get_properties;
  // Whether a recorded run is being replayed.
  std::function<bool()> is_replay;

  static ServiceSlots& Slots() {
    static ServiceSlots slots;
    return slots;
  }
  static bool IsRePackage() { return Slots().is_repackage && Slots().is_repackage(); }
  static bool IsReplay() { return Slots().is_replay && Slots().is_replay(); }
  static std::optional<std::string> GetProperties(const std::string& key,
                                                  const std::optional<std::string>& defaultValue) {
    if (!Slots().get_properties) return defaultValue;
    return Slots().get_properties(key, defaultValue);
  }
};

}  // namespace core
