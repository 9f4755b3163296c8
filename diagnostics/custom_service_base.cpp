/*
 * Connects a console service to logins and to switch messages, and takes it off again. OnInit adds
 * the handlers, OnStop or the destructor removes them, and hooked_ keeps the two in balance. A
 * switch message changes the state first and is then answered from that state.
 */
#include "diagnostics/custom_service_base.h"

#include "diagnostics/console_messages.h"
#include "peernet/network_managers.h"

namespace diag {
namespace {

// Built afresh for both registering and unregistering. Lambdas cannot be compared, so the
// HandlerId, made of the service pointer and the function key, is what identifies the handler;
// both calls must use the same one.
peernet::MessageHandlerDelegate SwitchHandler(CustomServiceBase* self) {
  peernet::MessageHandlerDelegate d;
  d.Add(engine::HandlerId{self, engine::FunctionKeyOf<&CustomServiceBase::OnMsgFunctionSwitch>()},
        [self](const peernet::NetMessageData& m) { self->OnMsgFunctionSwitch(m); });
  return d;
}

}  // namespace

// Covers a service destroyed without OnStop: the handlers capture this and must not outlive it.
CustomServiceBase::~CustomServiceBase() { Unhook(); }

void CustomServiceBase::SetIsOpenFunction(bool open) {
  if (open == isOpenFunction_) return;
  // Stored before the hook runs, so IsOpenFunction already gives the new state inside
  // OnFunctionOpen and OnFunctionClose.
  isOpenFunction_ = open;
  if (open) OnFunctionOpen();
  else OnFunctionClose();
}

void CustomServiceBase::OnInit() {
  if (hooked_) return;
  loginService_ = serviceManager_ ? serviceManager_->Get<peernet::LoginService>() : nullptr;
  if (loginService_) {
    loginService_->OnPlayerLogin.Add(engine::HandlerId{this, engine::FunctionKeyOf<&CustomServiceBase::OnPlayerLogin>()},
                                     [this](const peernet::PlayerPtr& p) {
                                       SendSwitchState2Client(p->session());
                                       OnPlayerLogin(p);
                                     });
    loginService_->OnPlayerLoginAfter.Add(
        engine::HandlerId{this, engine::FunctionKeyOf<&CustomServiceBase::OnPlayerLoginAfterEvent>()},
        [this](const peernet::PlayerPtr& p) { OnPlayerLoginAfterEvent(p); });
  }
  if (msgManager_) msgManager_->RegisterMsgEvent<FunctionSwitch2Server>(SwitchHandler(this));
  // Set even when there is no login service or message manager; Unhook tests each pointer again
  // for that reason.
  hooked_ = true;
}

void CustomServiceBase::OnStop() { Unhook(); }

void CustomServiceBase::Unhook() {
  if (!hooked_) return;
  if (loginService_) {
    loginService_->OnPlayerLogin.Remove(
        engine::HandlerId{this, engine::FunctionKeyOf<&CustomServiceBase::OnPlayerLogin>()});
    loginService_->OnPlayerLoginAfter.Remove(
        engine::HandlerId{this, engine::FunctionKeyOf<&CustomServiceBase::OnPlayerLoginAfterEvent>()});
  }
  if (msgManager_) msgManager_->UnregisterMsgEvent<FunctionSwitch2Server>(SwitchHandler(this));
  hooked_ = false;
}

void CustomServiceBase::SendSwitchState2Client(const peernet::SessionPtr& session) {
  if (!netManager_ || !session) return;
  FunctionSwitch2Client msg;
  msg.functionName = FunctionName();
  msg.isOpenFunction = isOpenFunction_;
  netManager_->Send(session, msg);
}

void CustomServiceBase::OnMsgFunctionSwitch(const peernet::NetMessageData& data) {
  auto msg = data.GetMessage<FunctionSwitch2Server>();
  // Messages are told apart by name alone, so two services with the same FunctionName would both
  // switch and both answer.
  if (!msg || msg->functionName != FunctionName()) return;
  SetIsOpenFunction(msg->isOpenFunction);
  SendSwitchState2Client(data.session);
}

}  // namespace diag
