#pragma once
// The adapter model: one object per configured SDK, each of one kind (login, pay, advert, analytics,
// real-name check, other, share), with the kind's virtual operations and their defaults. The registry
// (sdk/sdk_adapter_table.h) creates adapters by class name and fills their public fields from the scheme;
// every class it may create is described with its bases and public fields.

#include <boost/describe/class.hpp>
#include <string>
#include <vector>

#include "engine/base/application.h"
#include "engine/base/multicast.h"
#include "sdk/sdk_records.h"

namespace sdk {

class SDKInterfaceBase {
 public:
  virtual ~SDKInterfaceBase() = default;
  std::string m_SDKName;  // used by every lookup by name

  virtual void Init() {}
  // The runtime platforms the adapter works on; by default the one the program is running on.
  virtual std::vector<engine::RuntimePlatform> GetPlatform() { return {engine::Application::Platform()}; }
  virtual void ExtraInit(const NullableText& /*tag*/) {}

  BOOST_DESCRIBE_CLASS(SDKInterfaceBase, (), (m_SDKName), (), ())
};

class LoginInterface : public SDKInterfaceBase {
 public:
  void Init() override { SDKInterfaceBase::Init(); }
  virtual LoginPlatform GetLoginPlatform() { return LoginPlatform::Tourist; }
  virtual void Login(const NullableText& /*tag*/) {}
  virtual void LoginOut(const NullableText& /*tag*/) {}
  // Stamps the record with this adapter's platform and hands it to the facade's login handlers (not
  // guarded: a handler's exception reaches the adapter's caller).
  void LoginCallBack(OnLoginInfo info);

  BOOST_DESCRIBE_CLASS(LoginInterface, (SDKInterfaceBase), (), (), ())
};

class PayInterface : public SDKInterfaceBase {
 public:
  // Names the adapter after its store.
  void Init() override;
  // Reads the goods list (the reflection JSON mapper's text of a list of LocalizedGoodsInfo) when the tag
  // holds one, then runs the second hook. A text that cannot be read leaves an empty list.
  void ExtraInit(const NullableText& tag) override;
  virtual StoreName GetStoreName() { return StoreName::None; }
  virtual void ExtraInit() {}  // second hook for subclasses, after the goods list is read
  virtual void Pay(const PayInfo& /*payInfo*/) {}
  // tag: the receipt or order id being confirmed; storeName: the store's text.
  virtual void ConfirmPay(const std::string& /*goodsID*/, const NullableText& /*tag*/,
                          const NullableText& /*storeName*/) {}
  // The first definition of that id, or null.
  virtual std::shared_ptr<LocalizedGoodsInfo> GetGoodsInfo(const std::string& goodsID);
  virtual std::string GetUserID() { return "userID"; }
  virtual GoodsList& GetAllGoodsInfo() { return productDefinitions; }

  void PayCallBack(const OnPayInfo& info);
  // The type of the first definition of that id; none logs an error and gives NORMAL.
  GoodsType GetGoodType(const std::string& goodID);

  BOOST_DESCRIBE_CLASS(PayInterface, (SDKInterfaceBase), (), (), ())

 protected:
  GoodsList productDefinitions;
};

class ADInterface : public SDKInterfaceBase {
 public:
  engine::CallBack m_ADLoadFinish;  // nothing calls it

  void Init() override {}
  virtual void LoadAD(ADType, const NullableText& /*tag*/) {}
  virtual void PlayAD(ADType, const NullableText& /*tag*/) {}
  virtual void CloseAD(ADType, const NullableText& /*tag*/) {}
  virtual bool IsLoaded(ADType, const NullableText& /*tag*/) { return true; }

  BOOST_DESCRIBE_CLASS(ADInterface, (SDKInterfaceBase), (), (), ())
};

// Analytics.
class LogInterface : public SDKInterfaceBase {
 public:
  virtual void Log(const std::string& /*eventID*/, const std::optional<TextMap>& /*data*/) {}
  virtual void LogLogin(const std::string& /*accountID*/, const std::optional<TextMap>& /*data*/) {}
  virtual void LogLoginOut(const std::string& /*accountID*/) {}
  virtual void LogPay(const std::string& /*orderID*/, const std::string& /*goodsID*/, int /*count*/, float /*price*/,
                      const std::string& /*currency*/, const std::string& /*payment*/) {}
  virtual void LogPaySuccess(const std::string& /*orderID*/) {}
  virtual void LogRewardVirtualCurrency(float /*count*/, const std::string& /*reason*/) {}
  virtual void LogPurchaseVirtualCurrency(const std::string& /*goodsID*/, int /*num*/, float /*price*/) {}
  virtual void LogUseItem(const std::string& /*goodsID*/, int /*num*/) {}

  BOOST_DESCRIBE_CLASS(LogInterface, (SDKInterfaceBase), (), (), ())
};

// Real-name and minor-protection checks. Amounts are in the currency's smallest unit (cents).
class RealNameInterface : public SDKInterfaceBase {
 public:
  void Init() override { SDKInterfaceBase::Init(); }
  virtual void OnLogin(const std::string& /*userID*/) {}
  virtual void OnLogout() {}
  virtual RealNameStatus GetRealNameType() { return RealNameStatus::NotNeed; }
  virtual bool IsAdult() { return true; }
  virtual int GetTodayOnlineTime() { return -1; }  // -1: no time available
  virtual void StartRealNameAttestation() {}
  // Answers at once through the facade's pay-limit handlers: never limited.
  virtual void CheckPayLimit(int payAmount);
  virtual void LogPayAmount(int /*payAmount*/) {}
  virtual void RealNameLogoutCallBack();

  BOOST_DESCRIBE_CLASS(RealNameInterface, (SDKInterfaceBase), (), (), ())
};

class OtherSDKInterface : public SDKInterfaceBase {
 public:
  BOOST_DESCRIBE_CLASS(OtherSDKInterface, (SDKInterfaceBase), (), (), ())
};

class ShareInterface : public SDKInterfaceBase {
 public:
  virtual void Share(const std::string& /*content*/) {}
  BOOST_DESCRIBE_CLASS(ShareInterface, (SDKInterfaceBase), (), (), ())
};

// The empty adapters.
class NullSDKInterface : public SDKInterfaceBase {
 public:
  std::string tips = "this is Null SDK interface";
  BOOST_DESCRIBE_CLASS(NullSDKInterface, (SDKInterfaceBase), (tips), (), ())
};

class NullADSDKClass : public ADInterface {
 public:
  void Init() override { ADInterface::Init(); }
  BOOST_DESCRIBE_CLASS(NullADSDKClass, (ADInterface), (), (), ())
};

class NullLogSDKClass : public LogInterface {
 public:
  BOOST_DESCRIBE_CLASS(NullLogSDKClass, (LogInterface), (), (), ())
};

class NullOtherSDKClass : public OtherSDKInterface {
 public:
  BOOST_DESCRIBE_CLASS(NullOtherSDKClass, (OtherSDKInterface), (), (), ())
};

class NullRealNameInterface : public RealNameInterface {
 public:
  BOOST_DESCRIBE_CLASS(NullRealNameInterface, (RealNameInterface), (), (), ())
};

}  // namespace sdk
