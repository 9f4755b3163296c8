#pragma once
// The result codes the game server puts in its replies, grouped by feature in ranges of 100. The client
// interprets only Success and StorePay_RepeatReceipt; every other code is handed on unchanged. The names
// are the server's own, spelling included.

#include <cstdint>

namespace online {

class ErrorCodeDefine {
 public:
  static constexpr std::int32_t Success = 0;

  static constexpr std::int32_t Login_WrongAccountOrPassword = 20000;
  static constexpr std::int32_t Login_VerificationFailed = 20001;
  static constexpr std::int32_t Login_OtherPlaceLogin = 20002;

  static constexpr std::int32_t AccountMerge_CantBindSelf = 20100;
  static constexpr std::int32_t AccountMerge_AccountAlreadyBind = 20101;
  static constexpr std::int32_t AccountMerge_LoginTypeAlreadyBind = 20102;
  static constexpr std::int32_t AccountMerge_NoUser = 20103;
  static constexpr std::int32_t AccountMerge_LoginTypeAlreadyBeBind = 20104;

  static constexpr std::int32_t StroePay_NoGameLogic = 20200;
  static constexpr std::int32_t StroePay_ConfigError = 20201;
  static constexpr std::int32_t StroePay_StoreError = 20202;
  static constexpr std::int32_t StorePay_RepeatReceipt = 20203;
  static constexpr std::int32_t StorePay_ErrorGoodsID = 20204;
  static constexpr std::int32_t StroePay_VerificationFailed = 20205;
  static constexpr std::int32_t StroePay_NoLogin = 20206;

  static constexpr std::int32_t RedeemCode_DontHave = 30000;
  static constexpr std::int32_t RedeemCode_NotStart = 30001;
  static constexpr std::int32_t RedeemCode_Overdue = 30002;
  static constexpr std::int32_t RedeemCode_CantUse = 30003;
  static constexpr std::int32_t RedeemCode_CantRepeatUse = 30004;
  static constexpr std::int32_t RedeemCode_FunctionClassNoFound = 30005;
  static constexpr std::int32_t RedeemCode_Error = 30006;
  static constexpr std::int32_t RedeemCode_CodeIsNull = 30007;

  static constexpr std::int32_t GeneralGameShop_NoLogic = 30100;
  static constexpr std::int32_t GeneralGameShop_NumberLimit = 30101;
  static constexpr std::int32_t GeneralGameShop_TimeRangeLimit = 30102;
  static constexpr std::int32_t GeneralGameShop_CoinNotEnough = 30103;
  static constexpr std::int32_t GeneralGameShop_Error = 30104;
};

}  // namespace online
