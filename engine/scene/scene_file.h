#pragma once
// Scenes and object templates as JSON files.
//
//   { "objects": [ {
//       "name": "Main", "tag": "Untagged", "layer": 0, "active": true,
//       "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],     (local; rotation in Euler degrees)
//       "components": [ { "type": "ApplicationManager", "fields": { "m_Status": "HomeStatus" } } ],
//       "children": [ ... ] } ] }
//
// A template file holds one object description (the form of one entry of "objects"). Components are made by
// class name through the type registry, so only registered component types can appear; their fields are set
// from "fields" before their creation callback runs, as a designer's values would be. Every object of a scene
// or template exists before any creation callback runs; callbacks then run in hierarchy order.
//
// A component entry may carry "enabled": false: it is created with its object but stays disabled (no enable
// callback, no per-frame calls) until code enables it.
//
// Field values: numbers, booleans and strings as themselves; enumerations by member name or number; classes
// as objects of their fields (or arrays of them in declaration order: [x, y, z]); lists as arrays; maps with
// text keys as objects; null empties an optional.

#include <boost/json/value.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class SceneObject;
struct TypeInfo;

// Sets the fields of `object` (of `type`) from a JSON object. Unknown fields and values that do not fit their
// field are reported in `error` ("field: reason" lines) and skipped; the other fields are still set.
bool ApplyJsonFields(void* object, const TypeInfo& type, const boost::json::object& fields, std::string* error);

class ObjectTemplate {
 public:
  // Parses a template; null with `error` set when the text is not a valid object description.
  static std::shared_ptr<const ObjectTemplate> Parse(std::string_view json, std::string* error);

  const std::string& Name() const { return name_; }
  // A new object tree made from the template, taking its name; problems with components are logged.
  SceneObject& Instantiate(SceneObject* parent = nullptr) const;

 private:
  std::string name_;
  boost::json::value description_;
};

// Unloads the objects that do not survive scene loads, then builds the scene described by `json`.
// False (nothing built, nothing unloaded) when the text is not a scene; problems inside objects are logged.
bool LoadSceneFromText(std::string_view json, std::string* error);

// Loads "<assets>/Scenes/<name>.json".
bool LoadScene(std::string_view name, std::string* error);

}  // namespace engine
