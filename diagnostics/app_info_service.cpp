/*
 * Keeps a table of named values about the device, the engine and the game, and passes additions
 * and changes on to connected players. The collector wrappers fill in the type name or label and
 * end in AddInfoValue, which turns the value into JSON text, stores it and sends it if it is new
 * or different. OnPlayerLogin sends the whole table to one player, so entries stored before the
 * login reach that player too. OnStart fills in the device and engine entries. The table is one
 * static object shared by all callers.
 */
#include "diagnostics/app_info_service.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <boost/json.hpp>

#include "engine/base/application.h"
#include "engine/base/log.h"
#include "peernet/lan_discovery.h"
#include "peernet/net_server.h"
#include "peernet/player.h"

namespace diag {
namespace {

// The two members must change together: each index in byPath names an element of infoDatas.
// Indexes are used because growth of the vector can move its elements, and they stay valid because
// single entries are not removed or reordered.
struct Registry {
  std::vector<ShowInfoData> infoDatas;         // order of first addition
  std::map<std::string, std::size_t> byPath;  // path -> index into infoDatas
};

// The table is built on the first call, so it is ready even for code that runs during static
// initialisation.
Registry& State() {
  static Registry registry;
  return registry;
}

// The separators are appended as chars; a string literal holding just a null would count as empty
// and add nothing. Storing and looking up must both build the path here.
std::string PathOf(const std::string& typeName, const std::string& label, const std::string& key) {
  // A separator that cannot be in a part keeps ("a/b", "c") and ("a", "b/c") apart.
  return typeName + '\0' + label + '\0' + key;
}

// Gives the system name and kernel release with a space between them, or just the name Linux when
// uname fails.
std::string OsText() {
  utsname u{};
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release;
}

std::string MemoryMb() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return "0MB";
  // The product is widened before the multiplication so that it cannot overflow where long has 32
  // bits. 4194304 pages of 4096 bytes give 16384MB; a fraction of a megabyte is dropped.
  return std::to_string(static_cast<long long>(pages) * size / (1024 * 1024)) + "MB";
}

// Takes the text after the colon of the first matching line, without its leading spaces. If the
// file cannot be opened the loop does not run, and on processors whose listing lacks this line
// nothing matches; both give "unknown".
std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
    }
  return "unknown";
}

std::string CpuMhz() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("cpu MHz", 0) == 0) {
      const auto colon = line.find(':');
      // atoi skips the space after the colon and stops at the decimal point, so 2400.000 becomes
      // 2400MHz. Only the first processor listed is read.
      if (colon != std::string::npos) return std::to_string(std::atoi(line.c_str() + colon + 1)) + "MHz";
    }
  return "0MHz";
}

}  // namespace

// The case numbers are the positions of the alternatives in InfoValue, here and in JsonOf;
// reordering the variant means changing both switches. AddInfoValue compares these names to keep
// an entry's type fixed.
std::string AppInfoService::TypeNameOf(const InfoValue& value) {
  if (!value) return "";
  switch (value->index()) {
    case 0: return "System.String";
    case 1: return "System.Int32";
    case 2: return "System.Boolean";
    default: return std::string(kNpotTypeName);
  }
}

std::string AppInfoService::JsonOf(const InfoValue& value) {
  if (!value) return "null";
  switch (value->index()) {
    // The library adds the quotes and escapes, so a quote or line break inside the text still
    // gives valid JSON.
    case 0: return boost::json::serialize(boost::json::value(std::get<0>(*value)));
    case 1: return std::to_string(std::get<1>(*value));
    case 2: return std::get<2>(*value) ? "true" : "false";
    // The enum travels as its number; the type name stored beside it tells it apart from a plain
    // integer.
    default: return std::to_string(static_cast<std::int32_t>(std::get<3>(*value)));
  }
}

// Adds an entry, or updates the one with the same three name parts. For one key, a first 5 is
// stored and sent, a second 5 sends nothing, a 6 is stored and sent, and the text "6" is logged
// and dropped because its type differs.
void AppInfoService::AddInfoValue(const std::string& typeName, const std::string& label, const std::string& key,
                                  const InfoValue& value, const std::string& description) {
  engine::Guarded("AppInfoService.AddInfoValue: ", [&] {
    if (typeName.empty() || label.empty() || key.empty()) {
      engine::Debug::LogError("typeName or label or key cant be null");
      return;
    }
    if (!value) {
      engine::Debug::LogError("value cant be null! typeName:" + typeName + " label:" + label + " key:" + key);
      return;
    }
    const std::string json = JsonOf(value);
    const std::string type = TypeNameOf(value);
    auto& r = State();
    const std::string path = PathOf(typeName, label, key);
    auto it = r.byPath.find(path);
    if (it == r.byPath.end()) {
      ShowInfoData data;
      data.typeName = typeName;
      data.label = label;
      data.key = key;
      data.valueTypeStr = type;
      data.value = json;
      data.discription = description;
      // The size before push_back is the index the new element will get; with these two steps
      // swapped, the path would point one past it.
      r.byPath.emplace(path, r.infoDatas.size());
      r.infoDatas.push_back(data);
      Send2AllPlayer(data);
      return;
    }
    ShowInfoData& entry = r.infoDatas[it->second];
    // The first addition fixes the type. On a mismatch nothing is changed, not even the
    // description.
    if (entry.valueTypeStr != type) {
      engine::Debug::LogError(" Path:" + entry.Path() + " already have value Type:" + entry.valueTypeStr +
                              " can not set Value Type:" + type);
      return;
    }
    // The comparison is kept because the value is overwritten at once, while the send below still
    // depends on it.
    const bool changed = entry.value != json;
    if (changed) entry.value = json;
    // An empty description means keep the old one. When both value and description change, this
    // branch sends the two together and the other is skipped, so players get one message.
    if (!description.empty() && description != entry.discription) {
      entry.discription = description;
      Send2AllPlayer(entry);
    } else if (changed) {
      Send2AllPlayer(entry);
    }
  });
}

