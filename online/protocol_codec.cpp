/*
 * Turns message bodies into bytes and back by walking a schema field by field. Sending goes from
 * BuildFrame or GetSendByte through Encode and WriteField, which calls Encode again for nested
 * dictionaries; receiving goes from Analysis through ReadFields, ReadField and ReadNested, which
 * calls ReadFields again. The bytes carry no field names, so position alone tells which field a
 * value belongs to, and both ends need the same schema order. Errors are caught and rethrown at
 * each level with more context.
 */
#include "online/protocol_codec.h"

#include <bit>
#include <charconv>
#include <cmath>

#include "engine/base/log.h"

namespace online {

namespace {

using S = ProtocolSchemas;

[[noreturn]] void Fail(const std::string& what) { throw ProtocolError(what); }

// Puts one level of context in front of the inner error's text. As each nesting level wraps once
// more, the finished message runs from the outermost field down to the original cause.
std::string Layer(const std::string& head, const ProtocolField& f, const std::string& custom, const std::exception& e) {
  return head + "<-\nFieldName:->" + f.name + "<-\nFieldType:->" + S::GetFieldType(f.type) + "<-\nRepeatType:->" +
         S::GetRepeatType(f.spl) + "<-\nCustomType:->" + custom + "<-\n" + engine::ExceptionText(e);
}

std::string TypeName(const engine::Value& v) { return std::string(v.TypeName()); }

std::int32_t ParseInt32(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // std::from_chars takes a minus sign but no plus, so the plus is removed first: " +12 " is read
  // as 12.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int32_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Comparing `end` with the end of the text rejects a partial parse: "12a" stops after 12 and
  // fails. A number beyond 32 bits fails through `ec`.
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
  // Widened to 64 bits before the check, so 3000000000 is refused instead of wrapping to a
  // negative number.
  if (const auto* u = v.TryGet<std::uint32_t>()) return in_range(static_cast<std::int64_t>(*u));
  if (const auto* u = v.TryGet<std::uint64_t>()) {
    // Compared while still unsigned: a cast to a signed 64-bit type could turn a huge value
    // negative and let it pass the range check.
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
  // The range test is negated so that NaN, for which both comparisons are false, fails too. 3.0
  // passes as 3, while 3.5 differs from its floor and is refused.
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
  // Static because the function returns a reference, which has to outlive the call.
  static const std::string empty;
  if (v.Empty()) return empty;  // none counts as empty
  if (const auto* s = v.TryGet<std::string>()) return *s;
  Fail("a " + TypeName(v) + " is no text");
}

const core::JsonArray& ToList(const engine::Value& v) {
  const auto* list = v.TryGet<core::JsonArray>();
  if (list == nullptr) Fail("a " + TypeName(v) + " is no list");
  // Writer::Count keeps just 16 bits, so a longer list has to be stopped here, before its count is
  // written.
  if (list->size() > 0xFFFF) Fail("a list of " + std::to_string(list->size()) + " items is longer than its count can say");
  return *list;
}

const core::JsonObject& ToObject(const engine::Value& v) {
  const auto* object = v.TryGet<core::JsonObject>();
  if (object == nullptr) Fail("a " + TypeName(v) + " is no dictionary");
  return *object;
}

// Appends big-endian values to a frame under construction; lengths that are known only afterwards are
// written as placeholders and patched.
class Writer {
 public:
  // Holds a reference to the caller's buffer and no position of its own. WriteField and the nested
  // Encode calls can therefore each append to the same vector through separate writers.
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
  void U8(std::uint32_t v) { out_.push_back(static_cast<std::uint8_t>(v)); }
  void U16(std::uint32_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    out_.insert(out_.end(), b, b + 2);
  }
  void U32(std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    out_.insert(out_.end(), b, b + 4);
  }
  void F64(double v) {
    // The bit pattern is sent high half first, which makes all eight bytes big-endian: 1.0 goes
    // out as 3F F0 followed by six zero bytes.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    U32(static_cast<std::uint32_t>(bits >> 32));
    U32(static_cast<std::uint32_t>(bits));
  }
  void Text(const std::string& text) {
    // The limit counts bytes, not characters: text outside ASCII reaches it with fewer than 65535
    // characters when it is UTF-8.
    if (text.size() > 0xFFFF)
      throw engine::Exception("WriteString: a text of " + std::to_string(text.size()) +
                              " bytes is longer than its 16-bit length can say");
    U16(static_cast<std::uint32_t>(text.size()));
    out_.insert(out_.end(), text.begin(), text.end());
  }
  void Int(std::int32_t type, std::int32_t v) {
    // The unsigned cast keeps the two's-complement bits, so -1 goes out as FF FF in a 16-bit field
    // and as FF in an 8-bit one.
    const auto u = static_cast<std::uint32_t>(v);
    if (type == S::TYPE_int32) {
      U32(u);
    } else if (type == S::TYPE_int16) {
      U16(u & 0xFFFF);
    } else {
      U8(u & 0xFF);
    }
  }
  std::size_t Placeholder() {
    // An offset rather than a pointer, because later appends may reallocate the vector.
    const std::size_t at = out_.size();
    out_.resize(at + 4);
    return at;
  }
  // Writes, at a placeholder, the number of bytes written after it, less `uncounted`.
  void PatchSizeAfter(std::size_t at, std::size_t uncounted = 0) {
    // The 4 is the placeholder itself. With the placeholder at 10 and the buffer now 20 bytes
    // long, 20 - 10 - 4 gives a size of 6.
    const std::size_t n = out_.size() - at - 4 - uncounted;
    if (n > 0xFFFFFFFFu) Fail("a size of " + std::to_string(n) + " bytes does not fit its 32-bit field");
    for (int i = 0; i < 4; ++i) out_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
  }
  void Count(std::size_t n) { U16(static_cast<std::uint32_t>(n)); }

 private:
  std::vector<std::uint8_t>& out_;
};

// A member of a message body. Bodies are small: a walk over a few members costs less than hashing the name.
core::JsonObject::const_iterator FindMember(const core::JsonObject& data, const std::string& name) {
  if (data.size() > 8) return data.find(name);
  for (auto it = data.begin(); it != data.end(); ++it)
    if (it->first == name) return it;
  return data.end();
}

// The least number of bytes one item takes. It is exact for numbers and bools, where WriteField
// multiplies it into a list's size; for texts and dictionaries it is a lower bound, which
// ReadField uses to test a count.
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

}  // namespace

// ---- sending ----

std::vector<std::uint8_t> ProtocolCodec::BuildFrame(const std::string& messageType, const core::JsonObject& data) const {
  std::vector<std::uint8_t> frame;
  frame.reserve(256);
  // Room for the header is made first, so the body is encoded straight behind it and the header
  // bytes are filled in once the size is known.
  frame.resize(c_headerSize);
  try {
    const std::string schema = ProtocolSchemas::SendSchema(messageType);
    const ProtocolSchema* fields = schemas_->Find(schema);
    if (fields == nullptr) Fail("ProtocolInfo NOT Exist ->" + schema + "<-");
    Encode(frame, *fields, schema, data, 0);
  } catch (const std::exception& e) {
    throw ProtocolError("ProtocolService GetSendByte Excepiton messageType is ->" + messageType + "<-\n" +
                        engine::ExceptionText(e));
  }
  const std::int32_t id = GetMethodIndex(messageType);
  const std::size_t body = frame.size() - c_headerSize;
  // Tested before the length is written, since the header has just two bytes for it.
  if (body > c_maxBodySize)
    throw ProtocolError("ProtocolService: the body of " + messageType + " is " + std::to_string(body) +
                        " bytes, more than a frame carries (" + std::to_string(c_maxBodySize) + "); nothing is sent");
  // The length covers what follows its own two bytes: three more header bytes and the body. A body
  // of 10 bytes gives 13, sent as 00 0D.
  const std::size_t length = body + 3;
  frame[0] = static_cast<std::uint8_t>(length >> 8);
  frame[1] = static_cast<std::uint8_t>(length);
  // The third byte is the id divided by 100, and the full id follows in two bytes: 1203 gives 0C,
  // then 04 B3.
  frame[2] = static_cast<std::uint8_t>(id / 100);
  frame[3] = static_cast<std::uint8_t>(id >> 8);
  frame[4] = static_cast<std::uint8_t>(id);
  return frame;
}

// Gives the body alone, without the header BuildFrame puts in front, and wraps errors in the same
// text.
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

// The result has no size field in front; for nested dictionaries WriteField writes that itself and
// calls Encode directly.
ByteArray ProtocolCodec::GetCustomTypeByte(const std::string& customType, const core::JsonObject& data,
                                           int depth) const {
  const ProtocolSchema* schema = schemas_->Find(customType);
  if (schema == nullptr) Fail("ProtocolInfo NOT Exist ->" + customType + "<-");
  std::vector<std::uint8_t> out;
  Encode(out, *schema, customType, data, depth);
  return ByteArray(std::move(out));
}

void ProtocolCodec::Encode(std::vector<std::uint8_t>& out, const ProtocolSchema& schema, const std::string& name,
                           const core::JsonObject& data, int depth) const {
  // The outermost dictionary has depth 0 and each nested one adds 1, so a body nested too deeply
  // ends in an error instead of exhausting the stack.
  if (depth > limits_.maxDepth) Fail("nesting deeper than " + std::to_string(limits_.maxDepth) + " dictionaries");
  // Kept for error texts: it starts as this dictionary's name, and WriteField points it at a
  // custom field's type before encoding that field.
  const std::string* lastCustom = &name;
  auto cursor = data.begin();  // bodies mostly list their members in schema order: look there first
  for (const ProtocolField& field : schema) {
    auto it = cursor != data.end() && cursor->first == field.name ? cursor : FindMember(data, field.name);
    // Moves on only after a hit. If the schema lists a, b, c and the data holds a and c, the miss
    // on b leaves the cursor at c, which then matches without a search.
    if (it != data.end()) cursor = std::next(it);
    try {
      WriteField(out, field, it == data.end() ? nullptr : &it->second, depth, lastCustom);
    } catch (const std::exception& e) {
      throw ProtocolError(Layer("GetCustomTypeByte Excepiton CustomType is ->" + *lastCustom, field, *lastCustom, e));
    }
  }
}

void ProtocolCodec::WriteField(std::vector<std::uint8_t>& bytes, const ProtocolField& field,
                               const engine::Value* present, int depth, const std::string*& lastCustom) const {
  Writer out(bytes);
  const bool list = field.spl == S::RT_repeated;
  if (present == nullptr) {
    if (field.type != S::TYPE_string) return;  // left out of the body
    // A missing text is an empty one; a missing list of texts an empty list (count and size).
    out.U16(0);
    // The two zero bytes above serve as a text's length or a list's count; a list adds its
    // four-byte size, making six zero bytes.
    if (list) out.U32(0);
    return;
  }
  const engine::Value& value = *present;
  if (field.type == S::TYPE_custom) {
    lastCustom = &field.vp;
    // Tested before the placeholder and also for lists, so an unknown type fails even when the
    // list is empty.
    if (field.nested == nullptr) Fail("ProtocolInfo NOT Exist ->" + field.vp + "<-");
    if (!list) {
      const std::size_t at = out.Placeholder();
      Encode(bytes, *field.nested, field.vp, ToObject(value), depth + 1);
      out.PatchSizeAfter(at);
      return;
    }
    const core::JsonArray& items = ToList(value);
    out.Count(items.size());
    // Patched after the loop with everything written behind it, the items' own size fields
    // included: bodies of 10 and 6 bytes give 14 + 10 = 24.
    const std::size_t sum = out.Placeholder();  // each item's body + 4
    for (const engine::Value& item : items) {
      const std::size_t at = out.Placeholder();
      Encode(bytes, *field.nested, field.vp, ToObject(item), depth + 1);
      out.PatchSizeAfter(at);
    }
    out.PatchSizeAfter(sum);
    return;
  }
  auto one = [&](const engine::Value& v) {
    switch (field.type) {
      case S::TYPE_string: out.Text(ToText(v)); return;
      case S::TYPE_int32:
      case S::TYPE_int16:
      case S::TYPE_int8: out.Int(field.type, ToInt32(v)); return;
      case S::TYPE_bool: out.U8(ToBool(v) ? 1 : 0); return;
      case S::TYPE_double: out.F64(ToDouble(v)); return;
      default: Fail("the field type " + std::to_string(field.type) + " is unknown");
    }
  };
  if (!list) {
    one(value);
    return;
  }
  const core::JsonArray& items = ToList(value);
  out.Count(items.size());
  if (field.type == S::TYPE_string) {
    const std::size_t sum = out.Placeholder();  // the texts' bytes, without their length fields
    for (const engine::Value& item : items) one(item);
    // Two bytes per text are taken off for the length fields. "ab" and "c" write 4 + 3 = 7 bytes,
    // less 4, so the size reads 3. Lists of dictionaries differ: they count their size fields.
    out.PatchSizeAfter(sum, 2 * items.size());
    return;
  }
  // Fixed-width items need no placeholder, as the size is known beforehand: three 16-bit integers
  // give 6.
  out.U32(static_cast<std::uint32_t>(items.size() * Width(field.type)));
  for (const engine::Value& item : items) one(item);
}

// ---- receiving ----

double ProtocolCodec::FloorToThousandths(double v) {
  // Rounds towards negative infinity, not towards zero: 1.2345 becomes 1.234, but -1.2345 becomes
  // -1.235.
  const double scaled = v * 1000;
  if (!std::isfinite(scaled)) return v;  // too large to have decimals (or not a number): kept as it came
  return std::floor(scaled) / 1000;
}

NetWorkMessage ProtocolCodec::Analysis(std::span<const std::uint8_t> frame) const {
  ByteArray ba(frame);
  if (frame.size() < c_headerSize)
    Fail("a frame of " + std::to_string(frame.size()) + " bytes is shorter than its header");
  // This length and the byte after it are read just to step past them; the message type is found
  // from the id that follows.
  ba.ReadUShort();
  ba.ReadByte();
  const std::int32_t id = ba.ReadUShort();
  const std::string* type = schemas_->TypeOfId(id);
  if (type == nullptr) Fail("没有找到消息号！ " + std::to_string(id));
  // The body gets its own ByteArray, so what Remaining() reports further down is counted from the
  // body's end.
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
  ReadFields(*schema, ba, out, 0, "AnalysisData Excepiton Data is ->", messageType);
  return out;
}

core::JsonObject ProtocolCodec::ReadDictionary(const std::string& dictName, ByteArray& ba, int depth) const {
  // A field made up for the call, so that a dictionary asked for by name takes the same path as
  // one met inside a message. An unknown name leaves `nested` null, which ReadNested reports.
  ProtocolField field;
  field.type = S::TYPE_custom;
  field.vp = dictName;
  field.nested = schemas_->Find(dictName);
  return ReadNested(field, ba, depth);
}

core::JsonObject ProtocolCodec::ReadNested(const ProtocolField& field, ByteArray& ba, int depth) const {
  const std::uint32_t length = ba.ReadUInt();
  // An empty body gives an object with no members, not one with default values. This comes before
  // the depth and schema tests, so it also holds for an unknown type.
  if (length == 0) {
    engine::Debug::Log("return");
    return {};
  }
  // Compared before the bytes are taken, so the error can state both sizes.
  if (length > ba.Remaining())
    Fail("a nested body of " + std::to_string(length) + " bytes where " + std::to_string(ba.Remaining()) + " remain");
  if (depth > limits_.maxDepth) Fail("nesting deeper than " + std::to_string(limits_.maxDepth) + " dictionaries");
  if (field.nested == nullptr) Fail("ProtocolInfo NOT Exist ->" + field.vp + "<-");
  // The nested body is read inside its own length: a body of another size cannot shift the fields after it.
  ByteArray inner(ba.ReadBytes(length));
  core::JsonObject out;
  ReadFields(*field.nested, inner, out, depth, "ReadDictionary Excepiton DictName is ->", field.vp);
  return out;
}

void ProtocolCodec::ReadFields(const ProtocolSchema& schema, ByteArray& ba, core::JsonObject& out, int depth,
                               const char* what, const std::string& name) const {
  static const std::string none;
  const std::string* lastCustom = &none;
  for (const ProtocolField& field : schema) {
    try {
      // Should a schema name a field twice, the later value replaces the earlier one.
      out.insert_or_assign(field.name, ReadField(field, ba, depth, lastCustom));
    } catch (const std::exception& e) {
      throw ProtocolError(Layer(what + name, field, *lastCustom, e));
    }
  }
}

engine::Value ProtocolCodec::ReadField(const ProtocolField& field, ByteArray& ba, int depth,
                                       const std::string*& lastCustom) const {
  auto one = [&]() -> engine::Value {
    switch (field.type) {
      case S::TYPE_string: return engine::Value(ba.ReadUTFBytes(static_cast<std::size_t>(ba.ReadUShort())));
      case S::TYPE_int32: return engine::Value(ba.ReadInt32());
      case S::TYPE_int16: return engine::Value(ba.ReadInt16());
      case S::TYPE_int8: return engine::Value(ba.ReadInt8());
      case S::TYPE_bool: return engine::Value(ba.ReadBoolean());
      case S::TYPE_double: return engine::Value(FloorToThousandths(ba.ReadDouble()));
      case S::TYPE_custom:
        // Set before the nested read, so that if it throws, ReadFields can name the type being
        // read.
        lastCustom = &field.vp;
        return engine::Value(ReadNested(field, ba, depth + 1));
      default: Fail("the field type " + std::to_string(field.type) + " is unknown");
    }
  };
  if (field.spl != S::RT_repeated) return one();
  const std::size_t count = static_cast<std::size_t>(ba.ReadUShort());
  ba.ReadUInt();  // the items' byte size: not needed to read them
  // Both count tests come before `reserve`, so a count read from the frame cannot by itself cause
  // a large allocation.
  if (count > limits_.maxListCount)
    Fail("a list of " + std::to_string(count) + " items, more than " + std::to_string(limits_.maxListCount));
  // Uses the least size of an item: 1000 32-bit integers need 4000 bytes, so with 100 remaining
  // the list is refused at once. Texts and dictionaries may still run out later, in their own
  // reads.
  if (count * Width(field.type) > ba.Remaining())
    Fail("a list of " + std::to_string(count) + " items where " + std::to_string(ba.Remaining()) + " bytes remain");
  core::JsonArray items;
  items.reserve(count);
  for (std::size_t i = 0; i < count; ++i) items.push_back(one());
  return engine::Value(std::move(items));
}

}  // namespace online
