#pragma once
// The calls the launch makes into services that stand above the core (or beside it), one slot each.
// Each service fills its slot in its own registration step; an unfilled slot is skipped.

#include <functional>
#include <string>

namespace core {

class ApplicationManager;

struct LaunchSlots {
  // The live launch, in its order.
  std::function<void()> gui_console_init;                                 // on-screen console and FPS counter
  std::function<void(bool use_assets_bundle, bool use_cache)> resource_initialize;  // resource facade
  std::function<void()> ui_manager_init;                                  // window manager
  std::function<void()> ad_manager_init;                                  // advert scheduler
  std::function<void()> audio_init;                                       // audio playback
  std::function<void(ApplicationManager& host)> http_time_init;           // web-time check

  // The alternative launch adds these.
  std::function<void()> memory_manager_init;
  std::function<void()> input_manager_init;
  std::function<void(bool open_log)> log_init;
  std::function<void()> sdk_manager_init;
  // Starts the developer replay manager; it raises `on_launch` once record or replay mode is chosen.
  std::function<void(bool quick_launch, std::function<void()> on_launch)> develop_replay_init;
  std::function<void()> language_manager_init;

  // Read by Version: the hot-update version ("large.small").
  std::function<std::string()> hot_update_version;
};

}  // namespace core
