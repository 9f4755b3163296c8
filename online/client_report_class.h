#pragma once
// ClientReportClass: the analytics adapter that reports each event to the game server as
// ClientReport2Server. Only Log reports; the other analytics operations do nothing.

#include <boost/describe/class.hpp>

#include "sdk/sdk_interface.h"

namespace online {

class ClientReportClass : public sdk::LogInterface {
 public:
  void Log(const std::string& eventID, const std::optional<sdk::TextMap>& data) override;
  BOOST_DESCRIBE_CLASS(ClientReportClass, (sdk::LogInterface), (), (), ())
};

}  // namespace online
