/*
 * Wraps an analytics event in a ClientReport2Server message and sends it; when there is no data,
 * the converter gets a null pointer.
 */
#include "online/client_report_class.h"

#include "online/json_message.h"
#include "online/service_messages.h"

namespace online {

void ClientReportClass::Log(const std::string& eventID, const std::optional<sdk::TextMap>& data) {
  ClientReport2Server msg;
  msg.eventName = eventID;
  msg.datas = KeyValueData::Dictionary2KeyValueDataList(data ? &*data : nullptr);
  JsonMessageProcessingController::SendMessage(msg);
}

}  // namespace online
