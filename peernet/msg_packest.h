#pragma once
// MsgPackest: one received packet. Every payload the stack hands to its transport is a 5-byte header
// followed by contents:
//
//   offset 0  protocolVer   always 0
//          1  msgProperty   a NetProperty: which plug-in owns the packet
//          2  isEncryption  1 when the contents are encrypted
//          3  isCompress    1 when the contents are compressed
//          4  compressType  the compressor's type (gzip 0); 0 when not compressed
//          5… contents
//
// Any flag value other than 1 means the step was not applied.

#include <cstdint>
#include <span>
#include <vector>

#include "peernet/byte_order.h"
#include "peernet/session.h"

namespace peernet {

struct MsgPackest {
  static constexpr std::uint8_t ProtocolVersion = 0;
  static constexpr int HeaderSize = 5;
  // Where a log line shows a packet, it shows this name.
  static constexpr const char* TypeName = "SimpleNetCore.MsgPackest";

  std::uint8_t protocolVer = 0;
  std::uint8_t msgProperty = 0;
  std::uint8_t isEncryption = 0;
  std::uint8_t isCompress = 0;
  std::uint8_t compressType = 0;
  std::vector<std::uint8_t> contents;
  SessionPtr session;
  ByteOrder byteOrder = ByteOrder::BigEndian;

  MsgPackest() = default;
  // Parses one received payload. Throws std::runtime_error "消息Data 没有完整的消息头" for a payload of 4
  // bytes or less, and "消息版本不一致：<v> Loacal:0" for another protocol version.
  MsgPackest(ByteOrder byteOrder, SessionPtr session, std::span<const std::uint8_t> data);

  // 0, msgProperty, isEncryption, isCompress, compressType, then the contents unchanged. (The parameter
  // order is not the wire order: msgProperty is fifth here and second on the wire.)
  static std::vector<std::uint8_t> Write2Bytes(ByteOrder byteOrder, std::uint8_t isEncryption,
                                               std::uint8_t isCompress, std::uint8_t compressType,
                                               std::uint8_t msgProperty, std::span<const std::uint8_t> contents);
};

}  // namespace peernet
