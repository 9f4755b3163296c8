// Server tables arrive from outside twice over: as a downloaded table text and inside a key=value service
// reply. Both readers, and the filter over what they give, must take any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/data/data_table_extend.h"
#include "engine/base/log.h"
#include "online/select_network_controller.h"
#include "online/select_network_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Debug::SetConsoleEcho(false);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<std::string> table = online::SelectNetworkController::ReadReply(text, error);
  const std::string* bodies[] = {&text, table ? &*table : nullptr};
  for (const std::string* body : bodies) {
    if (body == nullptr) continue;
    auto rows = core::DataTableExtend::GetTableDatas<online::SelectNetworkData>(*body);
    online::FilterServers(rows, "1.0", 11, "GameCenter");
  }
  return 0;
}
