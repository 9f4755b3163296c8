/*
 * Takes a purchase from the goods id to the store SDK. Pay checks the login and the goods and
 * settles on a payment platform; the choice is parked in m_purchase while the pay-limit check
 * runs, and the answer event either refuses the purchase or passes it to the SDK. Refusals and
 * verification results leave through HandOver to OnPayCallBack. EventAdd must have run for the
 * login, the limit answer and the verification results to arrive, and Init for a platform choice
 * raised through the callback to be heard.
 */
#include "online/store_pay_controller.h"

#include "core/json/json_utils.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "online/error_code_define.h"
#include "online/login_game_controller.h"
#include "online/pay_re_send.h"
#include "online/payment_verification.h"
#include "online/real_name_manager.h"
#include "sdk/pay_server_link.h"
#include "sdk/sdk_manager.h"

namespace online {

namespace {

// On other platforms Pay asks for no choice and goes on with an empty platform.
bool ChoosesPlatform() {
  const auto p = engine::Application::Platform();
  return p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::WindowsEditor;
}

// Copies the server's reply into the SDK side's own struct, so listeners on the link need not know
// the message type.
void OnPrePayReply(const PrePay2Client& reply, core::EventArgs) {
  sdk::PrePayReply r{reply.code, reply.e, reply.storeName, reply.goodsID, reply.prepay_id, reply.mch_orderID};
  sdk::PayServerLink::OnPrePay.Raise(r);
}

// Connects the SDK layer's pay link to the services here: requests for a prepay and the
// bookkeeping of pending payments go out through the hooks, and prepay replies come back as
// OnPrePay.
void LinkPayAdapters() {
  auto& link = sdk::PayServerLink::Get();
  link.send_prepay = [](sdk::StoreName store, const std::string& goodsID) { PrePay2Service::SendPrePayMsg(store, goodsID); };
  link.add_pending = [](const sdk::OnPayInfo& info) { PayReSend::Instance().AddPrePayID(info); };
  link.clear_pending = [](const std::string& id) { PayReSend::Instance().ClearPrePayID(id); };
  core::TypeEventHandle<PrePay2Client> h;
  h.Add<&OnPrePayReply>();
  core::GlobalEvent::AddTypeEvent(h);
}

// The result is dropped on purpose of the signature: listeners learn that a purchase has ended,
// not how.
void TellAdapters(const PayResult&) { sdk::PayServerLink::OnPurchaseOutcome.Raise(); }

}  // namespace

int StorePayController::PayAmount(float price) {
  const float cents = price * 100.0f;  // single precision on purpose: 4.99 gives 498
  return static_cast<int>(cents);
}

void StorePayController::EventAdd() {
  // A second pass would subscribe the handlers again and deliver each result twice.
  if (s_eventAdded) return;
  s_eventAdded = true;
  PaymentVerificationManager::Init(std::make_shared<NetworkVerificationImplement>());
  PaymentVerificationManager::onVerificationResultCallBack.Add<&StorePayController::HandOver>();
  LoginGameController::OnUserLogin.Add<&StorePayController::OnUserLogin>();
  core::TypeEventHandle<CheckPayLimitResultEvent> limit;
  limit.Add<&StorePayController::OnCheckPayLimitResult>();
  core::GlobalEvent::AddTypeEvent(limit);
  LinkPayAdapters();
  OnPayCallBack.Add<&TellAdapters>();
}

void StorePayController::OnUserLogin(const UserLogin2Client& reply) {
  // A failed login leaves user as it was; Pay refuses for as long as it is empty.
  if (reply.code == ErrorCodeDefine::Success) user = reply.user;
}

void StorePayController::Init(const std::vector<std::shared_ptr<sdk::LocalizedGoodsInfo>>& definitions) {
  // A list that cannot be written as JSON is passed to the SDK as an empty array.
  const std::string text = core::JsonUtils::ToJson(definitions).value_or("[]");
  engine::Debug::Log("商店初始化：" + text);
  // Copies the pointers, not the goods, so a price text stored later by OnGoodsInfo also shows in
  // the caller's objects.
  productDefinitions = definitions;
  engine::Debug::Log("支付商店初始化");
  engine::Guarded("StorePayController Init ExtraInit ", [&] { sdk::SDKManager::ExtraInit(sdk::SDKType::Pay, std::nullopt, text); });
  PayReSend::Instance().ReSendPay();
  if (!s_initSubscribed) {  // a second Init must not make one choice pay twice
    s_initSubscribed = true;
    OnSelectPayPlatformCallBack.Add<&StorePayController::OnOnSelectPayPlatform>();
    sdk::SDKManager::s_goodsInfoCallBack.Add<&StorePayController::OnGoodsInfo>();
  }
}

// Looks through the list given to Init, skips null entries and returns the first match, or null.
std::shared_ptr<sdk::LocalizedGoodsInfo> StorePayController::GetGoodsInfo(const std::string& goodID) {
  for (const auto& g : productDefinitions)
    if (g && g->goodsID == goodID) return g;
  return nullptr;
}

void StorePayController::OnGoodsInfo(const sdk::GoodsInfoFromSDK& info) {
  auto goods = GetGoodsInfo(info.goodsId);
  // The SDK may report goods that are not in the list; they are ignored.
  if (!goods) return;
  engine::Debug::LogWarning("GetGoodsInfoFromSDK =====id:" + info.goodsId + "=====price:" + info.localizedPriceString);
  goods->localizedPriceString = info.localizedPriceString;
}

void StorePayController::Report(const PayResult& result) { HandOver(result); }

// The common way out for refusals made in this class and, through the subscription in EventAdd,
// for results of the payment verification.
void StorePayController::HandOver(const PayResult& result) {
  engine::Debug::Log("支付返回：" + std::to_string(result.code));
  if (OnPayCallBack) OnPayCallBack.Raise(result);
}

// Each early return reports a result first, so a caller waiting on OnPayCallBack is not left
// without an answer.
void StorePayController::Pay(const std::string& goodID) {
  if (!user) {
    engine::Debug::LogError("未登录，不能支付！");
    Report(PayResult(ErrorCodeDefine::StroePay_NoLogin, goodID, "No login!"));
    return;
  }
  // Asks the SDK rather than productDefinitions, so goods passed to Init but unknown to the store
  // are refused.
  std::shared_ptr<sdk::LocalizedGoodsInfo> goods = sdk::SDKManager::GetGoodsInfo(goodID, "");
  if (!goods) {
    engine::Debug::LogError("StorePayController Pay: the store knows no goods " + goodID);
    Report(PayResult(PayResult::NoGoodsInfo, goodID, "No Goods Info"));
    return;
  }
  if (!ChoosesPlatform()) {
    // An empty platform rather than null, because OnOnSelectPayPlatform takes null to mean that
    // nothing was chosen.
    const sdk::PayPlatformInfo none("", "");
    OnOnSelectPayPlatform(goods, &none);
    return;
  }
  const std::vector<sdk::PayPlatformInfo> platforms = sdk::SDKManager::GetAllPayPlatformInfos();
  // With a single platform there is nothing to choose, so the player is not asked.
  if (platforms.size() == 1) {
    OnOnSelectPayPlatform(goods, &platforms[0]);
  } else if (platforms.empty()) {
    Report(PayResult(PayResult::NoPayPlatform, goodID, "No Pay Platform"));
    engine::Debug::LogError("SelectPayPlatform error: no Pay Platform ->" +
                            sdk::SDKManager::GetProperties("StoreName", std::string("--")).value_or("--"));
  } else if (NeedSelectPayPlatformCallBack) {
    // Pay ends here; the purchase goes on when the listener raises OnSelectPayPlatformCallBack
    // with the player's choice.
    NeedSelectPayPlatformCallBack.Raise(*goods, platforms);
  } else {
    engine::Debug::LogError(
        "请监听 StorePayController.NeedSelectPayPlatformCallBack , 并在回调时打开选择支付方式的界面。 玩家选择支付方式后， "
        "再调用StorePayController.OnSelectPayPlatformCallBack 通知框架");
    engine::Debug::LogError("为了不卡住流程， 暂时默认调用第一个支付方式");
    // The fallback choice takes the same path as a player's. The callback is empty when Init has
    // not subscribed and nobody else has, and then the purchase is refused.
    if (OnSelectPayPlatformCallBack) {
      OnSelectPayPlatformCallBack.Raise(goods, &platforms[0]);
    } else {
      Report(PayResult(PayResult::PayPlatformCallBackNull, goodID, "Pay Platform CallBack Null"));
      engine::Debug::LogError("OnSelectPayPlatformCallBack error: null");
    }
  }
}

// The platform is a pointer so that null can stand for no choice; it is copied into m_purchase, so
// it need only live for this call.
void StorePayController::OnOnSelectPayPlatform(const std::shared_ptr<sdk::LocalizedGoodsInfo>& goodsInfo,
                                               const sdk::PayPlatformInfo* payPlatform) {
  const std::string goodID = goodsInfo ? goodsInfo->goodsID : "";
  if (payPlatform == nullptr || !goodsInfo) {
    Report(PayResult(PayResult::NoSelectPayPlatform, goodID, "No Select Pay Platform"));
    return;
  }
  // Stored before the check is requested, because the answer handler takes the goods and the
  // platform from here. There is one slot: a second choice made before the answer replaces the
  // first.
  m_purchase = Purchase{goodsInfo, *payPlatform};
  engine::Debug::Log("OnOnSelectPayPlatform SDK： " + payPlatform->SDKName() + " tag:" + payPlatform->payPlatformTag());
  if (core::GlobalEvent::GetEventDispatcher<CheckPayLimitEvent>(false).m_CallBack.Empty()) {
    // Nothing would ever answer: fail now rather than wait for ever.
    m_purchase.reset();
    engine::Debug::LogError("StorePayController: no pay-limit check is running (RealNameManager not started)");
    Report(PayResult(PayResult::NoPayLimitCheck, goodID, "No Pay Limit Check"));
    return;
  }
  // The purchase resumes in OnCheckPayLimitResult.
  RealNameManager::GetInstance().CheckPayLimit(PayAmount(goodsInfo->localizedPrice));
}

void StorePayController::OnCheckPayLimitResult(const CheckPayLimitResultEvent& e, core::EventArgs) {
  engine::Debug::Log("OnCheckPayLimitResult SDK： " + sdk::EnumName(e.payLimitType));
  // An answer with no parked purchase, such as a repeated one, must not start a payment.
  if (!m_purchase) {
    engine::Debug::LogWarning("OnCheckPayLimitResult: no purchase waits for this answer; nothing is paid");
    return;
  }
  // Moved out and cleared before acting on the answer, so that a result callback that starts a new
  // purchase does not have it wiped afterwards.
  const Purchase purchase = std::move(*m_purchase);
  m_purchase.reset();  // used once
  const std::string& goodID = purchase.goods->goodsID;
  switch (e.payLimitType) {
    case PayLimitType::ChildLimit:
      Report(PayResult(PayResult::ChildLimit, goodID, "今日消费已超出未成年限制"));
      return;
    case PayLimitType::NoRealName:
      Report(PayResult(PayResult::NoRealName, goodID, "请完成实名制认证后重试"));
      return;
    case PayLimitType::None: {
      // The goods and platform are those parked at the choice, while the user is read now, with an
      // empty id if there is none.
      sdk::PayInfo info(goodID, purchase.goods->localizedTitle, purchase.platform.payPlatformTag(),
                        sdk::GoodsType::NORMAL, std::string(), purchase.goods->localizedPrice,
                        purchase.goods->isoCurrencyCode, user ? user->userID : std::string(),
                        purchase.platform.SDKName());
      // Only Android names the SDK to pay with; elsewhere the call without a name is used.
      if (engine::Application::Platform() == engine::RuntimePlatform::Android)
        sdk::SDKManager::Pay(purchase.platform.SDKName(), info);
      else
        sdk::SDKManager::Pay(info);
      return;
    }
  }
}

void StorePayController::ResetForTests() {
  user.reset();
  productDefinitions.clear();
  m_purchase.reset();
  // The flags and the callbacks are reset together: with the flags alone, the next EventAdd and
  // Init would add their handlers to lists that still hold them.
  s_eventAdded = false;
  s_initSubscribed = false;
  OnPayCallBack.Clear();
  NeedSelectPayPlatformCallBack.Clear();
  OnSelectPayPlatformCallBack.Clear();
}

}  // namespace online
