#pragma once
// LoginService: answers Login2Server and Logout2Server and keeps PlayerManager in step with the
// sessions. The credential check is a PlayerLoginHandlerBase that the application sets; without one
// every login is refused with 101.
//
// Answer codes: 0 accepted; 100 already logged in; 101 no login handler; 102 (the console's) wrong key
// or password; 103 the player id is already online; 104 the password did not unwrap; others as the
// handler returns them.

#include <memory>
#include <string>

#include "engine/base/multicast.h"
#include "peernet/login_messages.h"
#include "peernet/player.h"
#include "peernet/service_manager.h"

namespace peernet {

class PlayerLoginHandlerBase {
 public:
  virtual ~PlayerLoginHandlerBase() = default;
  // 0 and a new player bound to `session` (its id set) to accept; a non-zero code to refuse. The
  // message's password is already unwrapped.
  virtual std::uint32_t LoginLogic(const Login2Server& msg, const SessionPtr& session, PlayerPtr& player) = 0;
};

class LoginService : public ServiceBase {
 public:
  ~LoginService() override;

  void SetPlayerLoginHandler(std::shared_ptr<PlayerLoginHandlerBase> handler) { playerLoginHandler_ = std::move(handler); }
  void OnStart() override;
  void OnStop() override;

  engine::Multicast<const PlayerPtr&> OnPlayerLogin;
  engine::Multicast<const PlayerPtr&> OnPlayerLoginAfter;
  engine::Multicast<const PlayerPtr&> OnPlayerLogout;

  // What the server tells a logging-in peer about itself; the product name and version come from the
  // application, the bundle identifier is a setting (empty by default).
  static void SetBundleIdentifier(std::string id);

  void OnLoginMsg(const NetMessageData& data);
  void OnLogoutMsg(const NetMessageData& data);
  void OnPeerDisconnected(const SessionPtr& session, const EDisconnectInfo& info);

 private:
  void LogoutAction(const PlayerPtr& player);
  MessageHandlerDelegate LoginHandler();
  MessageHandlerDelegate LogoutHandler();

  std::shared_ptr<PlayerLoginHandlerBase> playerLoginHandler_;
  bool hooked_ = false;
};

BOOST_DESCRIBE_STRUCT(LoginService, (ServiceBase), ())

// Registers LoginService (and the login messages) with the type registry.
void RegisterLoginService();

}  // namespace peernet
