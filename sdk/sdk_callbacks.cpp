// The dispatch of the Android SDK layer's answers by their ModuleName and FunctionName members.
#include <charconv>

#include "engine/base/log.h"
#include "sdk/sdk_interface_define.h"
#include "sdk/sdk_manager.h"
#include "sdk/sdk_manager_new.h"

namespace sdk {

using D = SDKInterfaceDefine;

namespace {

// Gives a pointer into the map, valid only while that entry lives, and null when the key is
// absent. A member that is present but empty still gives a pointer, so callers can tell the two
// apart.
const std::string* Find(const TextMap& data, std::string_view key) {
  auto it = data.find(std::string(key));
  return it == data.end() ? nullptr : &it->second;
}

// A required member: missing abandons the answer. The message names the member, never its value (answers
// carry receipts).
const std::string& Required(const TextMap& data, std::string_view key) {
  // An empty value counts as present and is returned as it is.
  if (const std::string* v = Find(data, key)) return *v;
  throw engine::Exception("SDKManagerNew OnSDKCallBack: the answer has no member ->" + std::string(key) + "<-");
}

// Absent and empty members both come out as an empty text; callers that must tell them apart use
// Find.
std::string Optional(const TextMap& data, std::string_view key) {
  const std::string* v = Find(data, key);
  return v ? *v : std::string();
}

// Being noreturn lets Bool end on this call without a return value.
[[noreturn]] void Unparsable(std::string_view key, std::string_view kind) {
  throw engine::Exception("SDKManagerNew OnSDKCallBack: member ->" + std::string(key) + "<- is no " +
                          std::string(kind));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Folds only ASCII letters and ignores the locale: 'T' (84) becomes 84 - 65 + 97 = 116, which
    // is 't'.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Accepts " True " after trimming blanks and ignoring case. Anything else, such as "1", an empty
// text or one padded with tabs, throws.
bool Bool(const TextMap& data, std::string_view key) {
  std::string_view t = Required(data, key);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (EqualsNoCase(t, "true")) return true;
  if (EqualsNoCase(t, "false")) return false;
  Unparsable(key, "boolean");
}

// N appears only in the return type, so callers must name it. The whole text has to be the number,
// with no blanks around it.
template <class N>
N Number(const TextMap& data, std::string_view key) {
  const std::string& t = Required(data, key);
  N value{};
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  // from_chars takes a leading minus but no plus, so a plus is stepped over: "+6" gives 6.
  if (begin != end && *begin == '+') ++begin;
  auto [p, ec] = std::from_chars(begin, end, value);
  // ec catches a text without digits or a value out of N's range, p != end catches trailing text
  // as in "12a", and begin == end catches an empty text or a lone "+".
  if (ec != std::errc{} || p != end || begin == end) Unparsable(key, "number");
  return value;
}

template <class E>
E Enum(const TextMap& data, std::string_view key, std::string_view enum_name) {
  return ParseEnumNameOrThrow<E>(Required(data, key), enum_name);
}

std::string FullText(const std::exception& e) { return engine::ExceptionText(e); }

// Both members are required even when the function is neither OnError nor OnLog; such an answer is
// then dropped without a log line.
void OnDebug(const TextMap& data) {
  const std::string& function = Required(data, D::FunctionName);
  const std::string& content = Required(data, D::ParameterName_Content);
  if (function == D::FunctionName_OnError)
    engine::Debug::LogError("SDKManagerNew " + function + " : " + content);
  else if (function == D::FunctionName_OnLog)
    engine::Debug::Log("SDKManagerNew " + function + " : " + content);
}

// The members are read outside the try, so a missing or unreadable one throws to the caller of
// OnSDKCallBack and no handler runs. Only exceptions raised by the handlers are logged here.
void OnLogin(const TextMap& data) {
  OnLoginInfo info;
  info.isSuccess = Bool(data, D::ParameterName_IsSuccess);
  info.accountId = Required(data, D::Login_ParameterName_AccountId);
  const std::string* error = Find(data, D::ParameterName_Error);
  // The error text is kept only for a failed login. A failure without an Error member leaves both
  // error fields at the record's defaults.
  if (!info.isSuccess && error) {
    info.error = LoginErrorEnum::SDKError;
    info.sdkError = *error;
  }
  info.nickName = Optional(data, D::Login_ParameterName_NickName);
  info.headPortrait = Optional(data, D::Login_ParameterName_HeadPortrait);
  engine::Debug::Log("SDKManagerNew OnLogin " + info.accountId);
  if (const std::string* platform = Find(data, D::Login_ParameterName_loginPlatform))
    info.loginPlatform = ParseEnumNameOrThrow<LoginPlatform>(*platform, "LoginPlatform");
  try {
    SDKManager::s_loginCallBack.Raise(info);
  } catch (const std::exception& e) {
    engine::Debug::LogError("OnLogin Error " + FullText(e));
  }
}

// Nine members are required whether or not the payment succeeded, and only Error may be missing.
// As in OnLogin, a bad member throws before any handler is called.
void OnPay(const TextMap& data) {
  OnPayInfo info;
  info.isSuccess = Bool(data, D::ParameterName_IsSuccess);
  // The store is read from the member "Payment", not from one named after the enumeration.
  info.storeName = Enum<StoreName>(data, D::Pay_ParameterName_Payment, "StoreName");
  info.goodsId = Required(data, D::Pay_ParameterName_GoodsID);
  info.orderID = Required(data, D::Pay_ParameterName_OrderID);
  info.currency = Required(data, D::Pay_ParameterName_Currency);
  info.goodsName = Required(data, D::Pay_ParameterName_GoodsName);
  info.receipt = Required(data, D::Pay_ParameterName_Receipt);
  // The price must be a bare number with a decimal point: "6.50" gives 6.5, while "6,50" or a text
  // with a currency sign throws.
  info.price = Number<float>(data, D::Pay_ParameterName_Price);
  info.goodsType = Enum<GoodsType>(data, D::Pay_ParameterName_GoodsType, "GoodsType");
  info.error = Optional(data, D::ParameterName_Error);
  try {
    SDKManager::s_payCallBack.Raise(info);
  } catch (const std::exception& e) {
    engine::Debug::LogError("OnPayCallBack Error" + FullText(e));
  }
}

void OnGetGoodsInfo(const TextMap& data) {
  GoodsInfoFromSDK info(Required(data, D::Pay_ParameterName_GoodsID),
                        Required(data, D::Pay_ParameterName_LocalizedPriceString));
  try {
    SDKManager::s_goodsInfoCallBack.Raise(info);
  } catch (const std::exception& e) {
    engine::Debug::LogError("OnGetGoodsInfo Error" + FullText(e));
  }
}

// Here the parsing is inside the try as well, so a missing or unknown member is logged and does
// not reach the caller, unlike in OnPay.
void OnADCallBack(const TextMap& data) {
  try {
    OnADInfo info;
    info.aDType = Enum<ADType>(data, D::AD_ParameterName_ADType, "ADType");
    info.result = Enum<ADResult>(data, D::AD_ParameterName_ADResult, "ADResult");
    info.tag = Required(data, D::Tag);
    SDKManager::s_adCallBack.Raise(info);
  } catch (const std::exception& e) {
    engine::Debug::LogError(FullText(e));
  }
}

void OnRealNameCallBack(const TextMap& data) {
  try {
    RealNameData info;
    // The answer supplies only the adult flag and the status; these three are fixed values, so
    // handlers cannot read a play limit from them.
    info.canPlay = true;
    info.isNight = false;
    info.onlineTime = 0;
    info.isAdult = Bool(data, D::RealName_ParameterName_IsAdult);
    info.realNameStatus = Enum<RealNameStatus>(data, D::RealName_ParameterName_RealNameStatus, "RealNameStatus");
    SDKManager::s_realNameCallBack.Raise(info);
  } catch (const std::exception& e) {
    engine::Debug::LogError("OnRealNameCallBack Error" + FullText(e));
  }
}

void OnOther(const TextMap& data) {
  const std::string& function = Required(data, D::FunctionName);
  // Uses find and not operator[], so an unknown function name adds no entry. The Empty check is
  // needed too, because removing the last listener leaves its entry in the dictionary.
  auto it = SDKManagerNew::s_callBackDict.find(function);
  if (it == SDKManagerNew::s_callBackDict.end() || it->second.Empty()) return;
  OnOtherInfo info;
  // Listeners get the whole answer, including ModuleName and FunctionName, and pick out their own
  // members.
  info.data = data;
  try {
    it->second.Raise(info);
  } catch (const std::exception& e) {
    engine::Debug::LogError("DispatchOtherCallBack Error " + FullText(e));
  }
}

}  // namespace

// Picks the handler by exact, case-sensitive module text. An answer with no ModuleName or an
// unknown one is ignored silently.
void SDKManagerNew::OnSDKCallBack(const TextMap& data) {
  const std::string* module = Find(data, D::ModuleName);
  if (!module) return;
  if (*module == D::ModuleName_Debug) {
    OnDebug(data);
  } else if (*module == D::ModuleName_Login) {
    OnLogin(data);
  } else if (*module == D::ModuleName_Pay) {
    // FunctionName is optional here: any answer that is not GetGoodsInfo, even one without a
    // function, is handled as a payment result.
    const std::string* function = Find(data, D::FunctionName);
    if (function && *function == D::Pay_FunctionName_GetGoodsInfo)
      OnGetGoodsInfo(data);
    else
      OnPay(data);
  } else if (*module == D::ModuleName_AD) {
    // A missing FunctionName throws, while one other than OnAD is ignored.
    if (Required(data, D::FunctionName) == D::AD_FunctionName_OnAD) OnADCallBack(data);
  } else if (*module == D::ModuleName_RealName) {
    const std::string& function = Required(data, D::FunctionName);
    if (function == D::RealName_FunctionName_RealNameCallBack) {
      OnRealNameCallBack(data);
    } else if (function == D::RealName_FunctionName_PayLimitCallBack) {
      // Both values are parsed before the handlers run, so they never see half an answer: "true"
      // and "5000" raise (true, 5000). There is no try around this raise or the logout one below,
      // so a handler's exception goes to the caller.
      bool isLimit = Bool(data, D::RealName_ParameterName_IsPayLimit);
      int payAmount = Number<int>(data, D::RealName_ParameterName_PayAmount);
      SDKManager::s_payLimitCallBack.Raise(isLimit, payAmount);
    } else if (function == D::RealName_FunctionName_RealNameLogout) {
      SDKManager::s_RealNameLogoutCallBack.Raise();
    }
  } else if (*module == D::ModuleName_Other) {
    OnOther(data);
  }
}

void SDKManagerNew::AddOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack) {
  // The first listener for a name creates its entry; later ones join the same set and are raised
  // together by OnOther.
  s_callBackDict[functionName].Combine(callBack);
}

void SDKManagerNew::RemoveOtherCallBackListener(const std::string& functionName, const OtherCallBack& callBack) {
  auto it = s_callBackDict.find(functionName);
  if (it == s_callBackDict.end()) {
    engine::Debug::LogError("RemoveOtherCallBackListener 不存在的 function Name ->" + functionName + "<-");
    return;
  }
  it->second.Remove(callBack);
}

}  // namespace sdk
