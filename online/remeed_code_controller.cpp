/*
 * Sends a code to the server as a JSON message and raises the server's typed reply to subscribers.
 * Request and reply are linked only by the message type, so Init has to run before a reply can be
 * heard.
 */
#include "online/remeed_code_controller.h"

#include "online/type_handler.h"

namespace online {

// The flag keeps repeated calls to a single registration of the reply handler.
void RemeedCodeController::Init() {
  if (s_isInit) return;
  s_isInit = true;
  core::GlobalEvent::AddTypeEvent(TypeHandler<RemeedCodeUse2Client, &RemeedCodeController::OnReply>());
}

void RemeedCodeController::OnReply(const RemeedCodeUse2Client& reply, core::EventArgs) {
  if (OnUserRemeedCode) OnUserRemeedCode.Raise(reply);
}

void RemeedCodeController::UseRemeedCode(const std::string& code) {
  JsonMessageProcessingController::SendMessage(RemeedCodeUse2Server{code});
}

void RemeedCodeController::ResetForTests() {
  if (s_isInit) core::GlobalEvent::RemoveTypeEvent(TypeHandler<RemeedCodeUse2Client, &RemeedCodeController::OnReply>());
  s_isInit = false;
  OnUserRemeedCode.Clear();
}

}  // namespace online
