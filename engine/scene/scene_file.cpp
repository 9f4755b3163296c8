/*
 * Turns JSON text into live scene objects, writing values into C++ fields through type
 * information. ApplyJsonFields finds each field by name, ApplyValue converts by kind, and
 * ApplyClass leads back to ApplyJsonFields for nested objects. Scenes and templates share Build,
 * which makes one object with its components and then its children. Both call it between
 * BeginDeferredCreation and EndDeferredCreation, so creation callbacks find the whole tree in
 * place. Mistakes inside an object are gathered as text and logged while the rest of it is still
 * built; only text of the wrong overall shape makes a load fail.
 */
#include "engine/scene/scene_file.h"

#include <boost/json/parse.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/base/application.h"
#include "engine/scene/component.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/world.h"

namespace engine {
namespace json = boost::json;

namespace {

// Collects messages one per line into a string the caller owns. With a null string, messages are
// dropped, so the code that applies values need not ask whether anyone wants them.
struct Errors {
  std::string* out;
  void Add(const std::string& where, const std::string& why) const {
    if (!out) return;
    if (!out->empty()) *out += '\n';
    *out += where + ": " + why;
  }
};

bool ApplyValue(void* at, const TypeInfo& type, const json::value& v, const std::string& where, const Errors& err);

bool ReadNumber(const json::value& v, double& out) {
  if (v.is_double()) out = v.get_double();
  else if (v.is_int64()) out = static_cast<double>(v.get_int64());
  else if (v.is_uint64()) out = static_cast<double>(v.get_uint64());
  else return false;
  return true;
}

// A double is accepted when it is a whole number, so 3.0 reads as 3 and 2.5 is refused. The bound
// of 9.0e15 lies just below 2^53, up to which a double holds every whole number exactly.
bool ReadInteger(const json::value& v, const TypeInfo& type, std::int64_t& out) {
  if (v.is_int64()) {
    out = v.get_int64();
  } else if (v.is_uint64()) {
    if (v.get_uint64() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) && type.is_signed)
      return false;
    out = static_cast<std::int64_t>(v.get_uint64());
  } else if (v.is_double() && std::floor(v.get_double()) == v.get_double() && std::fabs(v.get_double()) < 9.0e15) {
    out = static_cast<std::int64_t>(v.get_double());
  } else {
    return false;
  }
  // Range of the target integer.
  if (type.int_size < 8) {
    int bits = type.int_size * 8;
    // For a one-byte integer bits is 8, giving -128 to 127 when signed and 0 to 255 when not. The
    // eight-byte case is kept out of this branch because shifting by 64 would be undefined.
    std::int64_t lo = type.is_signed ? -(std::int64_t{1} << (bits - 1)) : 0;
    std::int64_t hi = type.is_signed ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
    if (out < lo || out > hi) return false;
  } else if (!type.is_signed && out < 0) {
    return false;
  }
  return true;
}

bool ApplyClass(void* at, const TypeInfo& type, const json::value& v, const std::string& where, const Errors& err) {
  if (v.is_array()) {
    // Positional form: [x, y, z] for small value types.
    const auto& arr = v.get_array();
    auto fields = type.Fields();
    if (arr.size() > fields.size()) {
      err.Add(where, "too many values for " + type.name);
      return false;
    }
    bool ok = true;
    // Values go to the fields in order, and a shorter array leaves the remaining fields as they
    // were. The &= does not short-circuit, so a bad value does not keep the later ones from being
    // applied.
    for (std::size_t i = 0; i < arr.size(); ++i)
      ok &= ApplyValue(fields[i].Address(at), fields[i].type(), arr[i], where + "." + fields[i].name, err);
    return ok;
  }
  if (!v.is_object()) {
    err.Add(where, "expected an object for " + type.name);
    return false;
  }
  // The nested call names fields relative to this object, so its messages are gathered apart and
  // then prefixed with where this object sits. A bad x inside position thus reads "position: x:
  // ...".
  std::string nested;
  bool ok = ApplyJsonFields(at, type, v.get_object(), err.out ? &nested : nullptr);
  if (!nested.empty()) err.Add(where, nested);
  return ok;
}

// Returns true when the whole value was applied. A break out of the switch means the JSON type did
// not fit and leads to the shared message at the end; cases that report their own error return
// directly.
bool ApplyValue(void* at, const TypeInfo& type, const json::value& v, const std::string& where, const Errors& err) {
  switch (type.kind) {
    case TypeKind::Bool:
      if (v.is_bool()) {
        *static_cast<bool*>(at) = v.get_bool();
        return true;
      }
      break;
    case TypeKind::Int: {
      std::int64_t n = 0;
      if (ReadInteger(v, type, n)) {
        type.WriteInteger(at, n);
        return true;
      }
      break;
    }
    case TypeKind::Float:
    case TypeKind::Double: {
      double d = 0;
      if (ReadNumber(v, d)) {
        if (type.kind == TypeKind::Float)
          *static_cast<float*>(at) = static_cast<float>(d);
        else
          *static_cast<double*>(at) = d;
        return true;
      }
      break;
    }
    case TypeKind::String:
      if (v.is_string()) {
        *static_cast<std::string*>(at) = std::string(v.get_string());
        return true;
      }
      break;
    // An enum can be given by member name or by number. An unknown name gets its own message, and
    // a number has to fit the enum's integer size.
    case TypeKind::Enum: {
      if (v.is_string()) {
        if (const EnumMember* m = type.FindEnumMember(std::string_view(v.get_string()))) {
          type.WriteInteger(at, m->value);
          return true;
        }
        err.Add(where, "no member ->" + std::string(v.get_string()) + "<- in " + type.name);
        return false;
      }
      std::int64_t n = 0;
      if (ReadInteger(v, type, n)) {
        type.WriteInteger(at, n);
        return true;
      }
      break;
    }
    case TypeKind::Class:
      return ApplyClass(at, type, v, where, err);
    case TypeKind::List:
      if (v.is_array() && type.list) {
        const auto& arr = v.get_array();
        // The file's array replaces what the list held, defaults included, and clearing first also
        // makes the JSON index i the index in the list.
        type.list->clear(at);
        bool ok = true;
        for (std::size_t i = 0; i < arr.size(); ++i) {
          void* element = type.list->append(at);
          if (!element) {  // vector<bool> has no element addresses
            // Growing to i + 1 makes room for the flag, which is then set by index. A value that
            // is not a boolean leaves its slot in place, so later flags keep their positions.
            type.list->resize(at, i + 1);
            if (!arr[i].is_bool()) {
              err.Add(where, "expected a boolean");
              ok = false;
              continue;
            }
            type.list->set(at, i, Value(arr[i].get_bool()));
            continue;
          }
          ok &= ApplyValue(element, type.element(), arr[i], where + "[" + std::to_string(i) + "]", err);
        }
        return ok;
      }
      break;
    case TypeKind::Map:
      // JSON object keys are strings, so a map with another key type falls through to the mismatch
      // message.
      if (v.is_object() && type.map && type.key().kind == TypeKind::String) {
        type.map->clear(at);
        bool ok = true;
        for (const auto& kv : v.get_object()) {
          std::string key(kv.key());
          void* value = type.map->find_or_insert(at, &key);
          ok &= ApplyValue(value, type.element(), kv.value(), where + "." + key, err);
        }
        return ok;
      }
      break;
    case TypeKind::Optional:
      if (type.optional) {
        if (v.is_null()) {
          type.optional->reset(at);
          return true;
        }
        // The optional must hold an element before there is an address to write to, hence emplace
        // comes first.
        return ApplyValue(type.optional->emplace(at), type.element(), v, where, err);
      }
      break;
    default:
      err.Add(where, std::string("fields of kind ") + std::string(TypeKindName(type.kind)) + " are not set from files");
      return false;
  }
  err.Add(where, "value does not fit " + type.full_name);
  return false;
}

Vector3 ReadVector(const json::object& o, std::string_view key, Vector3 fallback, const std::string& where,
                   const Errors& err) {
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  // Works on a copy, so a vector that fails halfway, such as [1, "a", 3], yields the whole
  // fallback and not a mixture. Starting from the fallback also means a short array keeps its
  // remaining components: a scale of [2, 2] takes the third from One.
  Vector3 out = fallback;
  if (!ApplyValue(&out, TypeOf<Vector3>(), it->value(), where + "." + std::string(key), err)) return fallback;
  return out;
}

// Builds the object tree; the caller defers creation callbacks until the whole tree exists.
SceneObject& Build(const json::object& d, SceneObject* parent, const std::string& where) {
  Errors err{nullptr};
  std::string problems;
  err.out = &problems;
  std::string name = d.contains("name") && d.at("name").is_string() ? std::string(d.at("name").get_string()) : "Object";
  SceneObject& o = World::Current().CreateObject(name);
  std::string here = where + "/" + name;
  // Settled before any component is added, so the components join an object whose active state is
  // already the file's.
  if (d.contains("active") && d.at("active").is_bool()) o.SetActive(d.at("active").get_bool());
  if (parent) o.GetPlacement().SetParent(parent, false);
  if (auto it = d.find("tag"); it != d.end() && it->value().is_string()) o.SetTag(std::string(it->value().get_string()));
  if (auto it = d.find("layer"); it != d.end() && it->value().is_int64()) o.SetLayer(static_cast<int>(it->value().get_int64()));
  auto& p = o.GetPlacement();
  // The local values are written after SetParent, so they stand as given in the file, relative to
  // the parent. A missing position or rotation becomes the default vector, a missing scale One.
  p.SetLocalPosition(ReadVector(d, "position", {}, here, err));
  p.SetLocalEulerAngles(ReadVector(d, "rotation", {}, here, err));
  p.SetLocalScale(ReadVector(d, "scale", Vector3::One(), here, err));

  if (auto it = d.find("components"); it != d.end() && it->value().is_array()) {
    for (const auto& cv : it->value().get_array()) {
      if (!cv.is_object() || !cv.get_object().contains("type") || !cv.get_object().at("type").is_string()) {
        err.Add(here, "a component needs a \"type\"");
        continue;
      }
      std::string type_name(cv.get_object().at("type").get_string());
      auto& registry = TypeRegistry::Instance();
      std::unique_ptr<Component> c;
      const TypeInfo* type = registry.Find(type_name);
      // The base check comes before creation, so a registered type that is not a component is
      // refused. It then leaves c null and gets the same message as an unknown name.
      if (type && type->IsA(TypeOf<Component>())) c = registry.Create<Component>(type_name);
      if (!c) {
        err.Add(here, "no component class ->" + type_name + "<-");
        continue;
      }
      // Fields and the enabled flag are applied before AddComponent, so the component's creation
      // callbacks already see the file's values. A wrong field is reported, but the component is
      // still added with the others set.
      if (auto f = cv.get_object().find("fields"); f != cv.get_object().end()) {
        if (f->value().is_object()) {
          std::string field_errors;
          // Create handed back the Component part; the fields are addressed from the whole object.
          void* at = dynamic_cast<void*>(c.get());
          ApplyJsonFields(at, *type, f->value().get_object(), &field_errors);
          if (!field_errors.empty()) err.Add(here + ":" + type_name, field_errors);
        } else {
          err.Add(here + ":" + type_name, "\"fields\" must be an object");
        }
      }
      if (auto e = cv.get_object().find("enabled"); e != cv.get_object().end()) {
        if (e->value().is_bool())
          c->SetEnabled(e->value().get_bool());
        else
          err.Add(here + ":" + type_name, "\"enabled\" must be true or false");
      }
      o.AddComponent(std::move(c));
    }
  }
  // Children come after this object's own components, so a parent's components are added, and
  // therefore run, before those of its children. The path passed down makes a child's messages
  // read "/Parent/Child". Entries that are not objects are skipped.
  if (auto it = d.find("children"); it != d.end() && it->value().is_array()) {
    for (const auto& child : it->value().get_array()) {
      if (child.is_object()) Build(child.get_object(), &o, here);
    }
  }
  // Each object logs its own problems in a single entry; a child's entry appears before its
  // parent's, since the recursion returns first.
  if (!problems.empty()) Debug::LogError("Scene object " + here + ": " + problems);
  return o;
}

bool ReadFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

// Applies whatever fits and returns false if anything did not, so on false the object may be
// partly changed. Fields not named in the JSON keep their values, which lets a file list just what
// differs from the defaults.
bool ApplyJsonFields(void* object, const TypeInfo& type, const json::object& fields, std::string* error) {
  Errors err{error};
  bool ok = true;
  for (const auto& kv : fields) {
    std::string name(kv.key());
    const FieldInfo* f = type.FindField(name);
    if (!f) {
      err.Add(name, "no such field in " + type.name);
      ok = false;
      continue;
    }
    if (f->read_only) {
      err.Add(name, "read-only");
      ok = false;
      continue;
    }
    ok &= ApplyValue(f->Address(object), f->type(), kv.value(), name, err);
  }
  return ok;
}

std::shared_ptr<const ObjectTemplate> ObjectTemplate::Parse(std::string_view text, std::string* error) {
  json::error_code ec;
  json::value v = json::parse(json::string_view(text.data(), text.size()), ec);
  if (ec || !v.is_object()) {
    if (error) *error = ec ? "not JSON: " + ec.message() : "a template must be a JSON object";
    return nullptr;
  }
  auto t = std::make_shared<ObjectTemplate>();
  const auto& o = v.get_object();
  // Must be read before v is moved on the next line, because o refers into it.
  t->name_ = o.contains("name") && o.at("name").is_string() ? std::string(o.at("name").get_string()) : "Object";
  t->description_ = std::move(v);
  return t;
}

// The stored description is only read, so one template can be instantiated many times, each call
// building a separate tree. A null parent puts the new object at the top level.
SceneObject& ObjectTemplate::Instantiate(SceneObject* parent) const {
  World& world = World::Current();
  world.BeginDeferredCreation();
  SceneObject& root = Build(description_.get_object(), parent, "");
  world.EndDeferredCreation();
  return root;
}

bool LoadSceneFromText(std::string_view text, std::string* error) {
  json::error_code ec;
  json::value v = json::parse(json::string_view(text.data(), text.size()), ec);
  if (ec || !v.is_object() || !v.get_object().contains("objects") || !v.get_object().at("objects").is_array()) {
    if (error) *error = ec ? "not JSON: " + ec.message() : "a scene needs an \"objects\" array";
    return false;
  }
  World& world = World::Current();
  // Unloading waits until the text has parsed and has its "objects" array, so a failed load leaves
  // the current scene as it was.
  world.UnloadSceneObjects();
  world.BeginDeferredCreation();
  for (const auto& d : v.get_object().at("objects").get_array())
    if (d.is_object()) Build(d.get_object(), nullptr, "");
  world.EndDeferredCreation();
  return true;
}

// The name "Main" reads Scenes/Main.json under the data path. A missing file returns before the
// current scene is touched.
bool LoadScene(std::string_view name, std::string* error) {
  std::filesystem::path path = std::filesystem::path(Application::DataPath()) / "Scenes" / (std::string(name) + ".json");
  std::string text;
  if (!ReadFile(path, text)) {
    if (error) *error = "scene file not found ->" + path.string() + "<-";
    return false;
  }
  return LoadSceneFromText(text, error);
}

}  // namespace engine
