/*
 * Turns dictionaries of dynamic values into compact JSON text and reads them back. Writing is a
 * recursion over one shared output string: AppendObject hands each member to AppendValue, which
 * chooses the form by the type held and returns to AppendObject for a nested dictionary. Reading
 * relies on the json_reflect parser and accepts only an object at the top.
 */
#include "online/message_json.h"

#include <cstdint>

#include "core/json/json_reflect.h"
#include "core/json/json_text.h"
#include "engine/base/log.h"

namespace online::message_json {

namespace {

void AppendObject(std::string& out, const core::JsonObject& object) {
  out.push_back('{');
  bool first = true;
  for (const auto& [key, value] : object) {
    if (!first) out.push_back(',');
    first = false;
    core::json_text::AppendString(out, key, core::json_text::Escape::Minimal);
    out.push_back(':');
    AppendValue(out, value);
  }
  out.push_back('}');
}

}  // namespace

// On a throw, `out` keeps what was appended before the bad value: a list whose second item fails
// leaves "[1," behind. A caller that catches must drop the text.
void AppendValue(std::string& out, const engine::Value& value) {
  using core::json_text::AppendInteger;
  if (value.Empty()) {
    out += "null";
  } else if (const auto* s = value.TryGet<std::string>()) {
    core::json_text::AppendString(out, *s, core::json_text::Escape::Minimal);
  } else if (const auto* b = value.TryGet<bool>()) {
    out += *b ? "true" : "false";
  } else if (const auto* i64 = value.TryGet<std::int64_t>()) {
    AppendInteger(out, *i64);
  } else if (const auto* i32 = value.TryGet<std::int32_t>()) {
    AppendInteger(out, *i32);
  } else if (const auto* u64 = value.TryGet<std::uint64_t>()) {
    core::json_text::AppendUnsigned(out, *u64);
  } else if (const auto* d = value.TryGet<double>()) {
    if (!core::json_text::AppendShortest(out, *d)) throw engine::Exception("message_json: a number JSON cannot hold");
  } else if (const auto* f = value.TryGet<float>()) {
    if (!core::json_text::AppendShortest(out, *f)) throw engine::Exception("message_json: a number JSON cannot hold");
  } else if (const auto* o = value.TryGet<core::JsonObject>()) {
    AppendObject(out, *o);
  } else if (const auto* a = value.TryGet<core::JsonArray>()) {
    out.push_back('[');
    for (std::size_t i = 0; i < a->size(); ++i) {
      if (i) out.push_back(',');
      AppendValue(out, (*a)[i]);
    }
    out.push_back(']');
  } else {
    throw engine::Exception("message_json: no JSON form for ->" + std::string(value.TypeName()) + "<-");
  }
}

std::string Write(const core::JsonObject& object) {
  std::string out;
  AppendObject(out, object);
  return out;
}

core::JsonObject ParseObject(std::string_view text) {
  boost::json::value parsed = core::json_reflect::Parse(text);
  if (!parsed.is_object()) throw engine::Exception("message_json: the text is not a JSON object");
  engine::Value tree = core::json_reflect::ToValueTree(parsed);
  // The dictionary lives inside a local tree that ends with this call, so it is moved out instead
  // of copied.
  return std::move(tree.As<core::JsonObject>());
}

std::optional<std::string> MemberText(const core::JsonObject& object, const std::string& key) {
  auto it = object.find(key);
  if (it == object.end() || it->second.Empty()) return std::nullopt;
  // A string is returned without quotes, so the text "5" and the number 5 both give 5. An empty
  // string still counts as present.
  if (const auto* s = it->second.TryGet<std::string>()) return *s;
  std::string out;
  AppendValue(out, it->second);
  return out;
}

}  // namespace online::message_json
