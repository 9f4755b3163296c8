#pragma once
// The login adapters a scheme may name. Each answers a login with exactly one OnLoginInfo through
// LoginInterface::LoginCallBack (which stamps its platform), or hands the login to the Android SDK layer,
// whose answer comes back through the native callback path.

#include <boost/describe/class.hpp>

#include <string>
#include <vector>

#include "sdk/sdk_interface.h"

namespace sdk {

// Account and password: the tag is "account|password[|...]".
class AccountLoginSDKClass : public LoginInterface {
 public:
  LoginPlatform GetLoginPlatform() override { return LoginPlatform::AccountLogin; }
  // A tag without '|' answers a failure.
  void Login(const NullableText& tag) override;
  BOOST_DESCRIBE_CLASS(AccountLoginSDKClass, (LoginInterface), (), (), ())
};

// Guest: the device's unique identifier is the account.
class TouristLoginSDKClass : public LoginInterface {
 public:
  void Init() override { LoginInterface::Init(); }
  LoginPlatform GetLoginPlatform() override { return LoginPlatform::Tourist; }
  void Login(const NullableText& tage) override;
  BOOST_DESCRIBE_CLASS(TouristLoginSDKClass, (LoginInterface), (), (), ())
};

// WeChat, through the Android SDK layer.
class WXLoginSDKClass : public LoginInterface {
 public:
  std::vector<engine::RuntimePlatform> GetPlatform() override;
  LoginPlatform GetLoginPlatform() override { return LoginPlatform::WeiXin; }
  void Login(const NullableText& tage) override;
  BOOST_DESCRIBE_CLASS(WXLoginSDKClass, (LoginInterface), (), (), ())
};

// The platform's local player (Game Center).
class GameCenterLoginSDKClass : public LoginInterface {
 public:
  static inline bool isAuthenticated = false;  // authentication has been asked for once in this process

  void Init() override {}
  std::vector<engine::RuntimePlatform> GetPlatform() override;
  LoginPlatform GetLoginPlatform() override { return LoginPlatform::Apple; }
  void Login(const NullableText& tage) override;
  BOOST_DESCRIBE_CLASS(GameCenterLoginSDKClass, (LoginInterface), (), (), ())

 private:
  void AccessGameCenter();
};

// Google sign-in has no native side here: every login answers a failure.
class GoogleLogin : public LoginInterface {
 public:
  std::string appid;
  std::string apppkey;
  void Init() override { LoginInterface::Init(); }
  void Login(const NullableText& tag) override;
  BOOST_DESCRIBE_CLASS(GoogleLogin, (LoginInterface), (appid, apppkey), (), ())
};

}  // namespace sdk
