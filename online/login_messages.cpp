#include "online/login_messages.h"

#include "core/app/application_manager.h"
#include "platform/device_facts.h"
#include "online/online_slots.h"
#include "sdk/device_services.h"

namespace online {

UserLogin2Server UserLogin2Server::GetLoginMessage(sdk::LoginPlatform loginType, const std::string& typeKey,
                                                   const std::string& pw) {
  UserLogin2Server msg;
  msg.loginType = loginType;
  msg.typeKey = typeKey;
  msg.pw = pw;
  msg.deviceUniqueIdentifier = sdk::DeviceUniqueIdentifierHandle::GetUniqueIdentifier();
  msg.platform = std::string(sdk::RuntimePlatformName(engine::Application::Platform()));
  msg.deviceSystemLanguage = platform::DeviceFacts::Current().system_language;
  msg.clientVersion = core::ApplicationManager::Version();
  const auto& language = OnlineSlots::Get().current_language;
  msg.clientUseLanguage = language ? language() : "Unknown";
  msg.reloginState = false;
  return msg;
}

}  // namespace online
