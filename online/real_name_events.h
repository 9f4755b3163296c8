#pragma once
// The real-name and minor-limit vocabulary: what a purchase may do (PayLimitType), what the server says of
// play time (RealNameLimitType), and the event-bus type events that carry both.

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include <string>

#include "core/events/global_event.h"
#include "sdk/sdk_records.h"

namespace online {

enum class PayLimitType { None = 0, NoRealName = 1, ChildLimit = 2 };
BOOST_DESCRIBE_ENUM(PayLimitType, None, NoRealName, ChildLimit)

enum class RealNameLimitType { NoLimit = 0, NoRealNameMaxTimeLimit = 1, ChildNightLimit = 2, ChildTimeLimit = 3 };
BOOST_DESCRIBE_ENUM(RealNameLimitType, NoLimit, NoRealNameMaxTimeLimit, ChildNightLimit, ChildTimeLimit)

// A purchase asks whether it may go on; answered by CheckPayLimitResultEvent.
struct CheckPayLimitEvent {
  int payAmount = 0;  // cents
  static void Dispatch(int payAmount) { core::GlobalEvent::DispatchTypeEvent(CheckPayLimitEvent{payAmount}); }
};

struct CheckPayLimitResultEvent {
  int payAmount = 0;  // cents, as asked
  PayLimitType payLimitType = PayLimitType::None;
  static void Dispatch(int payAmount, PayLimitType type) {
    core::GlobalEvent::DispatchTypeEvent(CheckPayLimitResultEvent{payAmount, type});
  }
};

// The server's verdict on play time, for the game's windows, which show `describ`.
struct RealNameLimitEvent {
  RealNameLimitType realNameLimitType = RealNameLimitType::NoLimit;
  sdk::RealNameData realNameData;
  std::string describ;

  RealNameLimitEvent() = default;
  // Sets the type from the data by the limit rules, and `describ` to the type's default text when empty.
  explicit RealNameLimitEvent(const sdk::RealNameData& data, std::string describ = "");
  static void Dispatch(const sdk::RealNameData& data, std::string describ = "") {
    core::GlobalEvent::DispatchTypeEvent(RealNameLimitEvent(data, std::move(describ)));
  }
};

}  // namespace online
