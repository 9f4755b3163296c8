/*
 * Answers logins, one adapter per way of signing in, by filling an OnLoginInfo and passing it to
 * LoginCallBack. The account, tourist and Google adapters do so before Login returns, and the
 * WeiXin adapter hands the request to SDKManagerNew instead. Game Center may answer later, from a
 * completion that raises SDKManager's login callback directly.
 */
#include "sdk/login_adapters.h"

#include <memory>

#include "engine/base/log.h"
#include "platform/local_player.h"
#include "sdk/device_services.h"
#include "sdk/sdk_manager.h"
#include "sdk/sdk_manager_new.h"

namespace sdk {

namespace {

// Leaves the login platform unset, since LoginCallBack stamps it.
OnLoginInfo Failure(std::string why, LoginErrorEnum error = LoginErrorEnum::SDKError) {
  OnLoginInfo info;
  info.isSuccess = false;
  info.error = error;
  info.sdkError = std::move(why);
  return info;
}

}  // namespace

void AccountLoginSDKClass::Login(const NullableText& tag) {
  // A null tag becomes an empty text, which has no bar and so takes the failure path below.
  const std::string text = tag.value_or("");
  const std::size_t bar = text.find('|');
  if (bar == std::string::npos) {
    // Nothing to log in with; the caller still waits for an answer.
    engine::Debug::LogError("AccountLoginSDKClass Login: the tag holds no account and password");
    LoginCallBack(Failure("no account and password"));
    return;
  }
  // For "ann|pw|x" bar is 3 and next is 6, so the password has 6 - 3 - 1 = 2 characters, "pw", and
  // the rest is ignored. Without a second bar the password runs to the end of the text.
  const std::size_t next = text.find('|', bar + 1);
  OnLoginInfo info;
  info.isSuccess = true;
  info.accountId = text.substr(0, bar);
  info.password = text.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
  LoginCallBack(std::move(info));
}

void TouristLoginSDKClass::Login(const NullableText&) {
  OnLoginInfo info;
  info.isSuccess = true;
  info.accountId = DeviceUniqueIdentifierHandle::GetUniqueIdentifier();
  LoginCallBack(std::move(info));
}

std::vector<engine::RuntimePlatform> WXLoginSDKClass::GetPlatform() {
  return {engine::RuntimePlatform::Android, engine::RuntimePlatform::WindowsEditor};
}

void WXLoginSDKClass::Login(const NullableText&) {
  // The tag may carry account data: it stays out of the log.
  engine::Debug::LogWarning("WXLoginSDKClass Login");
  SDKManagerNew::Login(std::string("WeiXin"), std::string());
}

std::vector<engine::RuntimePlatform> GameCenterLoginSDKClass::GetPlatform() {
  return {engine::RuntimePlatform::IPhonePlayer, engine::RuntimePlatform::WindowsEditor,
          engine::RuntimePlatform::OSXEditor};
}

void GameCenterLoginSDKClass::Login(const NullableText&) {
  engine::Debug::LogWarning("======GameCenterLoginSDKClass==========登录");
  AccessGameCenter();
}

void GameCenterLoginSDKClass::AccessGameCenter() {
  // One answer per login: a player already signed in is answered now and the refresh below stays silent;
  // otherwise the authentication's completion answers.
  auto answered = std::make_shared<bool>(false);
  // Both conditions count: the flag says this process has asked before, the call says a player is
  // signed in now. On the first login the flag is still false, so the completion answers even for
  // a player who is already signed in.
  if (isAuthenticated && platform::LocalPlayer::Authenticated()) {
    OnLoginInfo info;
    info.isSuccess = true;
    info.accountId = platform::LocalPlayer::Id();
    info.nickName = platform::LocalPlayer::Name();
    LoginCallBack(std::move(info));
    *answered = true;
  }
  // The completion may outlive this adapter (a facade reset), so it answers without it.
  platform::LocalPlayer::Authenticate([answered](bool success) {
    engine::Debug::LogWarning(std::string("=========GameCenter Callback==========") + (success ? "True" : "False"));
    // The flag is held through a shared pointer, so it can still be read after AccessGameCenter
    // has returned.
    if (*answered) return;
    OnLoginInfo info;
    info.isSuccess = success;
    if (success) {
      info.accountId = platform::LocalPlayer::Id();
      info.nickName = platform::LocalPlayer::Name();
    } else {
      info.error = LoginErrorEnum::GameCenterNotOpen;
    }
    // Set by hand because this path does not pass through LoginCallBack, which would otherwise
    // stamp it.
    info.loginPlatform = LoginPlatform::Apple;
    if (SDKManager::s_loginCallBack) SDKManager::s_loginCallBack.Raise(info);
  });
  engine::Debug::LogWarning(std::string("=========GameCenter authenticated==========") +
                            (platform::LocalPlayer::Authenticated() ? "True" : "False"));
  // Set whatever the outcome. After a refused sign-in the next login still waits for the
  // completion, because Authenticated() is then false.
  isAuthenticated = true;
}

void GoogleLogin::Login(const NullableText&) {
  engine::Debug::LogError("GoogleLogin Login: no Google sign-in on this build");
  LoginCallBack(Failure("Google sign-in unavailable"));
}

}  // namespace sdk
