#pragma once
// The play-time request of the real-name feature and the server's reply.

#include <boost/describe/class.hpp>

#include <cstdint>

#include "core/events/global_event.h"
#include "online/json_message.h"
#include "sdk/sdk_types.h"

namespace online {

struct RequestRealNameState2Server {
  sdk::RealNameStatus realNameStatus = sdk::RealNameStatus::NotNeed;
  bool isAdult = true;
  // Builds the request and sends it.
  static void RequestRealName(sdk::RealNameStatus status, bool isAdult);
  BOOST_DESCRIBE_CLASS(RequestRealNameState2Server, (), (realNameStatus, isAdult), (), ())
};

// Carries its own code (not a CodeMessageBase); `code` and `allPlayTime` are not read.
class RequestRealNameState2Client : public MessageClassInterface {
 public:
  std::int32_t code = 0;
  std::int64_t allPlayTime = 0;
  std::int32_t onlineTime = 0;
  bool canPlay = true;
  bool adult = true;
  bool night = false;
  sdk::RealNameStatus realNameStatus = sdk::RealNameStatus::NotNeed;
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(RequestRealNameState2Client, (MessageClassInterface),
                       (code, allPlayTime, onlineTime, canPlay, adult, night, realNameStatus), (), ())
};

}  // namespace online
