#pragma once
// SMSController: asks the game server to send a text message from one of its templates. Only a
// logged-in player may ask; the server decides which templates and numbers it serves. Sets itself up on
// first use. Static; main thread only.

#include <string>
#include <vector>

#include "engine/base/multicast.h"
#include "online/service_messages.h"

namespace online {

class SMSController {
 public:
  static inline engine::Multicast<const ReplySendSMS2Client&> SendResult;

  static void Init();
  static void SendByTemplate(const std::string& internationalTelephoneCode, const std::string& phoneNumber,
                             const std::string& templateID, const std::vector<std::string>& parameters);
  // Country code "86".
  static void SendByTemplate(const std::string& phoneNumber, const std::string& templateID,
                             const std::vector<std::string>& parameters);
  static void ResetForTests();

 private:
  static void OnReply(const ReplySendSMS2Client& reply, core::EventArgs args);
  static inline bool isInit = false;
};

}  // namespace online
