// The Android SDK layer's answers: any text reaching "CallBackObject" is read as the listener reads it and
// dispatched with a handler on every result callback. A malformed answer may only be refused with the
// engine's exception (which the message delivery logs); nothing else may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/json/deserializer.h"
#include "engine/base/log.h"
#include "sdk/sdk_manager.h"
#include "sdk/sdk_manager_new.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool setup = [] {
    engine::Debug::SetConsoleEcho(false);
    using sdk::SDKManager;
    SDKManager::s_loginCallBack.Add([](sdk::OnLoginInfo i) { (void)i.accountId.size(); });
    SDKManager::s_payCallBack.Add([](sdk::OnPayInfo i) { (void)i.receipt.size(); });
    SDKManager::s_goodsInfoCallBack.Add([](sdk::GoodsInfoFromSDK i) { (void)i.goodsId.size(); });
    SDKManager::s_adCallBack.Add([](sdk::OnADInfo i) { (void)i.tag.size(); });
    SDKManager::s_realNameCallBack.Add([](sdk::RealNameData) {});
    SDKManager::s_payLimitCallBack.Add([](bool, int) {});
    SDKManager::s_RealNameLogoutCallBack.Add([] {});
    sdk::SDKManagerNew::AddOtherCallBackListener("GetAPKSize",
                                                 sdk::OtherCallBack([](sdk::OnOtherInfo i) { (void)i.data.size(); }));
    return true;
  }();
  (void)setup;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const core::Deserializer reader(false);
  try {
    sdk::SDKManagerNew::OnSDKCallBack(reader.Deserialize<sdk::TextMap>(text));
  } catch (const engine::Exception&) {
  }
  return 0;
}
