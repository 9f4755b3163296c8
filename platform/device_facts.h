#pragma once
// What the device tells about itself, read from Linux. Every fact can be overridden (tests, or a desktop
// run pretending to be a particular handheld); an overridden fact is returned as set.

#include <optional>
#include <string>

namespace platform {

struct DeviceFacts {
  std::string unique_identifier;  // stable per machine: /etc/machine-id, else the host name
  std::string application_identifier = "com.planet.game";  // the installed package's identifier
  std::string device_name;        // the host name
  std::string device_model;       // DMI product name, else "Linux PC"
  std::string operating_system;   // "Linux <release>" from uname
  std::string system_language;    // from LANG: "Chinese" (zh_TW, zh_HK: "ChineseTraditional"), else "English"
  int memory_mb = 0;              // MemTotal
  std::string processor_type;     // "model name" of /proc/cpuinfo
  int processor_frequency_mhz = 0;
  int processor_count = 0;
  std::string graphics_device_name = "Headless";
  std::string graphics_device_version = "None";
  int graphics_memory_mb = 0;
  int graphics_shader_level = 0;             // no renderer is probed: a headless build reports none
  std::string graphics_device_type = "Null";  // the graphics API's name ("Null" when there is none)
  std::string device_type = "Desktop";  // Handheld, Console, Desktop or Unknown
  std::string network = "ReachableViaLocalAreaNetwork";
  std::string screen_orientation = "Portrait";
  float dpi = 96.0f;
  int refresh_rate = 60;

  // The facts of this machine (read once and kept), or the override when one is set.
  static DeviceFacts Current();
  static void Override(std::optional<DeviceFacts> facts);
};

}  // namespace platform
