/*
 * Carries a purchase from Pay to the native SDK, in most adapters by way of an order made by the
 * game server. Pay stores the request and RequestOrder marks it as waiting; the reply comes later
 * through PayServerLink to OnPrePay, where TakeReply decides whether it belongs to this adapter.
 * An accepted reply is joined with the stored price, goods and user into a native request for
 * SDKManagerNew::Pay. Failures found on the way end in ReportFailure. The stored request and the
 * waiting flag hold one purchase at a time, and Init must have subscribed before a reply can be
 * heard.
 */
#include "sdk/channel_pay_adapters.h"

#include "core/json/number_text.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "sdk/sdk_manager.h"
#include "sdk/sdk_manager_new.h"

namespace sdk {

namespace {

std::string Seconds() { return core::GeneralFloatText(static_cast<float>(engine::Time::TimeSinceStart())); }
std::string Price(float p) { return core::GeneralFloatText(p); }

}  // namespace

// --- shared -------------------------------------------------------------------------------------------

void ServerOrderPay::ListenPrePay() {
  // The call inside the lambda is virtual, so this one subscription reaches the OnPrePay of the
  // concrete adapter. Each listening adapter hears the replies of other stores too, which is why
  // TakeReply compares the store.
  PayServerLink::OnPrePay.Add(engine::HandlerId{this, engine::FunctionKeyOf<&ServerOrderPay::OnPrePay>()},
                              [this](const PrePayReply& r) { OnPrePay(r); }, alive);
}

void ServerOrderPay::ListenOutcomes() {
  // The outcome brings no details along, so any purchase outcome counts as a response for
  // StartLongTimeNoResponse.
  PayServerLink::OnPurchaseOutcome.Add(engine::HandlerId{this, &payResponse}, [this] { payResponse = true; }, alive);
}

void ServerOrderPay::ReportFailure(const PayInfo& request, StoreName store, const std::string& error) {
  OnPayInfo info(request, false, store);
  info.error = error;
  PayCallBack(info);
}

// Without a linked service the failure is reported before this returns false, so a caller must not
// report it again. The waiting flag is cleared in that case, and a late reply to an earlier
// request is then dropped.
bool ServerOrderPay::RequestOrder(const PayInfo& request, StoreName store) {
  PayServerLink& link = PayServerLink::Get();
  if (!link.Linked()) {
    engine::Debug::LogError(m_SDKName + " Pay: the game server's payment service is not linked");
    waiting = false;
    ReportFailure(request, store, "No PrePay Service");
    return false;
  }
  // Set before sending, because TakeReply would drop a reply that arrived during the call itself.
  waiting = true;
  link.send_prepay(store, request.goodsID.value_or(""));
  return true;
}

// Only the store and the waiting flag are examined; the caller must check reply.code itself. The
// store comes first, so a reply for another store leaves this adapter's request waiting.
bool ServerOrderPay::TakeReply(const PrePayReply& reply, StoreName store, bool /*ownStoreOnly*/) {
  if (reply.storeName != store) {
    engine::Debug::LogWarning(m_SDKName + " OnPrePay: a reply of store " + EnumName(reply.storeName) + " is dropped");
    return false;
  }
  if (!waiting) {
    engine::Debug::LogWarning(m_SDKName + " OnPrePay: no request waits for this reply; it is dropped");
    return false;
  }
  // Cleared for refused orders as well, so a second copy of the same reply finds nothing waiting.
  waiting = false;  // one native pay per request
  return true;
}

// Works only for adapters whose Init called ListenOutcomes, since nothing else sets payResponse to
// true. Started at 100 s, an outcome at 103 s makes the check at 105 s pass quietly; with none by
// then, the request fails with "No Pay Response".
void ServerOrderPay::StartLongTimeNoResponse(const PayInfo& request, StoreName store) {
  payResponse = false;
  engine::Debug::LogWarning("======StartLongTimeNoResponse=====  start  ===" + Seconds());
  // The timer can outlive the adapter, so the lambda holds a weak copy of the life token and tests
  // it before touching any member. The request is captured by value because the stored one may
  // have been replaced within the 5 s.
  std::weak_ptr<bool> life = alive;
  core::Timer::DelayCallBack(5, [this, life, request, store](core::TimerArgs) {
    if (life.expired()) return;
    engine::Debug::LogWarning(std::string("======StartLongTimeNoResponse=====  end  ===") +
                              (payResponse ? "True" : "False") + "=============" + Seconds());
    if (!payResponse) ReportFailure(request, store, "No Pay Response");
  });
}

// A null result means that the failure has already been reported, so callers just return.
std::shared_ptr<LocalizedGoodsInfo> ServerOrderPay::DefinitionOr(const std::string& goodsID, const PayInfo& request,
                                                                 StoreName store) {
  if (auto def = GetGoodsInfo(goodsID)) return def;
  engine::Debug::LogError(m_SDKName + " OnPrePay: no goods definition of " + goodsID + "; nothing is paid");
  ReportFailure(request, store, "No Goods Definition");
  return nullptr;
}

// isSuccess is true although the native pay has not run yet; the record describes an order
// awaiting verification. The merchant order id is stored as the receipt.
OnPayInfo ServerOrderPay::PendingRecord(const PrePayReply& reply, float price, const std::string& goodsName) {
  OnPayInfo info;
  info.isSuccess = true;
  info.goodsId = reply.goodsID;
  info.storeName = reply.storeName;
  info.receipt = reply.mch_orderID;
  info.price = price;
  info.goodsName = goodsName;
  return info;
}

// The goods id and order ids come from the reply, the price from the adapter. Title and currency
// may come from two definitions, as the goods id in the reply and the requested one are looked up
// separately by some callers. GetUserID is virtual, so an adapter that overrides it must have
// stored the user id in Pay.
PayInfo ServerOrderPay::NativeRequest(const PrePayReply& reply, const LocalizedGoodsInfo& titleFrom,
                                      const LocalizedGoodsInfo& currencyFrom, float price) {
  PayInfo info(reply.goodsID, titleFrom.localizedTitle, std::string(), GoodsType::NORMAL, reply.mch_orderID, price,
               currencyFrom.isoCurrencyCode, GetUserID(), EnumName(reply.storeName));
  info.prepay_id = reply.prepay_id;
  return info;
}

void ServerOrderPay::ReadMerchant(const std::string& group) {
  // Read quietly: these values (the secret above all) are never logged.
  if (auto v = SDKManager::GetProperties(group, "AppID", appid)) appid = v;
  // The current value is passed along, and the field is assigned only when an answer comes back.
  if (auto v = SDKManager::GetProperties(group, "MchID", mchID)) mchID = v;
  if (auto v = SDKManager::GetProperties(group, "AppSecret", appSecret)) appSecret = v;
}

// --- PublicPayClass -----------------------------------------------------------------------------------

void PublicPayClass::Init() {
  // Subscribes without asking whether a pay platform is included, because the store is named by
  // each request and not fixed by the class.
  m_SDKName = "PublicPayClass";
  ListenPrePay();
  SDKManager::s_goodsInfoCallBack.Add(engine::HandlerId{this, engine::FunctionKeyOf<&PublicPayClass::OnGoodsInfoCallBack>()},
                                      [this](GoodsInfoFromSDK i) { OnGoodsInfoCallBack(i); }, alive);
  ListenOutcomes();
}

// Asks the SDK about each defined product; the answers are received by OnGoodsInfoCallBack, which
// Init must have subscribed.
void PublicPayClass::ExtraInit(const NullableText& tag) {
  PayInterface::ExtraInit(tag);
  for (const auto& def : productDefinitions) {
    if (!def) continue;
    engine::Debug::LogWarning("==============从sdk 获取商品信息：" + def->goodsID);
    SDKManagerNew::GetGoodsInfoFromSDK(std::nullopt, def->goodsID);
  }
}

// Only the localized price text is taken over, into the first definition with that goods id.
// Information on unknown goods is ignored.
void PublicPayClass::OnGoodsInfoCallBack(const GoodsInfoFromSDK& info) {
  for (const auto& def : productDefinitions)
    if (def && def->goodsID == info.goodsId) {
      def->localizedPriceString = info.localizedPriceString;
      return;
    }
}

void PublicPayClass::Pay(const PayInfo& request) {
  payInfo = request;
  userID = request.userID;
  engine::Debug::Log("send publicPay message storeName" + request.storeName.value_or("") + " goodsID " +
                     request.goodsID.value_or(""));
  // The store name must match an enumerator of StoreName. Otherwise no order is requested, and
  // clearing the waiting flag also drops a reply still due for the previous request.
  std::optional<StoreName> store = ParseEnumName<StoreName>(request.storeName.value_or(""));
  if (!store) {
    waiting = false;
    engine::Debug::LogError("PublicPayClass Pay: ->" + request.storeName.value_or("") + "<- names no store");
    ReportFailure(request, StoreName::None, "Unknown Store");
    return;
  }
  RequestOrder(request, *store);
}

void PublicPayClass::OnPrePay(const PrePayReply& e) {
  engine::Debug::LogWarning("OnPrePay=======partnerId==：" + e.prepay_id + "===" + EnumName(e.storeName));
  // The expected store is worked out again from the stored request: with "WX" stored, a reply for
  // UC is dropped by TakeReply and the WX request goes on waiting.
  const StoreName kept = ParseEnumName<StoreName>(payInfo.storeName.value_or("")).value_or(StoreName::None);
  if (!TakeReply(e, kept, false)) return;
  if (e.code != 0) {
    engine::Debug::LogError("PublicPayClass OnPrePay: the server refused the order, code " + std::to_string(e.code));
    ReportFailure(payInfo, kept, e.e.empty() ? "PrePay Refused" : e.e);
    return;
  }
  // Two settings per store steer the rest: GetReSendPay decides whether the order is recorded as
  // pending, GetPrePay whether a native pay follows. With the second off, the method ends without
  // a native pay or a time-out.
  if (SDKManager::GetReSendPay(EnumName(e.storeName)))
    PayServerLink::Get().add_pending(PendingRecord(e, payInfo.price, ""));
  if (!SDKManager::GetPrePay(EnumName(e.storeName))) return;
  // The server's order ids are written into the stored request before it is handed over, so the
  // native pay and a later failure report carry them.
  payInfo.orderID = e.mch_orderID;
  payInfo.prepay_id = e.prepay_id;
  SDKManagerNew::Pay(payInfo);
  StartLongTimeNoResponse(payInfo, kept);
}

// The tag is the order to clear. The pending record goes first, if a clearing function is linked,
// then the purchase held by the SDK.
void PublicPayClass::ConfirmPay(const std::string& goodsID, const NullableText& tag, const NullableText& SDKName) {
  const std::string order = tag.value_or("");
  if (PayServerLink::Get().clear_pending) PayServerLink::Get().clear_pending(order);
  engine::Debug::Log("ConfirmPay  : " + goodsID);
  SDKManagerNew::ClearPurchaseBySDK(SDKName, goodsID, order);
}

// --- WeChat -------------------------------------------------------------------------------------------

void WXPayClass::Init() {
  PayInterface::Init();
  // Without this platform included, the adapter neither listens for replies nor reads merchant
  // values.
  if (!SDKManager::IncludeThePayPlatform(StoreName::WX)) return;
  engine::Debug::LogWarning("=========WXPayClass Init===========");
  ListenPrePay();
  ReadMerchant("WeiXin");
}

void WXPayClass::Pay(const PayInfo& request) {
  // The price and goods name are taken from this copy when the reply arrives, so it has to be
  // stored before the order is requested.
  payInfo = request;
  goodsID = request.goodsID.value_or("");
  engine::Debug::LogWarning("send WXpay----message-----" + goodsID + "price" + Price(request.price));
  RequestOrder(request, StoreName::WX);
}

void WXPayClass::OnPrePay(const PrePayReply& e) {
  if (!TakeReply(e, StoreName::WX, true)) return;
  engine::Debug::LogWarning("OnPrePay=========：" + e.prepay_id + "=partnerId==");
  if (e.code != 0) return ReportFailure(payInfo, StoreName::WX, e.e.empty() ? "PrePay Refused" : e.e);
  // Recorded before the native pay starts, so the order is already known as pending whatever
  // becomes of that pay.
  PayServerLink::Get().add_pending(PendingRecord(e, payInfo.price, payInfo.goodsName.value_or("")));
  IndentListener(e.goodsID, e.mch_orderID, e.prepay_id, payInfo.price);
}

// Two similar names are in use: goodID is the goods id of the reply and goes into the native
// request, while the member goodsID is the requested one and finds the definition that supplies
// the currency.
void WXPayClass::IndentListener(const std::string& goodID, const std::string& mchOrderID, const std::string& prepayID,
                                float price) {
  mch_orderID = mchOrderID;
  auto def = DefinitionOr(goodsID, payInfo, StoreName::WX);
  if (!def) return;
  // The prepay id travels as the order id and the merchant order id as the tag.
  PayInfo info(goodID, payInfo.goodsName, mchOrderID, GoodsType::NORMAL, prepayID, price, def->isoCurrencyCode,
               std::string("userID"), std::string("WeiXin"));
  info.prepay_id = std::string();
  SDKManagerNew::Pay(info);
}

// Only the tag matters here; it selects the pending record to clear.
void WXPayClass::ConfirmPay(const std::string&, const NullableText& tag, const NullableText&) {
  PayServerLink::Get().clear_pending(tag.value_or(""));
}

// --- vivo ---------------------------------------------------------------------------------------------

void vivoPayClass::Init() {
  PayInterface::Init();
  if (!SDKManager::IncludeThePayPlatform(StoreName::VIVO)) return;
  engine::Debug::LogWarning("=========vivoPayClass Init===========");
  ListenPrePay();
  ReadMerchant("vivo");
}

void vivoPayClass::Pay(const PayInfo& request) {
  // The whole request is kept for failure reports, while goodsID and price are what OnPrePay
  // builds the native request from.
  kept = request;
  goodsID = request.goodsID.value_or("");
  price = request.price;
  engine::Debug::LogWarning("send vivopay----message-----" + goodsID);
  RequestOrder(request, StoreName::VIVO);
}

void vivoPayClass::OnPrePay(const PrePayReply& e) {
  if (!TakeReply(e, StoreName::VIVO, true)) return;
  engine::Debug::LogWarning("OnPrePay=========：" + e.prepay_id + "=partnerId==");
  if (e.code != 0) return ReportFailure(kept, StoreName::VIVO, e.e.empty() ? "PrePay Refused" : e.e);
  PayServerLink::Get().add_pending(PendingRecord(e, price, ""));
  auto title = DefinitionOr(e.goodsID, kept, StoreName::VIVO);
  // The currency definition is looked up only when the title was found, so one reply reports at
  // most one missing definition. A null title leaves currency null too, and the single test below
  // covers both.
  auto currency = title ? DefinitionOr(goodsID, kept, StoreName::VIVO) : nullptr;
  if (!currency) return;
  SDKManagerNew::Pay(NativeRequest(e, *title, *currency, price));
}

void vivoPayClass::ConfirmPay(const std::string&, const NullableText& tag, const NullableText&) {
  PayServerLink::Get().clear_pending(tag.value_or(""));
}

// --- IAppPay ------------------------------------------------------------------------------------------

void IAppPayClass::Init() {
  PayInterface::Init();
  if (!SDKManager::IncludeThePayPlatform(StoreName::IAppPay)) return;
  // Set before subscribing, since the shared reply checks put this name at the front of their log
  // lines.
  m_SDKName = "IAppPay";
  engine::Debug::LogWarning("=========IAppPayClass Init===========");
  ListenPrePay();
  ReadMerchant("IAppPay");
}

void IAppPayClass::Pay(const PayInfo& request) {
  kept = request;
  goodsID = request.goodsID.value_or("");
  engine::Debug::LogWarning("send IAppPay----message-----" + goodsID);
  RequestOrder(request, StoreName::IAppPay);
}

void IAppPayClass::OnPrePay(const PrePayReply& e) {
  if (!TakeReply(e, StoreName::IAppPay, true)) return;
  engine::Debug::LogWarning("OnPrePay=========：" + e.prepay_id + "=prepay_id==");
  if (e.code != 0) return ReportFailure(kept, StoreName::IAppPay, e.e.empty() ? "PrePay Refused" : e.e);
  // The pending record and the native request below both carry 0 as the price, not the price of
  // the request.
  PayServerLink::Get().add_pending(PendingRecord(e, 0, ""));
  auto title = DefinitionOr(e.goodsID, kept, StoreName::IAppPay);
  auto currency = title ? DefinitionOr(goodsID, kept, StoreName::IAppPay) : nullptr;
  if (!currency) return;
  SDKManagerNew::Pay(NativeRequest(e, *title, *currency, 0));
}

void IAppPayClass::ConfirmPay(const std::string&, const NullableText& tag, const NullableText&) {
  PayServerLink::Get().clear_pending(tag.value_or(""));
}

// --- HuaWei -------------------------------------------------------------------------------------------

void HuaWeiPayClass::Init() {
  PayInterface::Init();
  // Only replies are subscribed: this adapter reads no merchant values and starts no time-out.
  if (SDKManager::IncludeThePayPlatform(StoreName::HuaWei)) ListenPrePay();
}

void HuaWeiPayClass::Pay(const PayInfo& request) {
  kept = request;
  // NativeRequest fetches this through GetUserID when the reply arrives, so it must be stored
  // before the order is requested.
  userID = request.userID.value_or("");
  goodsID = request.goodsID.value_or("");
  price = request.price;
  engine::Debug::Log("send HuaWeiPay----message-----" + goodsID);
  RequestOrder(request, StoreName::HuaWei);
}

void HuaWeiPayClass::OnPrePay(const PrePayReply& e) {
  if (!TakeReply(e, StoreName::HuaWei, true)) return;
  engine::Debug::LogWarning("OnPrePay=========：" + e.prepay_id + "=partnerId==");
  if (e.code != 0) return ReportFailure(kept, StoreName::HuaWei, e.e.empty() ? "PrePay Refused" : e.e);
  // One definition, that of the requested goods, supplies both title and currency; the goods id
  // sent on is still the one in the reply.
  auto def = DefinitionOr(goodsID, kept, StoreName::HuaWei);
  if (!def) return;
  SDKManagerNew::Pay(NativeRequest(e, *def, *def, price));
}

// --- UC -----------------------------------------------------------------------------------------------

void UCPayClass::Init() {
  PayInterface::Init();
  if (!SDKManager::IncludeThePayPlatform(StoreName::UC)) return;
  engine::Debug::Log("=========UC PayClass Init===========");
  ListenPrePay();
  // Needed by the time-out in OnPrePay: without this subscription each pay would be reported as
  // unanswered after 5 s.
  ListenOutcomes();
}

void UCPayClass::Pay(const PayInfo& request) {
  payInfo = request;
  userID = request.userID.value_or("");
  goodsID = request.goodsID.value_or("");
  price = request.price;
  engine::Debug::Log("send UC----message-----" + goodsID);
  RequestOrder(request, StoreName::UC);
}

void UCPayClass::OnPrePay(const PrePayReply& e) {
  if (!TakeReply(e, StoreName::UC, true)) return;
  engine::Debug::LogWarning("OnPrePay=========：" + e.prepay_id + "=partnerId==");
  if (e.code != 0) return ReportFailure(payInfo, StoreName::UC, e.e.empty() ? "PrePay Refused" : e.e);
  auto def = DefinitionOr(goodsID, payInfo, StoreName::UC);
  if (!def) return;
  // Starting the time-out clears payResponse, so it comes before the native pay; the other way
  // round, an outcome raised during Pay would be wiped and a failure reported later. It also comes
  // after the definition check, so a request already failed there gets no second report.
  StartLongTimeNoResponse(payInfo, StoreName::UC);
  SDKManagerNew::Pay(NativeRequest(e, *def, *def, price));
}

// --- 4399, OPPO, the defaults -----------------------------------------------------------------------

void P4399PayClass::Init() {
  PayInterface::Init();
  if (!SDKManager::IncludeThePayPlatform(StoreName::m4399)) return;
  engine::Debug::Log("=========4399 PayClass Init===========");
  // Outcomes are enough here, as no server order is requested and no reply is awaited.
  ListenOutcomes();
}

void P4399PayClass::Pay(const PayInfo& request) {
  // Started first for the same reason as in UC: the reset of payResponse must not erase an outcome
  // raised during the native pay.
  StartLongTimeNoResponse(request, StoreName::m4399);
  payInfo = request;
  SDKManagerNew::Pay(request);
}

// Contacts neither the game server nor the SDK; PayCallBack runs before this method returns.
void OppoPayClass::Pay(const PayInfo& request) {
  OnPayInfo info;
  info.isSuccess = true;
  info.goodsId = request.goodsID.value_or("");
  info.goodsName = request.goodsName.value_or("");
  info.price = request.price;
  info.goodsType = request.goodsType;
  info.storeName = StoreName::None;
  PayCallBack(info);
}

void DefaultIAPImplement::Pay(const PayInfo& request) {
  engine::Debug::Log("DefaultIAPImplement.Pay :" + request.goodsID.value_or(""));
  OnPayInfo pending;
  pending.isSuccess = true;
  pending.goodsId = request.goodsID.value_or("");
  pending.storeName = StoreName::None;
  pending.goodsType = request.goodsType;
  // The function is tested because this adapter also works without a linked payment service: the
  // record is then skipped and success is still reported. When linked, the record is in place
  // before PayCallBack runs.
  if (PayServerLink::Get().add_pending) PayServerLink::Get().add_pending(pending);
  OnPayInfo info;
  info.isSuccess = true;
  info.goodsId = pending.goodsId;
  info.goodsType = request.goodsType;
  info.storeName = StoreName::None;
  PayCallBack(info);
}


}  // namespace sdk
