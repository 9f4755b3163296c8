#pragma once
// LoginController: the client's side of the login. LoginByAccount wraps the password (see
// LoginPassword) and sends Login2Server; the answer registers the client's own player.

#include <functional>
#include <string>

#include "engine/base/multicast.h"
#include "peernet/client_controllers.h"
#include "peernet/login_messages.h"
#include "peernet/network_managers.h"

namespace peernet {

class LoginController : public ClientControllerBase {
 public:
  ~LoginController() override { OnStop(); }

  void OnInit() override;
  void OnStop() override;

  void LoginByAccount(const std::string& key, const std::string& password);
  // Logs in again with the stored credentials; "No record key password to login!" without them.
  void ReLogin();
  void Logout();
  bool IsLogin() const { return isLogin_; }

  engine::Multicast<const Login2Client&> Onlogin;
  engine::Multicast<const Logout2Client&> OnLogout;

  void OnLoginEvent(const NetMessageData& data);
  void OnLogoutEvent(const NetMessageData& data);
  void OnNetConnectStateChange(NetConnectState state, const EDisconnectInfo& info);

 private:
  void RemoveOwnPlayer();
  MessageHandlerDelegate LoginHandler();
  MessageHandlerDelegate LogoutHandler();

  bool isLogin_ = false;
  bool hooked_ = false;
  std::string key_;
  std::string password_;  // kept for ReLogin; never logged
};

BOOST_DESCRIBE_STRUCT(LoginController, (ClientControllerBase), ())

// Registers LoginController (and the login messages) with the type registry.
void RegisterLoginController();

}  // namespace peernet
