// The rebuilding of the online services' replies from untrusted "Content" text: the first byte picks a
// registered reply class, the rest is its content. A rebuilt message must write back to JSON and read
// back again (enumerations by member name, 64-bit numbers exact); nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/log.h"
#include "online/json_message.h"
#include "online/register_online.h"

namespace {
constexpr const char* kClasses[] = {"UserLogin2Client",       "UserLogout2Client",
                                    "UserRegister2Client",    "RequestRealNameState2Client",
                                    "RequsetAreadyBindPlatform2Client", "AccountMergeInfo2Client",
                                    "ConfirmMergeExistAccount2Client",  "AnnouncementContent2Client",
                                    "RemeedCodeUse2Client",   "ReplySendSMS2Client"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    engine::Debug::SetConsoleEcho(false);
    engine::Debug::SetEnabled(false);
    online::RegisterOnlineMessages();
    return true;
  }();
  (void)once;
  if (size < 1) return 0;
  const char* name = kClasses[data[0] % (sizeof(kClasses) / sizeof(kClasses[0]))];
  const online::MessageRegistry::Entry* entry = online::MessageRegistry::Find(name);
  if (entry == nullptr) std::abort();
  const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  auto made = entry->fromJson(content);
  if (!made) return 0;
  made->DispatchMessage();  // no listeners here: the type event is raised and nothing else
  auto text = online::MessageText::ToJson(dynamic_cast<const void*>(made.get()), *entry->type);
  if (!text) std::abort();
  if (!entry->fromJson(*text)) std::abort();
  return 0;
}
