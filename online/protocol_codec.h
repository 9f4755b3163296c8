#pragma once
// ProtocolCodec: turns a message (type name and dictionary body) into a binary frame of the game server and
// a received frame back into a message, by the schemas of ProtocolSchemas.
//
// Frame, big-endian: u16 L (= body length + 3), u8 (id / 100) & 0xFF, u16 id & 0xFFFF, then the body. The
// body holds the schema's fields in order, without tags: string u16 length + UTF-8; int32, int16, int8,
// bool and double in 4, 2, 1, 1 and 8 bytes; a nested dictionary u32 length + its body. A list is a u16
// count, a u32 (the byte size of the items without their own length fields) and the items.
//
// Received frames are outside input. Every count and length is checked against the bytes that remain and
// against the limits below before anything is allocated, a nested body is read inside its own length, and
// nesting is bounded; a frame that breaks a rule throws ProtocolError with the layered text of the field
// that failed, and nothing else is affected.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json/json_value.h"
#include "online/byte_array.h"
#include "online/network_types.h"
#include "online/protocol_schema.h"

namespace online {

// A message that cannot be encoded, or a frame that cannot be decoded. (No stack trace: hostile frames are
// expected and cheap to refuse.)
class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ProtocolLimits {
  int maxDepth = 32;                 // nested dictionaries inside one another, both directions
  std::size_t maxListCount = 65535;  // items of one received list
};

class ProtocolCodec {
 public:
  static constexpr std::size_t c_headerSize = 5;
  static constexpr std::size_t c_maxBodySize = 0xFFFF - 3;  // 65,532: what L can carry

  ProtocolCodec(std::shared_ptr<const ProtocolSchemas> schemas, ProtocolLimits limits = {})
      : schemas_(std::move(schemas)), limits_(limits) {}

  // The whole frame of a message; throws ProtocolError or engine::Exception with the texts of the send path.
  std::vector<std::uint8_t> BuildFrame(const std::string& messageType, const core::JsonObject& data) const;
  ByteArray GetSendByte(const std::string& messageType, const core::JsonObject& data) const;
  ByteArray GetCustomTypeByte(const std::string& customType, const core::JsonObject& data, int depth = 0) const;
  std::int32_t GetMethodIndex(const std::string& messageType) const;

  // The message of one whole frame (L + 2 bytes); throws ProtocolError.
  NetWorkMessage Analysis(std::span<const std::uint8_t> frame) const;
  core::JsonObject AnalysisData(const std::string& messageType, ByteArray& ba) const;
  core::JsonObject ReadDictionary(const std::string& dictName, ByteArray& ba, int depth) const;

  // Received doubles keep three decimals, rounded down.
  static double FloorToThousandths(double v);

  const ProtocolSchemas& Schemas() const { return *schemas_; }

 private:
  void Encode(std::vector<std::uint8_t>& out, const ProtocolSchema& schema, const std::string& name,
              const core::JsonObject& data, int depth) const;
  // `value` is null when the body lacks the field.
  void WriteField(std::vector<std::uint8_t>& out, const ProtocolField& field, const engine::Value* value, int depth,
                  const std::string*& lastCustom) const;
  // `what` and `name` make the head of the error text (made only on a failure).
  void ReadFields(const ProtocolSchema& schema, ByteArray& ba, core::JsonObject& out, int depth, const char* what,
                  const std::string& name) const;
  engine::Value ReadField(const ProtocolField& field, ByteArray& ba, int depth, const std::string*& lastCustom) const;
  core::JsonObject ReadNested(const ProtocolField& field, ByteArray& ba, int depth) const;

  std::shared_ptr<const ProtocolSchemas> schemas_;
  ProtocolLimits limits_;
};

}  // namespace online
