#pragma once
// The login messages of the game server and the player record they carry. Enumerations travel as the
// names of their values; the runtime platform and the languages are kept as those names directly (the
// language enumeration belongs to the localisation, above this library).

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>

#include "core/events/global_event.h"
#include "online/json_message.h"
#include "sdk/sdk_types.h"

namespace online {

// The fields a login and an account merge both send about the player and the device: the login platform and
// its key, the password, the device id, the platform's name and the system language.
template <class Message>
void FillLoginIdentity(Message& msg, sdk::LoginPlatform loginType, const std::string& typeKey, const std::string& pw);
void FillLoginDevice(std::string& deviceUniqueIdentifier, std::string& platform, std::string& deviceSystemLanguage);

template <class Message>
void FillLoginIdentity(Message& msg, sdk::LoginPlatform loginType, const std::string& typeKey, const std::string& pw) {
  msg.loginType = loginType;
  msg.typeKey = typeKey;
  msg.pw = pw;
  FillLoginDevice(msg.deviceUniqueIdentifier, msg.platform, msg.deviceSystemLanguage);
}

// The server's record of a player.
struct User {
  std::string userID;
  std::string nickName;
  std::string portrait;
  sdk::LoginPlatform loginType = sdk::LoginPlatform::AccountLogin;
  std::string typeKey;  // the platform account key
  std::int64_t playTime = 0;
  std::int32_t totalLoginDays = 0;
  BOOST_DESCRIBE_CLASS(User, (), (userID, nickName, portrait, loginType, typeKey, playTime, totalLoginDays), (), ())
};

struct UserLogin2Server {
  sdk::LoginPlatform loginType = sdk::LoginPlatform::AccountLogin;
  std::string typeKey;  // account id
  std::string pw;       // password or token from the SDK: masked in every log
  std::string platform; // the runtime platform's name
  std::string deviceUniqueIdentifier;
  std::string deviceSystemLanguage = "Unknown";
  std::string clientUseLanguage = "Unknown";
  std::string clientVersion;
  bool reloginState = false;

  // A login message with the device fields of this device filled in.
  static UserLogin2Server GetLoginMessage(sdk::LoginPlatform loginType, const std::string& typeKey,
                                          const std::string& pw);
  BOOST_DESCRIBE_CLASS(UserLogin2Server, (), (loginType, typeKey, pw, platform, deviceUniqueIdentifier, deviceSystemLanguage,
                         clientUseLanguage, clientVersion, reloginState), (), ())
};

class UserLogin2Client : public CodeMessageBase {
 public:
  User user;
  bool newPlayerState = false;
  bool reloginState = false;  // true in the reply to a relogin message
  bool supportCompressMsg = false;
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(UserLogin2Client, (CodeMessageBase), (user, newPlayerState, reloginState, supportCompressMsg),
                       (), ())
};

struct UserLogout2Server {
  BOOST_DESCRIBE_CLASS(UserLogout2Server, (), (), (), ())
};

class UserLogout2Client : public MessageClassInterface {
 public:
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(UserLogout2Client, (MessageClassInterface), (), (), ())
};

// Part of the catalogue; the client sends and reads neither.
struct UserRegister2Server {
  sdk::LoginPlatform loginType = sdk::LoginPlatform::AccountLogin;
  std::string typeKey;
  std::string pw;
  std::string platform;
  BOOST_DESCRIBE_CLASS(UserRegister2Server, (), (loginType, typeKey, pw, platform), (), ())
};

class UserRegister2Client : public CodeMessageBase {
 public:
  sdk::LoginPlatform loginType = sdk::LoginPlatform::AccountLogin;
  std::string typeKey;
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(UserRegister2Client, (CodeMessageBase), (loginType, typeKey), (), ())
};

}  // namespace online
