/*
 * Turns login and logout messages and lost connections into changes of PlayerManager and into the
 * three player events. OnStart subscribes to the message and network managers and OnStop undoes
 * it, both guarded by hooked_. A login runs through OnLoginMsg, which settles on one answer code,
 * sends it, and adds the player only for code 0. A logout message and a disconnect both end in
 * LogoutAction. The bundle identifier is shared by the whole process and has its own lock.
 */
#include "peernet/login_service.h"

#include <mutex>

#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"
#include "peernet/network_managers.h"

namespace peernet {
namespace {

std::mutex& BundleLock() {
  static std::mutex lock;  // guards BundleId()
  return lock;
}
std::string& BundleId() {
  static std::string id;
  return id;
}

}  // namespace

void LoginService::SetBundleIdentifier(std::string id) {
  std::lock_guard lock(BundleLock());
  BundleId() = std::move(id);
}

// The subscribed lambdas hold a raw this, so they must be gone before the object is. After an
// earlier OnStop this does nothing.
LoginService::~LoginService() { OnStop(); }

MessageHandlerDelegate LoginService::LoginHandler() {
  MessageHandlerDelegate d;
  // The id pairs this object with the method. OnStop builds a second delegate with the same id,
  // and that is how the first one is found and removed.
  d.Add(engine::HandlerId{this, engine::FunctionKeyOf<&LoginService::OnLoginMsg>()},
        [this](const NetMessageData& m) { OnLoginMsg(m); });
  return d;
}

MessageHandlerDelegate LoginService::LogoutHandler() {
  MessageHandlerDelegate d;
  d.Add(engine::HandlerId{this, engine::FunctionKeyOf<&LoginService::OnLogoutMsg>()},
        [this](const NetMessageData& m) { OnLogoutMsg(m); });
  return d;
}

void LoginService::OnStart() {
  if (hooked_) return;
  if (msgManager_) {
    msgManager_->RegisterMsgEvent<Login2Server>(LoginHandler());
    msgManager_->RegisterMsgEvent<Logout2Server>(LogoutHandler());
  }
  if (netManager_)
    netManager_->OnPeerDisconnected.Add(
        engine::HandlerId{this, engine::FunctionKeyOf<&LoginService::OnPeerDisconnected>()},
        [this](const SessionPtr& s, const EDisconnectInfo& i) { OnPeerDisconnected(s, i); });
  // Set even when a manager was absent, so both must be in place before the first start: a later
  // OnStart returns early until OnStop has run.
  hooked_ = true;
}

void LoginService::OnStop() {
  if (!hooked_) return;
  if (msgManager_) {
    msgManager_->UnregisterMsgEvent<Login2Server>(LoginHandler());
    msgManager_->UnregisterMsgEvent<Logout2Server>(LogoutHandler());
  }
  if (netManager_)
    netManager_->OnPeerDisconnected.Remove(
        engine::HandlerId{this, engine::FunctionKeyOf<&LoginService::OnPeerDisconnected>()});
  hooked_ = false;
}

void LoginService::OnLoginMsg(const NetMessageData& data) {
  engine::Debug::Log("接受到登陆消息!");
  auto msg = data.GetMessage<Login2Server>();
  if (!msg) return;
  // A copy, because the message object is shared with the other handlers of this dispatch and the
  // password is overwritten below.
  Login2Server request = *msg;
  std::uint32_t code = 0;
  if (!request.password.empty()) {
    try {
      request.password = LoginPassword::Unwrap(request.password);
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string("password Decrypt error:\n") + engine::ExceptionText(e));
      // A non-zero code skips the checks below, so the login handler does not see a password that
      // is still wrapped.
      code = 104;
    }
  }
  Login2Client answer;
  answer.appData->serverAppName = engine::Application::ProductName();
  answer.appData->serverAppVersion = engine::Application::Version();
  {
    std::lock_guard lock(BundleLock());
    answer.appData->bundleIdentifier = BundleId();
  }
  PlayerPtr player;
  if (code == 0) {
    // The first failing check decides the code. The session is checked before the handler runs;
    // the player id can only be checked after it, since the handler supplies the player. If
    // LoginLogic returns 102, for example, the answer carries 102 and no player id.
    if (PlayerManager::IsLogin(data.session)) code = 100;
    else if (!playerLoginHandler_) code = 101;
    else if (const std::uint32_t c = playerLoginHandler_->LoginLogic(request, data.session, player); c != 0) code = c;
    else if (!player) code = 101;  // a handler that accepts must give a player
    else if (PlayerManager::IsLogin(player->playerID)) code = 103;
  }
  answer.code = code;
  if (code == 0) answer.playerID = player->playerID;
  // The answer goes out before the player is added and the events fire, so whatever a subscriber
  // sends to this session is sent after it.
  if (netManager_) netManager_->Send(data.session, answer);
  if (code != 0) return;
  PlayerManager::AddPlayer(player);
  OnPlayerLogin(player);
  OnPlayerLoginAfter(player);
}

void LoginService::OnLogoutMsg(const NetMessageData& data) {
  PlayerPtr player = PlayerManager::GetPlayer(data.session);
  engine::Debug::Log(std::string("服务端接收登出:") + (player ? "Player" : ""));
  LogoutAction(player);
}

void LoginService::OnPeerDisconnected(const SessionPtr& session, const EDisconnectInfo&) {
  LogoutAction(PlayerManager::GetPlayer(session));
}

void LoginService::LogoutAction(const PlayerPtr& player) {
  // Makes a logout count once: when a logout message has already removed the player, the
  // disconnect that follows stops here, as does a session that never logged in.
  if (!player || !PlayerManager::IsLogin(player->session())) return;
  PlayerManager::RemovePlayer(player);
  OnPlayerLogout(player);
  if (netManager_) netManager_->Send(player->session(), Logout2Client{});
}

void RegisterLoginService() {
  RegisterLoginMessages();
  engine::TypeRegistry::Instance().Register<LoginService>();
}

}  // namespace peernet
