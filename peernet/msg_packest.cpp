/*
 * Turns received bytes into a packet and outgoing fields into bytes, with the same five-byte
 * header on both sides. The constructor parses and copies the contents, so the packet does not
 * depend on the caller's buffer afterwards.
 */
#include "peernet/msg_packest.h"

#include <stdexcept>
#include <string>

#include "peernet/net_data_reader.h"

namespace peernet {

MsgPackest::MsgPackest(ByteOrder order, SessionPtr from, std::span<const std::uint8_t> data)
    : session(std::move(from)), byteOrder(order) {
  // Five bytes are enough: a bare header passes and gives empty contents.
  if (data.size() <= 4) throw std::runtime_error("消息Data 没有完整的消息头");
  NetDataReader reader(data, order);
  protocolVer = reader.GetByte();
  msgProperty = reader.GetByte();
  isEncryption = reader.GetByte();
  isCompress = reader.GetByte();
  compressType = reader.GetByte();
  const auto rest = reader.GetRemainingBytesSegment();
  contents.assign(rest.begin(), rest.end());
  // A throw here leaves the caller without a packet, although every field has been read.
  if (protocolVer != ProtocolVersion) {
    throw std::runtime_error("消息版本不一致：" + std::to_string(protocolVer) + " Loacal:" +
                             std::to_string(ProtocolVersion));
  }
}

std::vector<std::uint8_t> MsgPackest::Write2Bytes(ByteOrder /*byteOrder*/, std::uint8_t isEncryption,
                                                  std::uint8_t isCompress, std::uint8_t compressType,
                                                  std::uint8_t msgProperty, std::span<const std::uint8_t> contents) {
  std::vector<std::uint8_t> out;
  out.reserve(HeaderSize + contents.size());
  // The push order is the wire order; each header field is one byte, so the byte order argument
  // plays no part.
  out.push_back(ProtocolVersion);
  out.push_back(msgProperty);
  out.push_back(isEncryption);
  out.push_back(isCompress);
  out.push_back(compressType);
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}

}  // namespace peernet
