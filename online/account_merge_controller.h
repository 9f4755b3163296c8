#pragma once
// AccountMergeController: the login platforms bound to the logged-in account, binding one more, and the
// player's choice when that platform's account already exists on the server as another player. Also the
// client-side store gate for guest-only accounts (the server keeps its own rule). Static; main thread only.

#include <vector>

#include "engine/base/multicast.h"
#include "online/account_merge_messages.h"
#include "online/login_messages.h"
#include "sdk/sdk_records.h"

namespace online {

class AccountMergeController {
 public:
  static inline engine::Multicast<const AccountMergeInfo2Client&> OnMergeAccountExist;
  static inline engine::Multicast<const ConfirmMergeExistAccount2Client&> OnConfirmMergeExistAccountCallback;
  static inline engine::Multicast<const std::vector<sdk::LoginPlatform>&> OnRequsetAreadyBindPlatformCallBack;

  static void Init();
  static void RequsetAreadyBindPlatform();
  static std::vector<sdk::LoginPlatform>& GetAreadyBindPlatform() { return areadyBindPlatform; }
  // Starts binding a platform: an SDK login, then the server's answer through OnMergeAccountExist.
  static void MergeLoginPlatform(sdk::LoginPlatform loginPlatform, const std::string& accountID, const std::string& pw);
  static void ConfirmMerge(bool useCurrentAccount);
  // False only for a guest whose one bound platform is the guest login.
  static bool CheckCanUseStore(sdk::LoginPlatform loginType);

  static bool IsWaiting() { return isWaiting; }
  static void ResetForTests();

 private:
  static void OnUserLogin(const UserLogin2Client& reply);
  static void OnSDKLogin(const sdk::OnLoginInfo& info);
  static void OnMergeInfo(const AccountMergeInfo2Client& reply, core::EventArgs args);
  static void OnConfirmMerge(const ConfirmMergeExistAccount2Client& reply, core::EventArgs args);
  static void OnBindPlatforms(const RequsetAreadyBindPlatform2Client& reply, core::EventArgs args);

  static inline std::vector<sdk::LoginPlatform> areadyBindPlatform;
  static inline bool isWaiting = false;
  static inline bool s_isInit = false;
};

}  // namespace online
