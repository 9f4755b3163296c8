#pragma once
// CustomServiceBase: a console service with a name and an on/off switch. After a console logs in, each
// service sends it its switch state and then what its OnPlayerLogin sends; once every service has run,
// the OnPlayerLoginAfter hooks follow. A FunctionSwitch2Server for the service's exact name sets the
// switch (hooks run only on a change) and is always answered to the sender.

#include <string>

#include "peernet/login_service.h"
#include "peernet/service_manager.h"

namespace diag {

class CustomServiceBase : public peernet::ServiceBase {
 public:
  ~CustomServiceBase() override;

  bool IsOpenFunction() const { return isOpenFunction_; }
  // On a change: store, then OnFunctionOpen or OnFunctionClose. Clients are not told.
  void SetIsOpenFunction(bool open);

  void OnInit() override;
  void OnStop() override;
  virtual std::string FunctionName() const = 0;
  virtual void OnFunctionClose() = 0;
  virtual void OnFunctionOpen() = 0;
  virtual void OnPlayerLogin(const peernet::PlayerPtr& /*player*/) {}
  virtual void OnPlayerLoginAfter(const peernet::PlayerPtr& /*player*/) {}

  void SendSwitchState2Client(const peernet::SessionPtr& session);
  void OnPlayerLoginAfterEvent(const peernet::PlayerPtr& player) { OnPlayerLoginAfter(player); }
  void OnMsgFunctionSwitch(const peernet::NetMessageData& data);

 protected:
  bool isOpenFunction_ = true;

 private:
  void Unhook();
  peernet::LoginService* loginService_ = nullptr;
  bool hooked_ = false;
};

BOOST_DESCRIBE_STRUCT(CustomServiceBase, (peernet::ServiceBase), ())

}  // namespace diag
