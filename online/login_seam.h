#pragma once
// The seam through which the game login reaches the parts of the client that below it: the login
// controller raises OnUserLogin with every login reply it receives (relogins included), and the resend
// queue listens. The controller fills it; until then tests raise replies themselves.

#include <cstdint>
#include <string>

#include "engine/base/multicast.h"

namespace online {

// What the listeners need of a login reply: its result code and the logged-in user's id.
struct LoginReply {
  std::int32_t code = 0;
  std::string userID;
};

struct LoginSeam {
  static inline engine::Multicast<const LoginReply&> OnUserLogin;
};

}  // namespace online
