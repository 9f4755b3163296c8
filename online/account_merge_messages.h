#pragma once
// The messages of account binding and merge.

#include <boost/describe/class.hpp>

#include <optional>
#include <string>
#include <vector>

#include "core/events/global_event.h"
#include "online/json_message.h"
#include "online/login_messages.h"
#include "sdk/sdk_types.h"

namespace online {

struct RequsetAreadyBindPlatform2Server {
  BOOST_DESCRIBE_CLASS(RequsetAreadyBindPlatform2Server, (), (), (), ())
};

class RequsetAreadyBindPlatform2Client : public MessageClassInterface {
 public:
  std::vector<sdk::LoginPlatform> areadyBindPlatforms;
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(RequsetAreadyBindPlatform2Client, (MessageClassInterface), (areadyBindPlatforms), (), ())
};

struct AccountMergeInfo2Server {
  sdk::LoginPlatform loginType = sdk::LoginPlatform::AccountLogin;
  std::string typeKey;  // account id on that platform
  std::string pw;       // masked in every log
  std::string platform;
  std::string deviceUniqueIdentifier;
  std::string deviceSystemLanguage = "Unknown";

  // A request with the device fields of this device filled in.
  static AccountMergeInfo2Server GetMessage(sdk::LoginPlatform loginType, const std::string& typeKey,
                                            const std::string& pw);
  BOOST_DESCRIBE_CLASS(AccountMergeInfo2Server, (), (loginType, typeKey, pw, platform, deviceUniqueIdentifier, deviceSystemLanguage), (), ())
};

class AccountMergeInfo2Client : public CodeMessageBase {
 public:
  bool alreadyExistAccount = false;
  std::optional<User> mergeAccount;  // the account that already exists, when one does
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(AccountMergeInfo2Client, (CodeMessageBase), (alreadyExistAccount, mergeAccount), (), ())
};

struct ConfirmMergeExistAccount2Server {
  bool useCurrentAccount = true;
  BOOST_DESCRIBE_CLASS(ConfirmMergeExistAccount2Server, (), (useCurrentAccount), (), ())
};

class ConfirmMergeExistAccount2Client : public CodeMessageBase {
 public:
  sdk::LoginPlatform loginType = sdk::LoginPlatform::AccountLogin;  // the platform that was bound
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(ConfirmMergeExistAccount2Client, (CodeMessageBase), (loginType), (), ())
};

}  // namespace online
