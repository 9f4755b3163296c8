/*
 * Builds the login message from the SDK's account data and the facts of this device.
 * GetLoginMessage fills the identity through FillLoginIdentity, which in turn calls
 * FillLoginDevice, then adds the client's version and language.
 */
#include "online/login_messages.h"

#include "core/app/application_manager.h"
#include "platform/device_facts.h"
#include "online/online_slots.h"
#include "sdk/device_services.h"

namespace online {

void FillLoginDevice(std::string& deviceUniqueIdentifier, std::string& platform, std::string& deviceSystemLanguage) {
  deviceUniqueIdentifier = sdk::DeviceUniqueIdentifierHandle::GetUniqueIdentifier();
  platform = std::string(sdk::RuntimePlatformName(engine::Application::Platform()));
  deviceSystemLanguage = platform::DeviceFacts::Current().system_language;
}

UserLogin2Server UserLogin2Server::GetLoginMessage(sdk::LoginPlatform loginType, const std::string& typeKey,
                                                   const std::string& pw) {
  UserLogin2Server msg;
  FillLoginIdentity(msg, loginType, typeKey, pw);
  msg.clientVersion = core::ApplicationManager::Version();
  const auto& language = OnlineSlots::Get().current_language;
  // The language comes from a slot that may be unset; the message then says "Unknown", as the
  // field's default does.
  msg.clientUseLanguage = language ? language() : "Unknown";
  msg.reloginState = false;
  return msg;
}

}  // namespace online
