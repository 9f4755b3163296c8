#pragma once
// What the online services need of subsystems beside them (the localisation, the data monitor): slots that
// the program fills at start-up. An unfilled slot gives the default noted beside it.

#include <functional>
#include <string>

#include "engine/reflect/value.h"

namespace online {

struct OnlineSlots {
  // The name of the localisation's current language ("Unknown" when unfilled).
  std::function<std::string()> current_language;
  // Shows a value on the data monitor under `key` (skipped when unfilled).
  std::function<void(const std::string& key, engine::Value value, const std::string& description)> push_data;

  static OnlineSlots& Get() {
    static OnlineSlots slots;
    return slots;
  }
};

}  // namespace online
