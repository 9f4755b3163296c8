/*
 * Keeps the client's login state in step with the server's messages and the connection. Requests
 * only send; the state changes when an answer arrives through the handlers that OnInit hooks up. A
 * login answer with code 0 adds a Player for the session, and a logout answer or a disconnect
 * removes it again.
 */
#include "peernet/login_controller.h"

#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"
#include "peernet/player.h"

namespace peernet {

// Lambdas cannot be compared, so the handler is identified by this object and the method's key.
// OnStop builds the same id again to name what OnInit registered.
MessageHandlerDelegate LoginController::LoginHandler() {
  MessageHandlerDelegate d;
  d.Add(engine::HandlerId{this, engine::FunctionKeyOf<&LoginController::OnLoginEvent>()},
        [this](const NetMessageData& m) { OnLoginEvent(m); });
  return d;
}

MessageHandlerDelegate LoginController::LogoutHandler() {
  MessageHandlerDelegate d;
  d.Add(engine::HandlerId{this, engine::FunctionKeyOf<&LoginController::OnLogoutEvent>()},
        [this](const NetMessageData& m) { OnLogoutEvent(m); });
  return d;
}

void LoginController::OnInit() {
  // Keeps a second OnInit from registering the handlers twice; OnStop clears the flag, so the pair
  // can be repeated.
  if (hooked_) return;
  if (msgManager_) {
    msgManager_->RegisterMsgEvent<Login2Client>(LoginHandler());
    msgManager_->RegisterMsgEvent<Logout2Client>(LogoutHandler());
  }
  if (netManager_)
    netManager_->OnNetConnectStateChange.Add(
        engine::HandlerId{this, engine::FunctionKeyOf<&LoginController::OnNetConnectStateChange>()},
        [this](NetConnectState s, const EDisconnectInfo& i) { OnNetConnectStateChange(s, i); });
  hooked_ = true;
}

void LoginController::OnStop() {
  if (!hooked_) return;
  if (msgManager_) {
    msgManager_->UnregisterMsgEvent<Login2Client>(LoginHandler());
    msgManager_->UnregisterMsgEvent<Logout2Client>(LogoutHandler());
  }
  if (netManager_)
    netManager_->OnNetConnectStateChange.Remove(
        engine::HandlerId{this, engine::FunctionKeyOf<&LoginController::OnNetConnectStateChange>()});
  hooked_ = false;
}

void LoginController::LoginByAccount(const std::string& key, const std::string& password) {
  // Stored before the send, so ReLogin can retry even when this attempt fails. The plain password
  // is kept because each attempt wraps it anew with a fresh key.
  key_ = key;
  password_ = password;
  Login2Server msg;
  msg.loginType = LoginType::Account;
  msg.key = key;
  msg.password = LoginPassword::Wrap(password);
  const bool sent = netManager_ && netManager_->Send(msg);
  engine::Debug::Log(std::string("Send Res:") + (sent ? "True" : "False"));
}

void LoginController::ReLogin() {
  if (key_.empty()) {
    engine::Debug::LogError("No record key password to login!");
    return;
  }
  LoginByAccount(key_, password_);
}

// Only asks: isLogin_ and the player stay as they are until the answer or a disconnect.
void LoginController::Logout() {
  if (isLogin_ && netManager_) netManager_->Send(Logout2Server{});
}

void LoginController::OnLoginEvent(const NetMessageData& data) {
  auto msg = data.GetMessage<Login2Client>();
  if (!msg) return;
  if (msg->code == 0) {
    isLogin_ = true;
    auto player = std::make_shared<Player>(data.session);
    player->playerID = msg->playerID.empty() ? "001" : msg->playerID;
    player->AddData(msg->appData);
    PlayerManager::AddPlayer(player);
  }
  // Raised for refusals too, so listeners must check the code. On success the player is already
  // registered and IsLogin() is true.
  Onlogin(*msg);
  engine::Debug::Log("登录返回:" + std::to_string(msg->code));
}

void LoginController::OnLogoutEvent(const NetMessageData& data) {
  engine::Debug::Log("客户端接收登出");
  if (!isLogin_) return;
  auto msg = data.GetMessage<Logout2Client>();
  // Listeners run before the removal and so can still look up the player. A message that cannot be
  // read is replaced by a default one.
  OnLogout(msg ? *msg : Logout2Client{});
  RemoveOwnPlayer();
}

void LoginController::OnNetConnectStateChange(NetConnectState state, const EDisconnectInfo&) {
  if (state == NetConnectState::DisConnected) RemoveOwnPlayer();
}

void LoginController::RemoveOwnPlayer() {
  if (!netManager_) return;
  const SessionPtr session = netManager_->GetSession();
  if (!session) return;
  if (auto player = PlayerManager::GetPlayer(session)) PlayerManager::RemovePlayer(player);
  isLogin_ = false;
}

void RegisterLoginController() {
  RegisterLoginMessages();
  engine::TypeRegistry::Instance().Register<LoginController>();
}

}  // namespace peernet
