#pragma once
// The message schemas of the binary protocol, read from two packaged texts.
//
// "ProtocolInfo" lists schemas in a small protobuf-like syntax:
//
//   message m_Ping_s {
//       required int32 time = 1;
//       repeated Item items = 2;
//   }
//
// Outside a block, a line holding "message" opens one, named by the word after "message " at the very start
// of the line. Inside, "}" closes it; a line whose first word is "required" adds a single field and
// "repeated" a list field (label, type word, field name); other lines (optional fields, comments) are
// ignored. The type word is int32, int16, int8, string, double or bool, or else the name of another schema
// (a nested dictionary). The words are taken one by one, so a field name such as "stringId" or
// "requiredLevel" never decides the type or the label.
//
// "MethodInfo" holds one "id,TypeName" line per message type.
//
// The schema texts are outside input: a bad line is logged with its number and skipped (ProtocolInfo), or
// refuses the whole table with an engine::Exception naming the line (MethodInfo). The tables do not change
// after they are read, so any thread may read them.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace online {

struct ProtocolField {
  std::int32_t spl = 0;  // repeat code: RT_equired or RT_repeated
  std::string name;
  std::int32_t type = 0;  // TYPE_string ... TYPE_int16
  std::string vp;         // the nested schema's name, for TYPE_custom only
  const std::vector<ProtocolField>* nested = nullptr;  // that schema, once the text is read; null when undefined
};

using ProtocolSchema = std::vector<ProtocolField>;

class ProtocolSchemas {
 public:
  ProtocolSchemas() = default;
  // The fields point at the schemas they nest: a copy would point at the original's.
  ProtocolSchemas(const ProtocolSchemas&) = delete;
  ProtocolSchemas& operator=(const ProtocolSchemas&) = delete;

  static constexpr std::int32_t TYPE_string = 1;
  static constexpr std::int32_t TYPE_int32 = 2;
  static constexpr std::int32_t TYPE_double = 3;
  static constexpr std::int32_t TYPE_bool = 4;
  static constexpr std::int32_t TYPE_custom = 5;
  static constexpr std::int32_t TYPE_int8 = 6;
  static constexpr std::int32_t TYPE_int16 = 7;
  static constexpr std::int32_t RT_equired = 0;
  static constexpr std::int32_t RT_repeated = 1;

  std::unordered_map<std::string, ProtocolSchema> m_protocolInfo;
  std::unordered_map<std::int32_t, std::string> m_methodNameInfo;
  std::unordered_map<std::string, std::int32_t> m_methodIndexInfo;

  // Adds the schemas of the text. Bad lines and repeated blocks are logged; a repeated block keeps the
  // first definition. Nested types that name no schema are logged once the text is read.
  void ReadProtocolInfo(std::string_view content);
  // Adds the ids of the text; throws engine::Exception on a malformed line or a repeated id or name.
  void ReadMethodNameInfo(std::string_view content);

  const ProtocolSchema* Find(std::string_view name) const;
  // The type name of a received 16-bit id; null when none.
  const std::string* TypeOfId(std::int32_t id) const;

  static std::string GetFieldType(std::int32_t code);
  static std::string GetRepeatType(std::int32_t code);
  // The send and receive schema names of a message type: "m_" + type + "_s" / "_c".
  static std::string SendSchema(std::string_view messageType) { return "m_" + std::string(messageType) + "_s"; }
  static std::string ReceiveSchema(std::string_view messageType) { return "m_" + std::string(messageType) + "_c"; }

 private:
  std::unordered_map<std::int32_t, std::string> m_idsOnTheWire;  // by the 16-bit id a frame carries
};

}  // namespace online
