// The binary protocol's receive side over untrusted bytes: chunks (sizes from the input) go through a small
// receive ring, so frames wrap its end, and every whole frame is decoded by schemas with every field kind,
// lists, nesting and a recursive type. Nothing may crash, over-read or hang; what is delivered is a message
// of a known type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/base/log.h"
#include "online/protocol_network_service.h"

namespace {

constexpr const char* kSchemas = R"(
message Position {
    required int16 x = 1;
    required int16 y = 2;
}
message Reward {
    required int8 rewardType = 1;
    required string key = 2;
    required int32 number = 3;
}
message TreeNode {
    required string name = 1;
    repeated TreeNode children = 2;
}
message m_Ping_c {
    required int32 time = 1;
    required double serverTime = 2;
}
message m_All_c {
    required string s = 1;
    required int32 i = 2;
    required int16 h = 3;
    required int8 b = 4;
    required bool f = 5;
    required double d = 6;
    required Position p = 7;
    repeated string ls = 8;
    repeated int32 li = 9;
    repeated int16 lh = 10;
    repeated int8 lb = 11;
    repeated bool lf = 12;
    repeated double ld = 13;
    repeated Reward lr = 14;
}
message m_Tree_c {
    required TreeNode root = 1;
}
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static online::ProtocolNetworkService* service = [] {
    engine::Debug::SetConsoleEcho(false);
    online::ProtocolNetworkService::RingSize = 70000;  // just above the longest frame: the wrap is frequent
    auto* s = new online::ProtocolNetworkService();
    s->InitFromTexts(kSchemas, "1203,Ping\n1,All\n2,Tree\n");
    s->m_messageCallBack = [](online::NetWorkMessage m) {
      if (m.m_MessageType != "Ping" && m.m_MessageType != "All" && m.m_MessageType != "Tree") std::abort();
    };
    return s;
  }();
  if (size < 1) return 0;
  const std::size_t step = 1 + data[0] * 7;
  service->Connect();  // no transport: only empties the ring
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  while (!rest.empty()) {
    const std::size_t n = rest.size() < step ? rest.size() : step;
    int offset = 0;
    service->SpiltMessage(rest.first(n), offset, static_cast<int>(n));
    rest = rest.subspan(n);
  }
  return 0;
}
