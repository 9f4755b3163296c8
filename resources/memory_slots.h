#pragma once
// The calls the memory manager makes into services that stand above the resource layer, one slot each. Each
// service fills its slot when it starts (the window manager in its Init; the device figures at start-up); an
// unfilled slot is skipped: a step with no service behind it has nothing to free.

#include <cstdint>
#include <functional>
#include <optional>

namespace res {

// The device's memory, in bytes.
struct DeviceMemory {
  std::int64_t freeBytes = 0;
  std::int64_t totalBytes = 0;
  std::int64_t usedBytes = 0;
};

struct MemorySlots {
  // Window manager: destroys every hidden window.
  std::function<void()> destroy_all_hide_ui;
  // Localisation: drops the language tables.
  std::function<void()> release_language;
  // The device figures now; empty when they cannot be read (the last sample then stays).
  std::function<std::optional<DeviceMemory>()> memory_info;
  // The memory budget in MiB, -1 for none. Unfilled: no budget.
  std::function<float()> memory_limit;
  // The developer tools: adds the memory manager's panel (MemoryManager::GUI) to their performance view.
  std::function<void()> add_profile_panel;
};

}  // namespace res
