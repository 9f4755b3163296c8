#pragma once
// The receive step of one data event: parse the payload as a packet, count it, and hand it to the
// plug-in of its property. This is the body of the stack's receive loop for a data event; it never
// throws, so one bad payload costs only itself and the loop goes on with the next event.
//
// Log lines (NetDebug::LogError): "Parse MsgPackest Error :" + the error for a payload that does not
// parse; "No NetMsgProcessPluginBase By msgProperty:" + the property when no plug-in owns it;
// "ReceveProcess error:" + the error when the plug-in throws (contents that do not decompress).

#include <cstdint>
#include <span>

#include "peernet/net_configuration.h"
#include "peernet/session.h"

namespace peernet {

// True when a plug-in took the packet without an error.
bool ReceivePacket(const NetConfiguration& configuration, const SessionPtr& session,
                   std::span<const std::uint8_t> payload);

}  // namespace peernet
