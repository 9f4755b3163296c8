#include "core/data/record_text.h"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "core/data/data_error.h"
#include "core/json/json_text.h"

namespace core::record_text {

namespace json = boost::json;

namespace {

// Record files hold UTF-8 text with only the escapes JSON needs; bytes that are not UTF-8 become U+FFFD,
// so a saved record always reads back.
void AppendString(std::string& out, std::string_view text) {
  json_text::AppendString(out, text, json_text::Escape::Minimal);
}

// A bounded parse: Boost.JSON limits nesting depth and rejects invalid UTF-8, so no input can exhaust the
// stack or smuggle broken text into a record.
std::optional<json::value> Parse(std::string_view text) {
  boost::system::error_code ec;
  json::value tree = json::parse(text, ec);
  if (ec) return std::nullopt;
  return tree;
}

FieldType ReadType(const json::value& v) {
  std::int64_t number = 0;
  if (v.is_int64()) {
    number = v.get_int64();
  } else if (v.is_uint64() && v.get_uint64() <= 13) {
    number = static_cast<std::int64_t>(v.get_uint64());
  } else if (const json::string* s = v.if_string()) {
    if (auto named = FieldTypeFromName(std::string_view(*s))) return *named;
    throw DataError("m_type: unknown FieldType \"" + std::string(*s) + "\"");
  } else {
    throw DataError("m_type: not a number");
  }
  if (number < 0 || number > 13) throw DataError("m_type: no FieldType " + std::to_string(number));
  return static_cast<FieldType>(number);
}

// A text member; null reads as not given.
void ReadText(const json::value& v, std::string& to, const char* member) {
  if (v.is_null()) return;
  const json::string* s = v.if_string();
  if (s == nullptr) throw DataError(std::string(member) + ": not a text");
  to.assign(s->data(), s->size());
}

SingleField FieldFromObject(const json::object& o) {
  SingleField field;
  for (const auto& member : o) {
    const std::string_view name = member.key();
    if (name == "m_type") {
      field.m_type = ReadType(member.value());
    } else if (name == "m_content") {
      ReadText(member.value(), field.m_content, "m_content");
    } else if (name == "m_enumType") {
      ReadText(member.value(), field.m_enumType, "m_enumType");
    }
  }
  return field;
}

}  // namespace

std::string WriteField(const SingleField& field) {
  std::string out = "{\"m_type\":";
  out += std::to_string(static_cast<std::int32_t>(field.m_type));
  out += ",\"m_content\":";
  AppendString(out, field.m_content);
  out += ",\"m_enumType\":";
  AppendString(out, field.m_enumType);
  out += '}';
  return out;
}

SingleField ReadField(std::string_view text) {
  auto tree = Parse(text);
  if (!tree) throw DataError("not JSON: " + std::string(text.substr(0, 64)));
  const json::object* o = tree->if_object();
  if (o == nullptr) throw DataError("not a JSON object: " + std::string(text.substr(0, 64)));
  return FieldFromObject(*o);
}

std::string Write(const FieldMap& fields) {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, field] : fields) {
    if (!first) out += ',';
    first = false;
    AppendString(out, key);
    out += ':';
    AppendString(out, WriteField(field));
  }
  out += '}';
  return out;
}

std::optional<FieldMap> Read(std::string_view text) {
  // A byte order mark, as editors write one, is not part of the text.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  auto tree = Parse(text);
  if (!tree || !tree->is_object()) return std::nullopt;
  FieldMap fields;
  for (const auto& member : tree->get_object()) {
    const std::string key(member.key());
    try {
      // The value is normally the inner text as a JSON string; an inline object is read as it stands.
      const json::value& v = member.value();
      SingleField field;
      if (const json::string* s = v.if_string()) {
        field = ReadField(std::string_view(*s));
      } else if (const json::object* inner = v.if_object()) {
        field = FieldFromObject(*inner);
      } else {
        throw DataError("not a typed value");
      }
      fields.insert_or_assign(key, std::move(field));
    } catch (const DataError& e) {
      throw DataError("Typed value ->" + key + "<- unreadable: " + e.what());
    }
  }
  return fields;
}

}  // namespace core::record_text
