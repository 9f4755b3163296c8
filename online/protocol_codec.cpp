#include "online/protocol_codec.h"

#include <charconv>
#include <cmath>

#include "engine/base/log.h"

namespace online {

namespace {

using S = ProtocolSchemas;

[[noreturn]] void Fail(const std::string& what) { throw ProtocolError(what); }

std::string Layer(const std::string& head, const ProtocolField& f, const std::string& custom, const std::exception& e) {
  return head + "<-\nFieldName:->" + f.name + "<-\nFieldType:->" + S::GetFieldType(f.type) + "<-\nRepeatType:->" +
         S::GetRepeatType(f.spl) + "<-\nCustomType:->" + custom + "<-\n" + engine::ExceptionText(e);
}

std::string TypeName(const engine::Value& v) { return std::string(v.TypeName()); }

std::int32_t ParseInt32(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    Fail("->" + std::string(text) + "<- is no 32-bit integer");
  return v;
}

// An integer field's value "through its text": integers in range, integral numbers, and integer texts.
std::int32_t ToInt32(const engine::Value& v) {
  auto in_range = [](auto x) -> std::int32_t {
    if (x < INT32_MIN || x > INT32_MAX) Fail(std::to_string(x) + " is no 32-bit integer");
    return static_cast<std::int32_t>(x);
  };
  if (const auto* i = v.TryGet<std::int32_t>()) return *i;
  if (const auto* i = v.TryGet<std::int64_t>()) return in_range(*i);
  if (const auto* u = v.TryGet<std::uint32_t>()) return in_range(static_cast<std::int64_t>(*u));
  if (const auto* u = v.TryGet<std::uint64_t>()) {
    if (*u > INT32_MAX) Fail(std::to_string(*u) + " is no 32-bit integer");
    return static_cast<std::int32_t>(*u);
  }
  if (const auto* s = v.TryGet<std::string>()) return ParseInt32(*s);
  double d = 0;
  if (const auto* x = v.TryGet<double>()) {
    d = *x;
  } else if (const auto* f = v.TryGet<float>()) {
    d = *f;
  } else {
    Fail("a " + TypeName(v) + " is no integer");
  }
  if (!(d >= INT32_MIN && d <= INT32_MAX) || d != std::floor(d)) Fail(std::to_string(d) + " is no 32-bit integer");
  return static_cast<std::int32_t>(d);
}

bool ToBool(const engine::Value& v) {
  if (const auto* b = v.TryGet<bool>()) return *b;
  Fail("a " + TypeName(v) + " is no bool");
}

double ToDouble(const engine::Value& v) {
  if (const auto* f = v.TryGet<float>()) return *f;
  if (const auto* d = v.TryGet<double>()) return *d;
  Fail("a " + TypeName(v) + " is no floating-point number");
}

const std::string& ToText(const engine::Value& v) {
  static const std::string empty;
  if (v.Empty()) return empty;  // none counts as empty
  if (const auto* s = v.TryGet<std::string>()) return *s;
  Fail("a " + TypeName(v) + " is no text");
}

const core::JsonArray& ToList(const engine::Value& v) {
  const auto* list = v.TryGet<core::JsonArray>();
  if (list == nullptr) Fail("a " + TypeName(v) + " is no list");
  if (list->size() > 0xFFFF) Fail("a list of " + std::to_string(list->size()) + " items is longer than its count can say");
  return *list;
}

const core::JsonObject& ToObject(const engine::Value& v) {
  const auto* object = v.TryGet<core::JsonObject>();
  if (object == nullptr) Fail("a " + TypeName(v) + " is no dictionary");
  return *object;
}

void WriteWidth(ByteArray& out, std::int32_t type, std::int32_t v) {
  if (type == S::TYPE_int32) {
    out.WriteInt(v);
  } else if (type == S::TYPE_int16) {
    out.WriteShort(v);
  } else {
    out.WriteInt8(v);
  }
}

std::size_t Width(std::int32_t type) {
  switch (type) {
    case S::TYPE_int32: return 4;
    case S::TYPE_int16: return 2;
    case S::TYPE_double: return 8;
    case S::TYPE_string: return 2;  // the length field, at least
    case S::TYPE_custom: return 4;
    default: return 1;  // int8, bool
  }
}

void WriteU32(ByteArray& out, std::size_t v) {
  if (v > 0xFFFFFFFFu) Fail("a size of " + std::to_string(v) + " bytes does not fit its 32-bit field");
  out.WriteInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

}  // namespace

// ---- sending ----

std::vector<std::uint8_t> ProtocolCodec::BuildFrame(const std::string& messageType, const core::JsonObject& data) const {
  ByteArray body = GetSendByte(messageType, data);
  const std::int32_t id = GetMethodIndex(messageType);
  if (body.Length() > c_maxBodySize)
    throw ProtocolError("ProtocolService: the body of " + messageType + " is " + std::to_string(body.Length()) +
                        " bytes, more than a frame carries (" + std::to_string(c_maxBodySize) + "); nothing is sent");
  ByteArray frame;
  frame.WriteShort(static_cast<std::int32_t>(body.Length() + 3));
  frame.WriteByte(id / 100);
  frame.WriteShort(id);
  frame.WriteALLBytes(body.Bytes());
  return frame.Buffer();
}

ByteArray ProtocolCodec::GetSendByte(const std::string& messageType, const core::JsonObject& data) const {
  try {
    const std::string schema = ProtocolSchemas::SendSchema(messageType);
    if (schemas_->Find(schema) == nullptr) Fail("ProtocolInfo NOT Exist ->" + schema + "<-");
    return GetCustomTypeByte(schema, data);
  } catch (const std::exception& e) {
    throw ProtocolError("ProtocolService GetSendByte Excepiton messageType is ->" + messageType + "<-\n" +
                        engine::ExceptionText(e));
  }
}

std::int32_t ProtocolCodec::GetMethodIndex(const std::string& messageType) const {
  auto it = schemas_->m_methodIndexInfo.find(messageType);
  if (it == schemas_->m_methodIndexInfo.end()) throw ProtocolError("GetMethodIndex ERROR! NOT Find " + messageType);
  return it->second;
}

ByteArray ProtocolCodec::GetCustomTypeByte(const std::string& customType, const core::JsonObject& data,
                                           int depth) const {
  const ProtocolSchema* schema = schemas_->Find(customType);
  if (schema == nullptr) Fail("ProtocolInfo NOT Exist ->" + customType + "<-");
  if (depth > limits_.maxDepth) Fail("nesting deeper than " + std::to_string(limits_.maxDepth) + " dictionaries");
  ByteArray out;
  std::string lastCustom = customType;
  for (const ProtocolField& field : *schema) {
    try {
      WriteField(out, field, data, depth, lastCustom);
    } catch (const std::exception& e) {
      throw ProtocolError(Layer("GetCustomTypeByte Excepiton CustomType is ->" + lastCustom, field, lastCustom, e));
    }
  }
  return out;
}

void ProtocolCodec::WriteField(ByteArray& out, const ProtocolField& field, const core::JsonObject& data, int depth,
                               std::string& lastCustom) const {
  const bool list = field.spl == S::RT_repeated;
  auto it = data.find(field.name);
  if (it == data.end()) {
    if (field.type != S::TYPE_string) return;  // left out of the body
    // A missing text is an empty one; a missing list of texts an empty list (count and size).
    out.WriteShort(0);
    if (list) out.WriteInt(0);
    return;
  }
  const engine::Value& value = it->second;
  switch (field.type) {
    case S::TYPE_string:
      if (!list) {
        out.WriteString(ToText(value));
      } else {
        const core::JsonArray& items = ToList(value);
        std::size_t sum = 0;
        for (const engine::Value& item : items) sum += ToText(item).size();
        out.WriteShort(static_cast<std::int32_t>(items.size()));
        WriteU32(out, sum);
        for (const engine::Value& item : items) out.WriteString(ToText(item));
      }
      return;
    case S::TYPE_int32:
    case S::TYPE_int16:
    case S::TYPE_int8:
      if (!list) {
        WriteWidth(out, field.type, ToInt32(value));
      } else {
        const core::JsonArray& items = ToList(value);
        out.WriteShort(static_cast<std::int32_t>(items.size()));
        WriteU32(out, items.size() * Width(field.type));
        for (const engine::Value& item : items) WriteWidth(out, field.type, ToInt32(item));
      }
      return;
    case S::TYPE_bool:
    case S::TYPE_double: {
      auto one = [&](const engine::Value& v) {
        if (field.type == S::TYPE_bool) {
          out.WriteBoolean(ToBool(v));
        } else {
          out.WriteDouble(ToDouble(v));
        }
      };
      if (!list) {
        one(value);
      } else {
        const core::JsonArray& items = ToList(value);
        out.WriteShort(static_cast<std::int32_t>(items.size()));
        WriteU32(out, items.size() * Width(field.type));
        for (const engine::Value& item : items) one(item);
      }
      return;
    }
    case S::TYPE_custom: {
      lastCustom = field.vp;
      if (!list) {
        const ByteArray body = GetCustomTypeByte(field.vp, ToObject(value), depth + 1);
        WriteU32(out, body.Length());
        out.WriteALLBytes(body.Bytes());
      } else {
        const core::JsonArray& items = ToList(value);
        std::vector<ByteArray> bodies;
        bodies.reserve(items.size());
        std::size_t sum = 0;
        for (const engine::Value& item : items) {
          bodies.push_back(GetCustomTypeByte(field.vp, ToObject(item), depth + 1));
          sum += bodies.back().Length() + 4;
        }
        out.WriteShort(static_cast<std::int32_t>(items.size()));
        WriteU32(out, sum);
        for (const ByteArray& body : bodies) {
          WriteU32(out, body.Length());
          out.WriteALLBytes(body.Bytes());
        }
      }
      return;
    }
    default:
      Fail("the field type " + std::to_string(field.type) + " is unknown");
  }
}

// ---- receiving ----

double ProtocolCodec::FloorToThousandths(double v) {
  const double scaled = v * 1000;
  if (!std::isfinite(scaled)) return v;  // too large to have decimals (or not a number): kept as it came
  return std::floor(scaled) / 1000;
}

NetWorkMessage ProtocolCodec::Analysis(std::span<const std::uint8_t> frame) const {
  ByteArray ba(frame);
  if (frame.size() < c_headerSize)
    Fail("a frame of " + std::to_string(frame.size()) + " bytes is shorter than its header");
  ba.ReadUShort();
  ba.ReadByte();
  const std::int32_t id = ba.ReadUShort();
  const std::string* type = schemas_->TypeOfId(id);
  if (type == nullptr) Fail("没有找到消息号！ " + std::to_string(id));
  ByteArray body(ba.ReadBytes(ba.Remaining()));
  NetWorkMessage message;
  message.m_MessageType = *type;
  message.m_MsgCode = 0;
  message.m_data = AnalysisData(*type, body);
  return message;
}

core::JsonObject ProtocolCodec::AnalysisData(const std::string& messageType, ByteArray& ba) const {
  const std::string name = ProtocolSchemas::ReceiveSchema(messageType);
  const ProtocolSchema* schema = schemas_->Find(name);
  if (schema == nullptr) Fail("ProtocolInfo NOT Exist ->" + name + "<-");
  core::JsonObject out;
  std::string lastCustom;
  ReadFields(*schema, ba, out, 0, "AnalysisData Excepiton Data is ->" + messageType, lastCustom);
  return out;
}

core::JsonObject ProtocolCodec::ReadDictionary(const std::string& dictName, ByteArray& ba, int depth) const {
  const std::uint32_t length = ba.ReadUInt();
  if (length == 0) {
    engine::Debug::Log("return");
    return {};
  }
  if (length > ba.Remaining())
    Fail("a nested body of " + std::to_string(length) + " bytes where " + std::to_string(ba.Remaining()) + " remain");
  if (depth > limits_.maxDepth) Fail("nesting deeper than " + std::to_string(limits_.maxDepth) + " dictionaries");
  const ProtocolSchema* schema = schemas_->Find(dictName);
  if (schema == nullptr) Fail("ProtocolInfo NOT Exist ->" + dictName + "<-");
  // The nested body is read inside its own length: a body of another size cannot shift the fields after it.
  ByteArray inner(ba.ReadBytes(length));
  core::JsonObject out;
  std::string lastCustom;
  ReadFields(*schema, inner, out, depth, "ReadDictionary Excepiton DictName is ->" + dictName, lastCustom);
  return out;
}

void ProtocolCodec::ReadFields(const ProtocolSchema& schema, ByteArray& ba, core::JsonObject& out, int depth,
                               const std::string& header, std::string& lastCustom) const {
  for (const ProtocolField& field : schema) {
    try {
      out.insert_or_assign(field.name, ReadField(field, ba, depth, lastCustom));
    } catch (const std::exception& e) {
      throw ProtocolError(Layer(header, field, lastCustom, e));
    }
  }
}

engine::Value ProtocolCodec::ReadField(const ProtocolField& field, ByteArray& ba, int depth,
                                       std::string& lastCustom) const {
  auto one = [&]() -> engine::Value {
    switch (field.type) {
      case S::TYPE_string: return engine::Value(ba.ReadUTFBytes(static_cast<std::size_t>(ba.ReadUShort())));
      case S::TYPE_int32: return engine::Value(ba.ReadInt32());
      case S::TYPE_int16: return engine::Value(ba.ReadInt16());
      case S::TYPE_int8: return engine::Value(ba.ReadInt8());
      case S::TYPE_bool: return engine::Value(ba.ReadBoolean());
      case S::TYPE_double: return engine::Value(FloorToThousandths(ba.ReadDouble()));
      case S::TYPE_custom:
        lastCustom = field.vp;
        return engine::Value(ReadDictionary(field.vp, ba, depth + 1));
      default: Fail("the field type " + std::to_string(field.type) + " is unknown");
    }
  };
  if (field.spl != S::RT_repeated) return one();
  const std::size_t count = static_cast<std::size_t>(ba.ReadUShort());
  ba.ReadUInt();  // the items' byte size: not needed to read them
  if (count > limits_.maxListCount)
    Fail("a list of " + std::to_string(count) + " items, more than " + std::to_string(limits_.maxListCount));
  if (count * Width(field.type) > ba.Remaining())
    Fail("a list of " + std::to_string(count) + " items where " + std::to_string(ba.Remaining()) + " bytes remain");
  core::JsonArray items;
  items.reserve(count);
  for (std::size_t i = 0; i < count; ++i) items.push_back(one());
  return engine::Value(std::move(items));
}

}  // namespace online
