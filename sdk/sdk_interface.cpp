/*
 * Implements the default behaviour of the adapter kinds. Results travel back through SDKManager's
 * static callbacks, each tested first so that an unset one is skipped. Pay adapters keep their
 * goods in productDefinitions, which ExtraInit fills from the tag, so the lookups by id find
 * nothing from it until that has run.
 */
#include "sdk/sdk_interface.h"

#include "core/json/json_utils.h"
#include "engine/base/log.h"
#include "sdk/sdk_manager.h"

namespace sdk {

void LoginInterface::LoginCallBack(OnLoginInfo info) {
  // Overwrites whatever platform the caller put in the record; info is a copy, so the caller's own
  // is unchanged.
  info.loginPlatform = GetLoginPlatform();
  if (SDKManager::s_loginCallBack) SDKManager::s_loginCallBack.Raise(info);
}

void PayInterface::Init() {
  SDKInterfaceBase::Init();
  // Replaces a name filled in from the scheme, so after Init the adapter is found by its store's
  // name.
  m_SDKName = EnumName(GetStoreName());
}

void PayInterface::ExtraInit(const NullableText& tag) {
  // A null or empty tag keeps the current list, and the second hook still runs.
  if (tag && !tag->empty()) {
    GoodsList list;
    if (core::JsonUtils::TryFromJson(list, *tag)) {
      productDefinitions = std::move(list);
    } else {
      // The mapper has logged why; an empty list keeps every later lookup safe.
      productDefinitions.clear();
      engine::Debug::LogError("PayInterface ExtraInit: the goods list of " + m_SDKName +
                              " could not be read; it is now empty");
    }
  }
  ExtraInit();
}

std::shared_ptr<LocalizedGoodsInfo> PayInterface::GetGoodsInfo(const std::string& goodsID) {
  for (const auto& info : productDefinitions)
    if (info && info->goodsID == goodsID) return info;
  return nullptr;
}

void PayInterface::PayCallBack(const OnPayInfo& info) {
  if (SDKManager::s_payCallBack) SDKManager::s_payCallBack.Raise(info);
}

GoodsType PayInterface::GetGoodType(const std::string& goodID) {
  for (const auto& info : productDefinitions)
    if (info && info->goodsID == goodID) return info->goodsType;
  engine::Debug::LogError(" pay productDefinitions goodID is not foundid: " + goodID +
                          " count: " + std::to_string(productDefinitions.size()));
  // NORMAL is also a real type, so callers cannot tell an unknown id from the result alone.
  return GoodsType::NORMAL;
}

void RealNameInterface::CheckPayLimit(int payAmount) {
  if (SDKManager::s_payLimitCallBack) SDKManager::s_payLimitCallBack.Raise(false, payAmount);
}

void RealNameInterface::RealNameLogoutCallBack() {
  if (SDKManager::s_RealNameLogoutCallBack) SDKManager::s_RealNameLogoutCallBack.Raise();
}

}  // namespace sdk
