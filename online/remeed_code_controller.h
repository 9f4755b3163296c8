#pragma once
// RemeedCodeController: a redeem code goes to the server unchanged; its answer (rewards or a 300xx code)
// goes to OnUserRemeedCode.

#include <string>

#include "engine/base/multicast.h"
#include "online/service_messages.h"

namespace online {

class RemeedCodeController {
 public:
  static inline engine::Multicast<const RemeedCodeUse2Client&> OnUserRemeedCode;

  static void Init();
  static void UseRemeedCode(const std::string& code);
  static void ResetForTests();

 private:
  static void OnReply(const RemeedCodeUse2Client& reply, core::EventArgs args);
  static inline bool s_isInit = false;
};

}  // namespace online
