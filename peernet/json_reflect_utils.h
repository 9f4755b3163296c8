#pragma once
// JsonReflectUtils: any described object to JSON text and JSON text to an object of a given type, by
// walking the type registry's public fields and properties. It writes and reads the discovery answer
// and the console's settings text, and carries values of remote invocation.
//
// Writing: null (an empty Value, optional or pointer) and callbacks give nothing; scalars give
// themselves (enumerations as numbers); lists give arrays without the elements that give nothing;
// maps give objects whose entries are written only when key and value both give something; a class
// gives an object of its public fields (most derived class first, each class in declaration order;
// callbacks and fields marked NotJsonSerialized left out; a null field writes no member), then its
// readable and writable properties.
//
// Reading: JSON null gives null; an object is read into a default instance member by member, by exact
// (case-sensitive) field name first, then property name; members without a match are ignored; the
// marker is not consulted. A conversion error in a field fails the whole call; one in a property is
// logged ("property :" + name + "\n" + error) and skipped.
//
// Failures of ToJson and FromJson are logged on the engine log as errors and give an empty result. The
// input is untrusted (discovery answers come from any host on the LAN): nesting is bounded.

#include <optional>
#include <string>
#include <string_view>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value.h"

namespace peernet {

class JsonReflectUtils {
 public:
  // The marker attribute on a field that the writer leaves out.
  static constexpr std::string_view kNotJsonSerialized = "NotJsonSerialized";
  // The deepest JSON nesting the reader accepts.
  static constexpr std::size_t kMaxDepth = 64;

  // "" when the data gives nothing; none after an error (logged).
  static std::optional<std::string> ToJson(const engine::Value& data);
  static std::optional<std::string> ToJson(const engine::TypeInfo& type, const void* object);
  template <class T>
  static std::optional<std::string> ToJson(const T& data) {
    return ToJson(engine::TypeOf<T>(), &data);
  }

  // An empty Value for JSON null and after an error. An error logs "Json:" + the text + "\n" + the
  // error; callers whose text may hold a secret pass echoInput false, and the text is left out.
  static engine::Value FromJson(const engine::TypeInfo& type, std::string_view json, bool echoInput = true);
  template <class T>
  static std::optional<T> FromJson(std::string_view json, bool echoInput = true) {
    engine::Value v = FromJson(engine::TypeOf<T>(), json, echoInput);
    if (v.Empty()) return std::nullopt;
    if (T* p = v.TryGet<T>()) return std::move(*p);
    return std::nullopt;
  }

  // The single-shape writers: the JSON of a list (arrays are lists here), of one object, of a
  // dictionary. A value of another shape, or a failure while writing, throws to the caller (nothing
  // is logged).
  static std::string ListToJson(const engine::Value& datas);
  static std::string ArrayToJson(const engine::Value& datas);
  static std::string ClassOrStructToJson(const engine::Value& data);
  static std::string DictionaryToJson(const engine::Value& data);

  // The single-shape readers for an item type known at run time. The results are type-erased
  // containers whose elements are objects of the given types: a std::vector<engine::Value> for a list
  // or array (null elements dropped; anything but a JSON array gives an empty list), and an
  // engine::OrderedMap<std::string, engine::Value> for a dictionary, each key checked by converting it
  // to `keyType` and kept as the converted key's text (a key that does not convert, or repeats once
  // converted, fails). JsonToList and JsonToClassOrStruct give an empty Value for empty text and JSON
  // null. Malformed JSON and values that do not convert throw to the caller.
  static engine::Value JsonToList(std::string_view json, const engine::TypeInfo& itemType);
  static engine::Value JsonToArray(std::string_view json, const engine::TypeInfo& itemType);
  static engine::Value JsonToClassOrStruct(std::string_view json, const engine::TypeInfo& type);
  static engine::Value JsonToDictionary(std::string_view json, const engine::TypeInfo& keyType,
                                        const engine::TypeInfo& valueType);
};

}  // namespace peernet
