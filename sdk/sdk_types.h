#pragma once
// The enumerations of the SDK bridge. Their value names are the text form used in channel properties, in
// the native requests and answers and in log texts, so names are exact, case included. LoginPlatform and
// StoreName number the same channels differently.

#include <boost/describe/enum.hpp>
#include <boost/describe/enum_from_string.hpp>
#include <boost/describe/enum_to_string.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/application.h"

namespace sdk {

enum class SDKType { Log = 0, Login = 1, AD = 2, Pay = 3, RealName = 4, Other = 5 };
BOOST_DESCRIBE_ENUM(SDKType, Log, Login, AD, Pay, RealName, Other)

enum class LoginPlatform {
  AccountLogin = 0,
  Tourist,
  WeiXin,
  QQ,
  XiaoMi,
  Google,
  Apple,
  FaceBook,
  m4399,
  OPPO,
  VIVO,
  HuaWei,
  HuaWei3,
  HuaWei4,
  UC,
  Baidu,
  m360,
  BiLiBiLi,
  Meizu,
  Coolpad,
  Lenovo,
  Gionee,
  Huluxia,
  YSDK,
  Steam,
  ZUNPA,
  Rove57,
  QK
};
BOOST_DESCRIBE_ENUM(LoginPlatform, AccountLogin, Tourist, WeiXin, QQ, XiaoMi, Google, Apple, FaceBook, m4399, OPPO,
                    VIVO, HuaWei, HuaWei3, HuaWei4, UC, Baidu, m360, BiLiBiLi, Meizu, Coolpad, Lenovo, Gionee, Huluxia,
                    YSDK, Steam, ZUNPA, Rove57, QK)

enum class StoreName {
  None = 0,
  GooglePay,
  AmazonAppStore,
  CloudMoolah,
  SamsungApps,
  XiaomiMiPay,
  MacAppStore,
  AppleAppStore,
  WinRT,
  TizenStore,
  FacebookStore,
  WX,
  AliPay,
  IAppPay,
  m4399,
  OPPO,
  VIVO,
  HuaWei,
  UC,
  Baidu,
  m360,
  BiLiBiLi,
  Meizu,
  Coolpad,
  Lenovo,
  Gionee,
  Huluxia,
  YSDK,
  HuaWei3,
  Payssion,
  HuaWei4,
  ZUNPA,
  Rove57,
  QK
};
BOOST_DESCRIBE_ENUM(StoreName, None, GooglePay, AmazonAppStore, CloudMoolah, SamsungApps, XiaomiMiPay, MacAppStore,
                    AppleAppStore, WinRT, TizenStore, FacebookStore, WX, AliPay, IAppPay, m4399, OPPO, VIVO, HuaWei, UC,
                    Baidu, m360, BiLiBiLi, Meizu, Coolpad, Lenovo, Gionee, Huluxia, YSDK, HuaWei3, Payssion, HuaWei4,
                    ZUNPA, Rove57, QK)

enum class RealNameStatus { IsRealName = 0, NotRealName = 1, NotNeed = 2 };
BOOST_DESCRIBE_ENUM(RealNameStatus, IsRealName, NotRealName, NotNeed)

enum class ADType { Banner = 0, Reward = 1, Interstitial = 2, Video = 3 };
BOOST_DESCRIBE_ENUM(ADType, Banner, Reward, Interstitial, Video)

enum class ADResult {
  Load_Success = 0,
  Load_Failure,
  Show_Start,
  Show_Click,
  Show_Failed,
  Show_Skipped,
  Show_Finished
};
BOOST_DESCRIBE_ENUM(ADResult, Load_Success, Load_Failure, Show_Start, Show_Click, Show_Failed, Show_Skipped,
                    Show_Finished)

enum class GoodsType { NORMAL = 0, ONCE_ONLY = 1, RIGHTS = 2 };
BOOST_DESCRIBE_ENUM(GoodsType, NORMAL, ONCE_ONLY, RIGHTS)

enum class LoginErrorEnum { None = 0, GameCenterNotOpen = 1, NoInstallApp = 2, SDKError = 3 };
BOOST_DESCRIBE_ENUM(LoginErrorEnum, None, GameCenterNotOpen, NoInstallApp, SDKError)

// The value name of a member ("" for a number that names none).
template <class E>
std::string EnumName(E value) {
  return boost::describe::enum_to_string(value, "");
}

// The member named exactly `text` (case-sensitive), or none.
template <class E>
std::optional<E> ParseEnumName(std::string_view text) {
  E value{};
  if (boost::describe::enum_from_string(std::string(text).c_str(), value)) return value;
  return std::nullopt;
}

// As ParseEnumName, but a text that names no member throws engine::Exception
// "Requested value ->text<- was not found in <Enum>".
[[noreturn]] void ThrowNotAMember(std::string_view text, std::string_view enum_name);
template <class E>
E ParseEnumNameOrThrow(std::string_view text, std::string_view enum_name) {
  if (auto v = ParseEnumName<E>(text)) return *v;
  ThrowNotAMember(text, enum_name);
}

// The engine's name of a runtime platform, as log texts show it.
std::string_view RuntimePlatformName(engine::RuntimePlatform platform);

}  // namespace sdk
