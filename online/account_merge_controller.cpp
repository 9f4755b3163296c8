/*
 * Binds a further login platform to the current account through the SDK and the server.
 * MergeLoginPlatform starts an SDK login, OnSDKLogin sends the resulting identity to the server,
 * and OnMergeInfo passes the answer to listeners. ConfirmMerge then sends the chosen account, and
 * OnConfirmMerge records the new platform. Init has to run first, since it registers the reply
 * handlers. The list of bound platforms is shared state, requested again after each user login and
 * read by CheckCanUseStore.
 */
#include "online/account_merge_controller.h"

#include <algorithm>

#include "engine/base/application.h"
#include "engine/base/log.h"
#include "online/login_game_controller.h"
#include "online/login_tag.h"
#include "online/type_handler.h"
#include "platform/device_facts.h"
#include "sdk/device_services.h"
#include "sdk/sdk_manager.h"

namespace online {

AccountMergeInfo2Server AccountMergeInfo2Server::GetMessage(sdk::LoginPlatform loginType, const std::string& typeKey,
                                                            const std::string& pw) {
  AccountMergeInfo2Server msg;
  FillLoginIdentity(msg, loginType, typeKey, pw);
  return msg;
}

void AccountMergeController::Init() {
  if (s_isInit) return;
  s_isInit = true;
  core::GlobalEvent::AddTypeEvent(TypeHandler<AccountMergeInfo2Client, &AccountMergeController::OnMergeInfo>());
  core::GlobalEvent::AddTypeEvent(
      TypeHandler<ConfirmMergeExistAccount2Client, &AccountMergeController::OnConfirmMerge>());
  core::GlobalEvent::AddTypeEvent(
      TypeHandler<RequsetAreadyBindPlatform2Client, &AccountMergeController::OnBindPlatforms>());
  LoginGameController::OnUserLogin.Add<&AccountMergeController::OnUserLogin>();
}

void AccountMergeController::OnUserLogin(const UserLogin2Client&) { RequsetAreadyBindPlatform(); }

void AccountMergeController::RequsetAreadyBindPlatform() {
  JsonMessageProcessingController::SendMessage(RequsetAreadyBindPlatform2Server{});
}

// The reply replaces the whole list before listeners run; until it arrives, the previous list
// stays in use.
void AccountMergeController::OnBindPlatforms(const RequsetAreadyBindPlatform2Client& reply, core::EventArgs) {
  areadyBindPlatform = reply.areadyBindPlatforms;
  if (OnRequsetAreadyBindPlatformCallBack) OnRequsetAreadyBindPlatformCallBack.Raise(areadyBindPlatform);
}

// One SDK login at a time: a call made while another is pending is logged and dropped, without
// raising a callback.
void AccountMergeController::MergeLoginPlatform(sdk::LoginPlatform loginPlatform, const std::string& accountID,
                                                const std::string& pw) {
  if (isWaiting) {
    engine::Debug::LogError("AccountMergeController => 等待sdk返回登录信息");
    return;
  }
  isWaiting = true;
  // Listening starts before the login call, so an SDK that answers within that call is still
  // heard.
  sdk::SDKManager::s_loginCallBack.Add<&AccountMergeController::OnSDKLogin>();
  if (loginPlatform != sdk::LoginPlatform::AccountLogin) {
    // Only an account login uses accountID and pw; other platforms get an empty tag.
    sdk::SDKManager::LoginByPlatform(loginPlatform, std::string());
  } else {
    sdk::SDKManager::LoginByPlatform(loginPlatform, LoginTag(accountID, pw));
  }
}

void AccountMergeController::OnSDKLogin(const sdk::OnLoginInfo& info) {
  isWaiting = false;
  // Detached after one result, so that later ordinary logins are not sent to the server as merges.
  sdk::SDKManager::s_loginCallBack.Remove<&AccountMergeController::OnSDKLogin>();
  if (info.isSuccess) {
    JsonMessageProcessingController::SendMessage(
        AccountMergeInfo2Server::GetMessage(info.loginPlatform, info.accountId, info.password));
    return;
  }
  if (OnConfirmMergeExistAccountCallback) {
    ConfirmMergeExistAccount2Client failed;
    // A failed SDK login never reaches the server, so a local reply with code -1 tells the
    // listeners. It bypasses OnConfirmMerge and leaves the bound list alone.
    failed.code = -1;
    failed.loginType = info.loginPlatform;
    OnConfirmMergeExistAccountCallback.Raise(failed);
  }
}

void AccountMergeController::OnMergeInfo(const AccountMergeInfo2Client& reply, core::EventArgs) {
  if (reply.code == 0 && reply.mergeAccount) engine::Debug::Log("要绑定的账户已存在：" + reply.mergeAccount->userID);
  // Raised for errors and for replies without an existing account too, so listeners must check
  // code and mergeAccount themselves.
  if (OnMergeAccountExist) OnMergeAccountExist.Raise(reply);
}

void AccountMergeController::ConfirmMerge(bool useCurrentAccount) {
  ConfirmMergeExistAccount2Server msg;
  msg.useCurrentAccount = useCurrentAccount;
  JsonMessageProcessingController::SendMessage(msg);
}

// The list grows only on code 0 with a platform not yet in it, but listeners hear of every
// outcome, after the list is updated.
void AccountMergeController::OnConfirmMerge(const ConfirmMergeExistAccount2Client& reply, core::EventArgs) {
  if (reply.code != 0) {
    engine::Debug::LogError("绑定出错");
  } else if (std::find(areadyBindPlatform.begin(), areadyBindPlatform.end(), reply.loginType) !=
             areadyBindPlatform.end()) {
    engine::Debug::LogError("已包含绑定平台：" + sdk::EnumName(reply.loginType));
  } else {
    areadyBindPlatform.push_back(reply.loginType);
  }
  if (OnConfirmMergeExistAccountCallback) OnConfirmMergeExistAccountCallback.Raise(reply);
}

// False only for a tourist login whose sole bound platform is Tourist. With {Tourist,
// AccountLogin}, or with an empty list, it is true; the size test also keeps front() off an empty
// list.
bool AccountMergeController::CheckCanUseStore(sdk::LoginPlatform loginType) {
  return !(loginType == sdk::LoginPlatform::Tourist && areadyBindPlatform.size() == 1 &&
           areadyBindPlatform.front() == sdk::LoginPlatform::Tourist);
}

void AccountMergeController::ResetForTests() {
  if (s_isInit) {
    core::GlobalEvent::RemoveTypeEvent(TypeHandler<AccountMergeInfo2Client, &AccountMergeController::OnMergeInfo>());
    core::GlobalEvent::RemoveTypeEvent(
        TypeHandler<ConfirmMergeExistAccount2Client, &AccountMergeController::OnConfirmMerge>());
    core::GlobalEvent::RemoveTypeEvent(
        TypeHandler<RequsetAreadyBindPlatform2Client, &AccountMergeController::OnBindPlatforms>());
    LoginGameController::OnUserLogin.Remove<&AccountMergeController::OnUserLogin>();
  }
  // The SDK listener is attached only while waiting, so this must run before isWaiting is reset.
  if (isWaiting) sdk::SDKManager::s_loginCallBack.Remove<&AccountMergeController::OnSDKLogin>();
  s_isInit = false;
  isWaiting = false;
  areadyBindPlatform.clear();
  OnMergeAccountExist.Clear();
  OnConfirmMergeExistAccountCallback.Clear();
  OnRequsetAreadyBindPlatformCallBack.Clear();
}

}  // namespace online
