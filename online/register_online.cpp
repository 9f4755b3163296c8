#include "online/register_online.h"

#include "core/input/input_manager.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/load_hooks.h"
#include "sdk/sdk_adapter_table.h"
#include "sdk/sdk_manager.h"
#include "online/json_network_service.h"
#include "online/account_merge_controller.h"
#include "online/announcement_controller.h"
#include "online/client_report_class.h"
#include "online/general_game_shop_controller.h"
#include "online/kcp_service.h"
#include "online/remeed_code_controller.h"
#include "online/report_controller.h"
#include "online/sms_controller.h"
#include "online/login_game_controller.h"
#include "online/login_messages.h"
#include "online/real_name_manager.h"
#include "online/real_name_messages.h"
#include "online/network_events.h"
#include "online/pay_messages.h"
#include "online/store_pay_controller.h"
#include "online/ping_gui.h"
#include "online/test_ip.h"
#include "online/protocol_network_service.h"
#include "online/socket_service.h"

namespace online {

void RegisterOnlineTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<INetworkInterface>();
  registry.Register<JsonNetworkService>();
  registry.Register<ProtocolNetworkService>();
  registry.Register<ProtocolService>();
  registry.Register<SocketBase>();
  registry.Register<SocketService>();
  registry.Register<KCPService>();
  registry.Register<PingGUI>();  // developer panels, added to scenes by name
  registry.Register<TestIP>();
  registry.Register<InputNetworkMessageEvent>();
  registry.Register<InputNetworkConnectStatusEvent>();
  core::InputManager::RegisterEventType<InputNetworkMessageEvent>();
  core::InputManager::RegisterEventType<InputNetworkConnectStatusEvent>();
  RegisterOnlineMessages();
}

void RegisterOnlineMessages() {
  MessageRegistry::Register<UserLogin2Client>();
  MessageRegistry::Register<UserLogout2Client>();
  MessageRegistry::Register<UserRegister2Client>();
  MessageRegistry::Register<RequestRealNameState2Client>();
  MessageRegistry::Register<RequsetAreadyBindPlatform2Client>();
  MessageRegistry::Register<AccountMergeInfo2Client>();
  MessageRegistry::Register<ConfirmMergeExistAccount2Client>();
  MessageRegistry::Register<AnnouncementContent2Client>();
  MessageRegistry::Register<RemeedCodeUse2Client>();
  MessageRegistry::Register<ReplySendSMS2Client>();
  MessageRegistry::Register<PrePay2Client>();
  MessageRegistry::Register<StoreBuyGoods2Client>();
  MessageRegistry::Register<GeneralShopTableData2Client>();
  MessageRegistry::Register<GeneralShopTableDataComplete2Client>();
  MessageRegistry::Register<UpdateGeneralShopInfo2Client>();
  MessageRegistry::Register<GeneralShopBuyGoods2Client>();
}

void RegisterOnlineServices() {
  RegisterOnlineTypes();
  // The SDK facade's Init starts the real-name manager (its last step).
  sdk::SDKManager::Slots().real_name_manager_start = [] { RealNameManager::GetInstance().Init(); };
  sdk::SdkAdapterTable::Add<ClientReportClass>();
  using engine::LoadStage;
  engine::RegisterLoadHook(LoadStage::AfterFirstScene, "LoginGameController.Init", &LoginGameController::Init);
  engine::RegisterLoadHook(LoadStage::AfterFirstScene, "AccountMergeController.Init", &AccountMergeController::Init);
  engine::RegisterLoadHook(LoadStage::AfterFirstScene, "AnnouncementController.Init", &AnnouncementController::Init);
  engine::RegisterLoadHook(LoadStage::AfterFirstScene, "RemeedCodeController.Init", &RemeedCodeController::Init);
  engine::RegisterLoadHook(LoadStage::AfterFirstScene, "StaticReportController.Init", &StaticReportController::Init);
  engine::RegisterLoadHook(LoadStage::AfterFirstScene, "StorePayController.EventAdd", &StorePayController::EventAdd);
  engine::RegisterLoadHook(LoadStage::AfterFirstScene, "GeneralGameShopController.Init",
                           &GeneralGameShopController::Init);
}

}  // namespace online