// The pointer leads into the vector: adding a new entry may move the elements, and a reset
// destroys them, so use it before either happens. Null means there is no such entry.
const ShowInfoData* AppInfoService::GetShowInfoData(const std::string& typeName, const std::string& label,
                                                    const std::string& key) {
  auto& r = State();
  auto it = r.byPath.find(PathOf(typeName, label, key));
  return it == r.byPath.end() ? nullptr : &r.infoDatas[it->second];
}

// Returns a copy, which later additions do not alter.
std::vector<ShowInfoData> AppInfoService::InfoDatas() { return State().infoDatas; }

// Does nothing without a running net manager or a player, so callers need not check first.
void AppInfoService::Send2Client(const peernet::PlayerPtr& player, const ShowInfoData& data) {
  auto* net = peernet::NetServer::NetManager();
  if (!net || !player) return;
  AppInfoData2Client msg;
  msg.data = data;
  net->Send(player->session(), msg);
}

void AppInfoService::Send2AllPlayer(const ShowInfoData& data) {
  // Without a server the value still stays in the table, to be sent by OnPlayerLogin.
  if (!peernet::NetServer::NetManager()) return;
  for (const auto& player : peernet::PlayerManager::GetAllPlayers()) Send2Client(player, data);
}

// Both halves are cleared together; paths left behind would point at elements that are gone.
// Players are not told.
void AppInfoService::ResetForTests() {
  State().infoDatas.clear();
  State().byPath.clear();
}

// Sends one message per entry, in the order the entries were first added. It uses this service's
// own manager, while the static senders ask NetServer for theirs.
void AppInfoService::OnPlayerLogin(const peernet::PlayerPtr& player) {
  if (!netManager_ || !player) return;
  AppInfoData2Client msg;
  for (const auto& data : State().infoDatas) {
    msg.data = data;
    netManager_->Send(player->session(), msg);
  }
}

// The System, Engine and Custom wrappers differ only in the type name, which is part of the path,
// so the same label and key under two of them are separate entries.
void AppInfoCollecter::AddSystemInfoValue(const std::string& label, const std::string& key, const InfoValue& value,
                                          const std::string& description) {
  AppInfoService::AddInfoValue(std::string(TypeName_SystemInfo), label, key, value, description);
}
void AppInfoCollecter::AddEngineInfoValue(const std::string& label, const std::string& key, const InfoValue& value,
                                          const std::string& description) {
  AppInfoService::AddInfoValue(std::string(TypeName_EngineInfo), label, key, value, description);
}
void AppInfoCollecter::AddCustomInfoValue(const std::string& label, const std::string& key, const InfoValue& value,
                                          const std::string& description) {
  AppInfoService::AddInfoValue(std::string(TypeName_CustomInfo), label, key, value, description);
}

