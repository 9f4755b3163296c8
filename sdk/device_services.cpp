/*
 * Takes the device identifier from the platform layer and reaches the clipboard through a Java
 * tool object built anew for each call.
 */
#include "sdk/device_services.h"

#include "engine/base/log.h"
#include "platform/android_stand_in.h"
#include "platform/device_facts.h"
#include "platform/java_runtime.h"

namespace sdk {

std::string DeviceUniqueIdentifierHandle::GetUniqueIdentifier() {
  return platform::DeviceFacts::Current().unique_identifier;
}

void ClipboardManager::ToClipboard(const std::string& input) {
  engine::Debug::LogWarning("===ToClipboard====" + std::to_string(input.size()) + " bytes");
  platform::JavaObject tool(platform::kClipboardToolClass, {});
  platform::JavaRef activity =
      platform::JavaClass(platform::kPlayerClass).GetStaticObject(platform::kCurrentActivityField);
  // Without a current activity the copy is dropped, although the warning above is already logged,
  // so that log line does not prove a copy.
  if (!activity) return;
  tool.Call<void>("copyTextToClipboard", {activity, input});
}

std::string ClipboardManager::GetClipboard() {
  platform::JavaObject tool(platform::kClipboardToolClass, {});
  return tool.Call<std::string>("getTextFromClipboard");
}

}  // namespace sdk
