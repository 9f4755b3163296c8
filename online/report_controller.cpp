/*
 * Builds text maps for analytics and hands them to the SDK's log. The device report is driven by
 * the login event: Init subscribes, and a fitting login reply leads through SendDeviceInfo to
 * BuildDeviceInfo with the user's id. Advert events are only built here; the caller passes the map
 * on, for instance through ReportEvent.
 */
#include "online/report_controller.h"

#include <algorithm>
#include <cctype>

#include "core/app/application_manager.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "online/login_game_controller.h"
#include "platform/device_facts.h"
#include "sdk/sdk_manager.h"

namespace online {

namespace {

// Without a blank, find returns npos and substr gives the whole text; "Abc 12 Pro" gives "Abc".
std::string UpToFirstBlank(const std::string& text) { return text.substr(0, text.find(' ')); }

// Any value other than the two tested ones, an unknown one included, is reported as the mobile
// network.
std::string NetText(const std::string& reachability) {
  if (reachability == "NotReachable") return "无网络";
  if (reachability == "ReachableViaLocalAreaNetwork") return "wifi";
  return "移动网络";
}

const char* StateName(ReportController::ADState s) {
  switch (s) {
    case ReportController::ADState::Play: return "Play";
    case ReportController::ADState::Load: return "Load";
    case ReportController::ADState::Click: return "Click";
  }
  return "";
}

}  // namespace

// Subscribes once however often it is called, so that one login does not send the report several
// times.
void StaticReportController::Init() {
  if (s_isInit) return;
  s_isInit = true;
  LoginGameController::OnUserLogin.Add<&StaticReportController::OnUserLogin>();
}

void StaticReportController::OnUserLogin(const UserLogin2Client& reply) {
  // Failed logins and relogins are passed over, so reconnecting does not repeat the report.
  if (reply.code == 0 && !reply.reloginState) SendDeviceInfo(reply.user.userID);
}

// Collects the facts afresh on each call, without a cache. All values are text, so numbers are
// converted here.
sdk::TextMap StaticReportController::BuildDeviceInfo(const std::string& userID) {
  const platform::DeviceFacts f = platform::DeviceFacts::Current();
  const int w = engine::Screen::Width();
  const int h = engine::Screen::Height();
  sdk::TextMap d;
  d.insert_or_assign("uuid", userID);
  // The fallback is given twice: as the default for a property that is not set, and through
  // value_or for a result without a value.
  d.insert_or_assign("channel", sdk::SDKManager::GetProperties("ChannelName", std::string("Android")).value_or("Android"));
  d.insert_or_assign("brand", UpToFirstBlank(f.device_model));
  d.insert_or_assign("deviceName", f.device_model);
  d.insert_or_assign("version", core::ApplicationManager::Version());
  d.insert_or_assign("processorType", f.processor_type);
  d.insert_or_assign("processorCount", std::to_string(f.processor_count));
  d.insert_or_assign("net", NetText(f.network));
  d.insert_or_assign("systemLanguage", f.system_language);
  d.insert_or_assign("memorySize", std::to_string(f.memory_mb));
  d.insert_or_assign("graphicMemorySize", std::to_string(f.graphics_memory_mb));
  d.insert_or_assign("shaderLevel", std::to_string(f.graphics_shader_level));
  d.insert_or_assign("graphicDeviceType", f.graphics_device_type);
  d.insert_or_assign("os", UpToFirstBlank(f.operating_system));
  d.insert_or_assign("ov", f.operating_system);
  // Larger side first, so the report does not depend on how the device is held: 1080 by 2400 and
  // 2400 by 1080 both give "2400x1080".
  d.insert_or_assign("resolution", std::to_string(std::max(w, h)) + "x" + std::to_string(std::min(w, h)));
  return d;
}

void StaticReportController::SendDeviceInfo(const std::string& userID) {
  sdk::SDKManager::Log(ReportUserData, BuildDeviceInfo(userID));
}

// Removes the handler only if Init added it, and clears the flag so that the next Init subscribes
// again.
void StaticReportController::ResetForTests() {
  if (s_isInit) LoginGameController::OnUserLogin.Remove<&StaticReportController::OnUserLogin>();
  s_isInit = false;
}

void ReportController::ReportEvent(const std::string& eventName, const sdk::TextMap& datas) {
  sdk::SDKManager::Log(eventName, datas);
}

// Returns the map without sending it. An empty map marks a refused name, so callers need to check
// for it before reporting.
sdk::TextMap ReportController::BuildADEventData(const std::string& eventName, ADState name, bool result,
                                                const std::string& source) {
  std::string lower = eventName;
  // The lambda takes unsigned char because tolower is undefined for negative char values, which
  // bytes of non-ASCII text can be.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.find("ad_") == std::string::npos) {
    engine::Debug::LogError("上报广告名不合规则：" + eventName);
    return {};
  }
  // Cut from the original name, not the lowered copy, so the id keeps its case: "AD_Shop" gives
  // "Shop". The match above guarantees at least three characters, so substr cannot throw.
  const std::string id = eventName.substr(3);
  engine::Debug::Log("AD TypeName:" + id);
  sdk::TextMap d;
  d.insert_or_assign("ad_id", id);
  d.insert_or_assign("name", StateName(name));
  d.insert_or_assign("cause", id);
  d.insert_or_assign("result", result ? "True" : "False");
  d.insert_or_assign("source", source);
  return d;
}

}  // namespace online