// Takes a snapshot: the values are those at the time of the call, and a later change, such as a
// new resolution, shows only when the entry is added again. Calling it twice makes no duplicates
// and sends only what differs.
void AppInfoCollecter::OnStart() {
  using S = std::string;
  // These two shorten the calls below and leave the description at its default. Literals are
  // wrapped in S so that the value is text by its own type rather than by conversion from a char
  // pointer.
  const auto sys = [](const char* label, const char* key, InfoValue v) { AddSystemInfoValue(label, key, v); };
  const auto eng = [](const char* label, const char* key, InfoValue v) { AddEngineInfoValue(label, key, v); };
  const peernet::RemoteDeviceInfo device = peernet::RemoteDeviceInfo::GetLocalDeviceInfo();
  const int w = engine::Screen::Width(), h = engine::Screen::Height();
  const S deviceType = engine::Application::IsMobilePlatform() ? "Handheld" : "Desktop";

  // Joined from the device name and model, so it changes when either of them does.
  sys("Device", "UniqueIdentifier", S(device.deviceName + "-" + device.deviceModel));
  sys("Device", "DeviceName", device.deviceName);
  sys("Device", "DeviceModel", device.deviceModel);
  sys("Device", "DeviceType", deviceType);
  sys("Device", "Operating System", OsText());
  sys("Device", "System Language", S("English"));
  sys("Device", "Memory", MemoryMb());
  sys("Device", "Network", S("ReachableViaLocalAreaNetwork"));
  sys("Display", "Resolution", S(std::to_string(w) + " x " + std::to_string(h) + " @ 60Hz"));
  // The cast drops the fraction, so 96.7 is shown as 96.
  sys("Display", "DPI", S(std::to_string(static_cast<int>(engine::Screen::Dpi()))));
  sys("Display", "Brightness", S("1"));
  // A square screen counts as Portrait.
  sys("Display", "Screen Orientation", S(w > h ? "LandscapeLeft" : "Portrait"));
  sys("Display", "Fullscreen", S("True"));
  sys("Display", "Screen Timeout", S(std::to_string(engine::Screen::SleepTimeout())));
  sys("CPU", "Processor Type", CpuModel());
  sys("CPU", "Processor Frequency", CpuMhz());
  // The standard library returns 0 here when it cannot tell the number of processors.
  sys("CPU", "Processor Count", S(std::to_string(std::thread::hardware_concurrency())));
  sys("Graphics", "Graphics Device Name", S("Planet software renderer"));
  sys("Graphics", "Device Type", deviceType);
  sys("Graphics", "Graphics Memory Size", S("0MB"));
  sys("Graphics", "Graphics Device ID", S("0"));
  sys("Graphics", "Graphics Device Version", S("OpenGL 3.3"));
  sys("Graphics", "Device Vendor", S("Planet"));
  // The explicit type selects the integer alternative, so this goes out as a JSON number, unlike
  // the quoted counts around it.
  sys("Graphics", "Max Tex Size", std::int32_t{16384});
  sys("Graphics", "NPOT Support", NPOTSupport::Full);
  sys("Graphics", "Sparse Textures", false);
  sys("Graphics", "Compute Shaders", false);
  sys("Sensor", "Vibration", S(engine::Application::IsMobilePlatform() ? "True" : "False"));
  sys("Sensor", "Location Service", S("False"));
  sys("Sensor", "Motion Vectors", S("False"));
  // A real boolean, sent as false with the boolean type name, while the entries just above are the
  // text "False". Since the first addition fixes the type, later updates must use the same form.
  sys("Sensor", "Accelerometer", false);
  sys("Sensor", "Gyroscope", false);

  eng("Engine", "Engine Pro", S("False"));
  eng("Engine", "Engine Version", S("planet-engine 1.0"));
  eng("Engine", "Absolute URL", S(""));
  eng("Engine", "Temporary Cache Path", engine::Application::TemporaryCachePath());
  eng("Engine", "Persistent Data Path", engine::Application::PersistentDataPath());
  eng("Engine", "Streaming Assets Path", engine::Application::StreamingAssetsPath());
  eng("Engine", "Data Path", engine::Application::DataPath());
  eng("Engine", "Installer Name", S(""));
  eng("Engine", "Target Frame Rate", S(std::to_string(engine::Application::TargetFrameRate())));
  eng("Engine", "BuildGUID", S(""));
  eng("Engine", "Transnative", S("Yes"));
  eng("App", "EngineRemoteConsole Version", S("0.3.0"));
  eng("App", "EngineRemoteConsole Client Version Required", S("0.2.0"));
  eng("App", "Product Name", engine::Application::ProductName());
  eng("App", "CompanyName", S(""));
  eng("App", "BundleIdentifier", S(""));
  eng("App", "Version", engine::Application::Version());
  eng("App", "Current Level", S("Main (Index: 0)"));
  eng("App", "Quality Level", S("Default (0)"));
  eng("App", "AntiAliasing", S("0"));
}

// The label is fixed here and the custom type name is added one step further on, so callers only
// have to keep the key unique within the label.
void GameInfoCollecter::AddPlayerInfoValue(const std::string& key, const InfoValue& value, const std::string& d) {
  AppInfoCollecter::AddCustomInfoValue(std::string(Label_Player), key, value, d);
}
void GameInfoCollecter::AddNetworkStateInfoValue(const std::string& key, const InfoValue& value, const std::string& d) {
  AppInfoCollecter::AddCustomInfoValue(std::string(Label_NetworkState), key, value, d);
}
void GameInfoCollecter::AddAppInfoValue(const std::string& key, const InfoValue& value, const std::string& d) {
  AppInfoCollecter::AddCustomInfoValue(std::string(Label_App), key, value, d);
}
// The label is free; passing the text of Label_Player reaches the same entries as
// AddPlayerInfoValue.
void GameInfoCollecter::AddCustomInfoValue(const std::string& label, const std::string& key, const InfoValue& value,
                                           const std::string& d) {
  AppInfoCollecter::AddCustomInfoValue(label, key, value, d);
}

}  // namespace diag
