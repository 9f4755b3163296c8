/*
 * Keeps the texts exchanged with the Android SDK layer in a single macro list, which applies a
 * macro given by the user to each pair of name and text. SDKInterfaceDefine expands the list into
 * one constant per pair, and All expands it again into a table, so the two agree in content and
 * order. The dispatch of answers compares module and function values with these constants and uses
 * others as keys to read the members. Adding a constant therefore takes one new entry in the list
 * and no change elsewhere.
 */
#pragma once
// SDKInterfaceDefine: the member and value texts of the native requests and answers. Each text is the
// last part of the constant's name after its final underscore, except the few written out below; the
// Java side reads these texts exactly ("PrepayID " keeps its trailing blank).

#include <span>
#include <string_view>

namespace sdk {

// X is the name of a macro taking (name, text). Entries have no separator between them, so X must
// supply its own: a semicolon for the members, a comma for the table. Every line but the last must
// end in a backslash, and a // comment inside would swallow the rest of the list, because lines
// are joined before comments are removed. Names must be unique, but texts may repeat:
// ModuleName_Login and Login_FunctionName_Login are both "Login". Some texts cannot be derived
// from the name, such as "LogLogin" for Log_FunctionName_Login or "localizedPriceString" with its
// small first letter.
#define SDK_INTERFACE_DEFINE_CONSTANTS(X)                                                                         \
  X(ModuleName, "ModuleName") X(FunctionName, "FunctionName") X(ListenerName, "ListenerName")                   \
  X(SDKName, "SDKName") X(SDKIndex, "SDKIndex") X(Tag, "Tag")                                                   \
  X(ParameterName_IsSuccess, "IsSuccess") X(ParameterName_Error, "Error") X(ParameterName_Content, "Content")   \
  X(ParameterName_UserID, "UserID")                                                                             \
  X(ModuleName_Init, "Init") X(ModuleName_Dispose, "Dispose") X(ModuleName_Debug, "Debug")                      \
  X(ModuleName_Login, "Login") X(ModuleName_Pay, "Pay") X(ModuleName_AD, "AD") X(ModuleName_Log, "Log")         \
  X(ModuleName_Other, "Other") X(ModuleName_LifeCycle, "LifeCycle") X(ModuleName_RealName, "RealName")          \
  X(FunctionName_OnError, "OnError") X(FunctionName_OnLog, "OnLog") X(FunctionName_OnInit, "OnInit")            \
  X(FunctionName_OnLogin, "OnLogin") X(FunctionName_OnLogout, "OnLogout") X(FunctionName_OnPay, "OnPay")        \
  X(FunctionName_OnOther, "OnOther")                                                                            \
  X(LifeCycle_FunctionName_OnApplicationQuit, "OnApplicationQuit")                                              \
  X(Login_FunctionName_Login, "Login") X(Login_FunctionName_LoginOut, "LoginOut")                               \
  X(Login_ParameterName_Device, "Device") X(Login_ParameterName_AccountId, "AccountId")                         \
  X(Login_ParameterName_loginPlatform, "loginPlatform") X(Login_ParameterName_NickName, "NickName")             \
  X(Login_ParameterName_HeadPortrait, "HeadPortrait")                                                           \
  X(Pay_FunctionName_OnPay, "OnPay") X(Pay_FunctionName_GetGoodsInfo, "GetGoodsInfo")                           \
  X(Pay_FunctionName_ClearPurchase, "ClearPurchase")                                                            \
  X(Pay_ParameterName_GoodsID, "GoodsID") X(Pay_ParameterName_GoodsType, "GoodsType")                           \
  X(Pay_ParameterName_Count, "Count") X(Pay_ParameterName_GoodsName, "GoodsName")                               \
  X(Pay_ParameterName_GoodsDescription, "GoodsDescription") X(Pay_ParameterName_CallBackUrl, "CallBackUrl")     \
  X(Pay_ParameterName_CpOrderID, "CpOrderID") X(Pay_ParameterName_OrderID, "OrderID")                           \
  X(Pay_ParameterName_PrepayID, "PrepayID ") X(Pay_ParameterName_Price, "Price")                                \
  X(Pay_ParameterName_Currency, "Currency") X(Pay_ParameterName_Payment, "Payment")                             \
  X(Pay_ParameterName_Receipt, "Receipt") X(Pay_ParameterName_LocalizedPriceString, "localizedPriceString")     \
  X(Pay_GoodsTypeEnum_ONCE_ONLY, "ONCE_ONLY") X(Pay_GoodsTypeEnum_NORMAL, "NORMAL")                             \
  X(Pay_GoodsTypeEnum_RIGHTS, "RIGHTS")                                                                         \
  X(AD_ParameterName_ADType, "ADType") X(AD_ParameterName_ADResult, "ADResult")                                 \
  X(AD_ParameterName_VideoADKey, "VideoADKey")                                                                  \
  X(AD_FunctionName_LoadAD, "LoadAD") X(AD_FunctionName_PlayAD, "PlayAD") X(AD_FunctionName_CloseAD, "CloseAD") \
  X(AD_FunctionName_ADIsLoaded, "ADIsLoaded") X(AD_FunctionName_OnAD, "OnAD")                                   \
  X(Log_FunctionName_Login, "LogLogin") X(Log_FunctionName_LoginOut, "LogLoginOut")                             \
  X(Log_FunctionName_Event, "LogEvent") X(Log_FunctionName_LogPay, "LogPay")                                    \
  X(Log_FunctionName_LogPaySuccess, "LogPaySuccess")                                                            \
  X(Log_FunctionName_RewardVirtualCurrency, "LogRewardVirtualCurrency")                                         \
  X(Log_FunctionName_PurchaseVirtualCurrency, "LogPurchaseVirtualCurrency")                                     \
  X(Log_FunctionName_UseItem, "LogUseItem")                                                                     \
  X(Log_ParameterName_AccountId, "AccountId") X(Log_ParameterName_RewardReason, "RewardReason")                 \
  X(Log_ParameterName_EventID, "EventID") X(Log_ParameterName_EventLabel, "EventLabel")                         \
  X(Log_ParameterName_EventMap, "EventMap")                                                                     \
  X(RealName_FunctionName_OnLogin, "OnLogin") X(RealName_FunctionName_OnLogout, "OnLogout")                     \
  X(RealName_FunctionName_GetRealNameType, "GetRealNameType") X(RealName_FunctionName_IsAdult, "IsAdult")       \
  X(RealName_FunctionName_LogPayAmount, "LogPayAmount") X(RealName_FunctionName_CheckPayLimit, "CheckPayLimit") \
  X(RealName_FunctionName_GetTodayOnlineTime, "GetTodayOnlineTime")                                             \
  X(RealName_FunctionName_StartRealNameAttestation, "StartRealNameAttestation")                                 \
  X(RealName_FunctionName_RealNameCallBack, "RealNameCallBack")                                                 \
  X(RealName_FunctionName_PayLimitCallBack, "PayLimitCallBack")                                                 \
  X(RealName_FunctionName_RealNameLogout, "RealNameLogout")                                                     \
  X(RealName_ParameterName_RealNameStatus, "RealNameStatus") X(RealName_ParameterName_IsAdult, "IsAdult")       \
  X(RealName_ParameterName_IsPayLimit, "IsPayLimit") X(RealName_ParameterName_PayAmount, "PayAmount")           \
  X(Other_FunctionName_Exit, "Exit") X(Other_FunctionName_CopyToClipboard, "CopyToClipboard")                   \
  X(Other_FunctionName_CopyFromClipboard, "CopyFromClipboard") X(Other_FunctionName_DownloadAPK, "DownloadAPK") \
  X(Other_FunctionName_GetAPKSize, "GetAPKSize") X(Other_FunctionName_GetPhoneNumberList, "GetPhoneNumberList") \
  X(Other_ParameterName_Content, "Content") X(Other_ParameterName_DownloadURL, "DownloadURL")                   \
  X(Other_ParameterName_Progress, "Progress") X(Other_ParameterName_TotalProgress, "TotalProgress")             \
  X(Other_ParameterName_Size, "Size")                                                                           \
  X(FileName_ChannelProperties, "Channel")                                                                      \
  X(PropertiesKey_IsLog, "IsLog") X(PropertiesKey_SelectNetworkPath, "SelectNetworkPath")                       \
  X(PropertiesKey_UpdateDownLoadPath, "UpdateDownLoadPath")                                                     \
  X(PropertiesKey_TestUpdateDownLoadPath, "TestUpdateDownLoadPath")                                             \
  X(PropertiesKey_ChannelName, "ChannelName") X(PropertiesKey_StoreName, "StoreName")                           \
  X(PropertiesKey_LoginPlatform, "LoginPlatform") X(PropertiesKey_ADPlatform, "ADPlatform")                     \
  X(PropertiesKey_NetworkID, "NetworkID") X(PropertiesKey_QQGroup, "QQGroup")                                   \
  X(PropertiesKey_AllContact, "AllContact") X(PropertiesKey_DirectlyLogin, "DirectlyLogin")                     \
  X(PropertiesKey_CloseHealthGamePact, "CloseHealthGamePact") X(PropertiesKey_OpenRealName, "OpenRealName")     \
  X(PropertiesKey_IsExamine, "IsExamine") X(PropertiesKey_RedeemCode, "RedeemCode")                             \
  X(PropertiesKey_HideAllAD, "HideAllAD") X(PropertiesKey_CloseGuide, "CloseGuide")                             \
  X(PropertiesKey_SDKLogo, "SDKLogo") X(PropertiesKey_LogoShowTime, "LogoShowTime")                             \
  X(PropertiesKey_CanPay, "CanPay") X(PropertiesKey_SelectServerURL, "SelectServerURL")                         \
  X(PropertiesKey_SelectServerOSSURL, "SelectServerOSSURL")

// Holds only static members and serves as a scope for the names, so no object of it is needed. The
// prefix of a name tells where its text is used. For example, an answer whose ModuleName is "Pay"
// and whose FunctionName is "GetGoodsInfo" matches ModuleName_Pay and
// Pay_FunctionName_GetGoodsInfo; its values are then read with Pay_ParameterName_GoodsID and
// Pay_ParameterName_LocalizedPriceString.
struct SDKInterfaceDefine {
// Turns X(Tag, "Tag") into a constexpr string_view member called Tag. Such members are implicitly
// inline, so the header can be included by many source files without duplicate definitions. The
// view points at a string literal, which lives as long as the program. Comparing views takes
// length and case into account, so "PrepayID " with its nine characters does not equal the eight
// of "PrepayID".
#define SDK_DEFINE_CONSTANT(name, text) static constexpr std::string_view name = text;
  // A name listed twice stops the build here, as the member would be declared twice. A repeated
  // text passes unnoticed, so check by hand that a new text does not clash within its own module.
  SDK_INTERFACE_DEFINE_CONSTANTS(SDK_DEFINE_CONSTANT)
#undef SDK_DEFINE_CONSTANT

  struct Constant {
    // The constant's identifier, made from the macro argument with the # operator, for example
    // "Pay_ParameterName_Price". It is unique within the table.
    std::string_view name;
    // The text as sent or received, "Price" for that same entry. It is not unique: "OnLogin"
    // belongs to both FunctionName_OnLogin and RealName_FunctionName_OnLogin, so a search by text
    // can match several entries.
    std::string_view text;
  };
  // Every constant with its name, in declaration order.
  static std::span<const Constant> All();
};

}  // namespace sdk
