/*
 * Gathers the device's facts into systemInfos as named groups and turns them into tab-indented
 * text. Init fills the shared list once and later calls return at once, so the values are a
 * snapshot: a resolution changed afterwards does not show until the list is reset and filled
 * again. GetTxetInfo calls Init itself and needs no earlier call.
 */
#include "sdk/system_info_manager.h"

#include "engine/base/application.h"
#include "platform/device_facts.h"
#include "sdk/device_services.h"

namespace sdk {

namespace {

// std::to_string gives six decimals, so 160 comes as "160.000000": the zeros go, then the point,
// leaving "160". The point stops the loop before it reaches the zero of the whole part.
std::string FloatText(float v) {
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

void SystemInfoManager::Init() {
  if (isInit) return;
  isInit = true;
  systemInfos.clear();
  const platform::DeviceFacts f = platform::DeviceFacts::Current();
  // The returned reference points into systemInfos, and opening the next group may move that
  // storage. A group must therefore be filled completely before the next one is opened.
  auto group = [](const char* name) -> std::vector<SystemInfoData>& {
    systemInfos.emplace_back(name, std::vector<SystemInfoData>{});
    return systemInfos.back().second;
  };
  auto add = [](std::vector<SystemInfoData>& g, const char* type, const char* name, std::string content) {
    g.push_back({type, name, std::move(content)});
  };
  auto& device = group(Device);
  add(device, Device, "UniqueIdentifier", DeviceUniqueIdentifierHandle::GetUniqueIdentifier());
  add(device, Device, "DeviceName", f.device_name);
  add(device, Device, "DeviceModel", f.device_model);
  add(device, Device, "OperatingSystem", f.operating_system);
  add(device, Device, "SystemLanguage", f.system_language);
  add(device, Device, "Memory", std::to_string(f.memory_mb) + "MB");
  add(device, Device, "Network", f.network);
  auto& display = group(Display);
  add(display, Display, "Resolution",
      std::to_string(engine::Screen::Width()) + " x " + std::to_string(engine::Screen::Height()) + " @ " +
          std::to_string(f.refresh_rate) + "Hz");
  add(display, Display, "DPI", FloatText(engine::Screen::Dpi()));
  add(display, Display, "ScreenOrientation", f.screen_orientation);
  add(display, Display, "ScreenTimeout", std::to_string(engine::Screen::SleepTimeout()));
  auto& cpu = group(CPU);
  add(cpu, CPU, "ProcessorType", f.processor_type);
  add(cpu, CPU, "ProcessorFrequency", std::to_string(f.processor_frequency_mhz) + "MHz");
  add(cpu, CPU, "ProcessorCount", std::to_string(f.processor_count));
  auto& gpu = group(GPU);
  add(gpu, GPU, "GraphicsDeviceName", f.graphics_device_name);
  add(gpu, GPU, "DeviceType", f.device_type);
  add(gpu, GPU, "GraphicsMemorySize", std::to_string(f.graphics_memory_mb) + "MB");
  add(gpu, GPU, "GraphicsDeviceVersion", f.graphics_device_version);
}

// Asks the handle directly, so it works without Init and does not fill the list.
std::string SystemInfoManager::deviceUniqueIdentifier() { return DeviceUniqueIdentifierHandle::GetUniqueIdentifier(); }

std::string SystemInfoManager::GetTxetInfo(bool isHaveColor) {
  Init();
  std::string out;
  for (std::size_t g = 0; g < systemInfos.size(); ++g) {
    const auto& [name, items] = systemInfos[g];
    out += name + "\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
      out += "\t";
      out += isHaveColor ? items[i].name + "\t<color=green>" + items[i].content + "</color>" : items[i].ToString();
      // Newlines stand between items and between groups but not after the last, so the text ends
      // without one.
      if (i + 1 != items.size()) out += "\n";
    }
    if (g + 1 != systemInfos.size()) out += "\n";
  }
  return out;
}

void SystemInfoManager::ResetForTests() {
  systemInfos.clear();
  isInit = false;
}

}  // namespace sdk
