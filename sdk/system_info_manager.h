#pragma once
// SystemInfoManager: the device's facts, collected once per run into named groups (device, display,
// processor, graphics), and their indented text. Runs by itself once the first scene has loaded.

#include <string>
#include <utility>
#include <vector>

namespace sdk {

class SystemInfoManager {
 public:
  struct SystemInfoData {
    std::string type;  // the group name
    std::string name;
    std::string content;
    std::string ToString() const { return name + "\t" + content; }
  };
  using Group = std::pair<std::string, std::vector<SystemInfoData>>;

  static constexpr const char* Device = "Device";
  static constexpr const char* Display = "Display";
  static constexpr const char* CPU = "CPU";
  static constexpr const char* GPU = "GPU";
  static constexpr const char* Storage = "Storage";

  static inline std::vector<Group> systemInfos;  // in insertion order
  static inline bool isInit = false;

  static void Init();
  static std::string deviceUniqueIdentifier();
  static std::string GetTxetInfo(bool isHaveColor);
  static void ResetForTests();
};

}  // namespace sdk
