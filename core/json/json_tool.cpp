/*
 * Writes and reads string-keyed maps and lists whose elements are stored as quoted JSON text, and
 * hands other types to the plain mapper. Object2Json and ReadContainer mirror each other and
 * recurse through the elements, so nested containers gain or lose one layer of string escaping per
 * level. No state is kept between calls, and exceptions pass straight to the caller.
 */
#include "core/json/json_tool.h"

#include <boost/json/value.hpp>

#include "core/json/json_reflect.h"
#include "core/json/json_text.h"
#include "engine/base/log.h"
#include "engine/reflect/value.h"

namespace core {

namespace json = boost::json;
using engine::TypeInfo;
using engine::TypeKind;

namespace {

bool IsTextDictionary(const TypeInfo& type) {
  return type.kind == TypeKind::Map && type.key().kind == TypeKind::String;
}

// An element is the JSON string of its own text; one written inline is read as it stands.
void ReadElement(const json::value& item, void* at, const TypeInfo& type) {
  // A quoted item goes back through ReadContainer, which unwraps nested containers level by level.
  // For an int element, both "5" in quotes and a bare 5 are accepted.
  if (const json::string* s = item.if_string()) {
    JsonTool::ReadContainer(std::string_view(*s), at, type);
  } else {
    json_reflect::Read(item, at, type, json_reflect::EngineStyle());
  }
}

}  // namespace

std::string JsonObjectMapper::ToJson(const void* object, const TypeInfo& type) {
  std::string out;
  json_reflect::Write(out, object, type, json_reflect::EngineStyle());
  return out;
}

// Parsing finishes before the object is touched, so malformed text leaves it unchanged.
void JsonObjectMapper::FromJsonOverwrite(std::string_view text, void* object, const TypeInfo& type) {
  json_reflect::Read(json_reflect::Parse(text), object, type, json_reflect::EngineStyle());
}

std::string JsonTool::Object2Json(const void* object, const TypeInfo& type) {
  if (IsTextDictionary(type)) {
    const TypeInfo& element = type.element();
    std::string out = "{";
    bool first = true;
    type.map->for_each(const_cast<void*>(object), [&](const void* key, void* value) {
      // Tested before the comma is added, so a dropped entry leaves no stray separator.
      if (json_reflect::IsNothing(value, element)) return;
      if (!first) out += ',';
      first = false;
      json_text::AppendString(out, *static_cast<const std::string*>(key), json_text::Escape::Minimal);
      out += ':';
      // A map holding the int map {"b":1} under "a" comes out as {"a":"{\"b\":\"1\"}"}.
      json_text::AppendString(out, Object2Json(value, element), json_text::Escape::Minimal);
    });
    out += '}';
    return out;
  }
  if (type.kind == TypeKind::List) {
    const TypeInfo& element = type.element();
    std::string out = "[";
    const std::size_t n = type.list->size(object);
    bool first = true;
    for (std::size_t i = 0; i < n; ++i) {
      engine::Value item = type.list->get(object, i);
      // Skipping closes the gap: of three elements with the middle one nothing, the third reads
      // back at index 1.
      if (json_reflect::IsNothing(item.Data(), element)) continue;
      if (!first) out += ',';
      first = false;
      json_text::AppendString(out, Object2Json(item.Data(), element), json_text::Escape::Minimal);
    }
    out += ']';
    return out;
  }
  return JsonObjectMapper::ToJson(object, type);
}

void JsonTool::ReadContainer(std::string_view text, void* container, const TypeInfo& type) {
  const bool dictionary = IsTextDictionary(type);
  const bool list = type.kind == TypeKind::List;
  if (!dictionary && !list) {
    JsonObjectMapper::FromJsonOverwrite(text, container, type);
    return;
  }
  // The old contents go first, even when the text is empty or then fails to parse.
  if (dictionary) {
    type.map->clear(container);
  } else {
    type.list->clear(container);
  }
  if (text.empty()) return;
  json::value tree = json_reflect::Parse(text);
  const TypeInfo& element = type.element();
  if (dictionary) {
    const json::object* o = tree.if_object();
    if (o == nullptr) throw engine::Exception("Not a JSON object: " + std::string(json_reflect::KindName(tree)));
    for (const auto& member : *o) {
      const std::string key(member.key());
      // The element is filled in place inside the map, so a failure here leaves the entries read
      // before it.
      ReadElement(member.value(), type.map->find_or_insert(container, &key), element);
    }
    return;
  }
  const json::array* a = tree.if_array();
  if (a == nullptr) throw engine::Exception("Not a JSON array: " + std::string(json_reflect::KindName(tree)));
  for (const json::value& item : *a) {
    // Read into a separate value first, so the list grows only after the element was read
    // successfully.
    engine::Value made = engine::Value::Default(element);
    ReadElement(item, made.Data(), element);
    type.list->resize(container, type.list->size(container) + 1);
    type.list->set(container, type.list->size(container) - 1, made);
  }
}

}  // namespace core
