/*
 * Turns one raw payload into a packet and passes it to the plug-in registered for its property, on
 * the caller's thread. Parsing and processing are guarded separately, so the log tells which of
 * them failed.
 */
#include "peernet/packet_receiver.h"

#include <exception>
#include <string>

#include "engine/base/log.h"
#include "peernet/msg_packest.h"
#include "peernet/net_debug.h"

namespace peernet {

bool ReceivePacket(const NetConfiguration& configuration, const SessionPtr& session,
                   std::span<const std::uint8_t> payload) {
  MsgPackest packest;
  try {
    packest = MsgPackest(configuration.byteOrder(), session, payload);
  } catch (const std::exception& e) {
    NetDebug::LogError("Parse MsgPackest Error :" + engine::ExceptionText(e));
    return false;
  }
  // Counted before the plug-in lookup, so a packet that no plug-in takes is still in the
  // statistics, at its full payload size.
  if (session) session->StatisticReceivePackets(packest.msgProperty, static_cast<std::int64_t>(payload.size()));
  NetMsgProcessPluginBase* plugin = configuration.GetPlugin(packest.msgProperty);
  if (plugin == nullptr) {
    NetDebug::LogError("No NetMsgProcessPluginBase By msgProperty:" + std::to_string(packest.msgProperty));
    return false;
  }
  try {
    plugin->ReceveProcess(packest);
  } catch (const std::exception& e) {
    NetDebug::LogError("ReceveProcess error:" + engine::ExceptionText(e));
    return false;
  }
  return true;
}

}  // namespace peernet
