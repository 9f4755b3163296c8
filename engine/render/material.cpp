/*
 * Stores a material's shader name, numbers, vectors and textures by property name, and reads them
 * from JSON. ParseMaterial fills the public maps straight from the text, with textures kept as
 * paths. GetTexture loads such a path on first use and remembers the result, while the setters
 * change values and note the write in a bounded record. Separately, a table shared by all
 * materials gives property names integer ids.
 */
#include "engine/render/material.h"

#include <boost/json/parse.hpp>
#include <unordered_map>
#include <vector>

namespace engine {
namespace json = boost::json;

namespace {

// Property names and their ids, for the whole run (main thread, like every engine object).
struct PropertyNames {
  // The two members grow together: names[id] is the text whose entry in `ids` is that id. Entries
  // aren't removed, so an id stays valid for the run.
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names{""};  // id 0 is no property
};

PropertyNames& Names() {
  static PropertyNames names;
  return names;
}

// The JSON parser keeps whole numbers as integers, so 1 and 1.0 arrive as different kinds and both
// must be accepted. `out` is untouched on failure.
bool ReadNumber(const json::value& v, float& out) {
  if (v.is_double()) out = static_cast<float>(v.get_double());
  else if (v.is_int64()) out = static_cast<float>(v.get_int64());
  else if (v.is_uint64()) out = static_cast<float>(v.get_uint64());
  else return false;
  return true;
}

}  // namespace

int Material::PropertyToID(std::string_view name) {
  auto& n = Names();
  // The next id is the current size of `names`; because slot 0 is taken, the first name registered
  // gets 1. For a known name try_emplace changes nothing and the stored id is returned.
  auto [it, fresh] = n.ids.try_emplace(std::string(name), static_cast<int>(n.names.size()));
  if (fresh) n.names.emplace_back(name);
  return it->second;
}

const std::string& Material::PropertyName(int id) {
  const auto& n = Names();
  // Ids that were never handed out give the text of slot 0. The reference points into a vector
  // that PropertyToID may grow, so copy the name before registering others.
  return id > 0 && static_cast<std::size_t>(id) < n.names.size() ? n.names[static_cast<std::size_t>(id)]
                                                                 : n.names[0];
}

// An estimate from names, paths and values; loaded textures and the write record aren't counted.
std::size_t Material::MemorySize() const {
  std::size_t size = shader.size();
  for (const auto& [k, v] : floats) size += k.size() + sizeof(v);
  for (const auto& [k, v] : vectors) size += k.size() + sizeof(v);
  for (const auto& [k, v] : texturePaths) size += k.size() + v.size();
  return size;
}

void Material::Record(std::string_view name, MaterialValueKind kind, Vector4 value) {
  // The oldest write goes first, so the record keeps the latest ones in order. Setting an
  // unchanged value is recorded too.
  if (writes_.size() >= kWriteRecord) writes_.pop_front();
  writes_.push_back(Write{std::string(name), kind, value});
}

void Material::SetFloat(std::string_view name, float value) {
  if (name.empty()) return;
  if (auto it = floats.find(name); it != floats.end()) it->second = value;
  else floats.emplace(std::string(name), value);
  Record(name, MaterialValueKind::Float, Vector4{value, 0, 0, 0});
}

float Material::GetFloat(std::string_view name) const {
  auto it = floats.find(name);
  return it == floats.end() ? 0.0f : it->second;
}

void Material::SetVector(std::string_view name, Vector4 value) {
  if (name.empty()) return;
  if (auto it = vectors.find(name); it != vectors.end()) it->second = value;
  else vectors.emplace(std::string(name), value);
  Record(name, MaterialValueKind::Vector, value);
}

Vector4 Material::GetVector(std::string_view name) const {
  auto it = vectors.find(name);
  return it == vectors.end() ? Vector4{} : it->second;
}

// Colours live in the same map as vectors, so SetVector is visible here. A missing colour reads as
// opaque white, where GetVector gives a default Vector4.
Color Material::GetColor(std::string_view name) const {
  auto it = vectors.find(name);
  if (it == vectors.end()) return Color{1, 1, 1, 1};
  return Color{it->second.x, it->second.y, it->second.z, it->second.w};
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Asset> texture) {
  if (name.empty()) return;
  // The path is dropped so that a replaced texture no longer counts in MemorySize or gets copied
  // by Instance. Setting null keeps an entry: HasProperty stays true, and GetTexture returns null
  // without loading.
  if (auto it = texturePaths.find(name); it != texturePaths.end()) texturePaths.erase(it);
  textures_[std::string(name)] = std::move(texture);
  // The record shows only that a texture was set; its value is a blank Vector4.
  Record(name, MaterialValueKind::Texture, Vector4{});
}

std::shared_ptr<Asset> Material::GetTexture(std::string_view name) const {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  auto path = texturePaths.find(name);
  if (path == texturePaths.end()) return nullptr;
  AssetPtr loaded = Resources::Load(path->second, AssetKind::Texture);
  textures_[std::string(name)] = loaded;  // a missing file is not looked for again
  return loaded;
}

bool Material::HasProperty(std::string_view name) const {
  return floats.contains(name) || vectors.contains(name) || textures_.contains(name) || texturePaths.contains(name);
}

// Values are copied, so later sets on the copy don't reach this material, but loaded textures are
// shared by pointer. The write record isn't carried over.
std::shared_ptr<Material> Material::Instance() const {
  auto copy = std::make_shared<Material>(Name() + " (Instance)");
  copy->shader = shader;
  copy->floats = floats;
  copy->vectors = vectors;
  copy->texturePaths = texturePaths;
  copy->textures_ = textures_;
  return copy;
}

// The shader name and the write record stay. Textures held elsewhere live on, since only this
// material's pointers are released.
void Material::DropContents() {
  floats.clear();
  vectors.clear();
  texturePaths.clear();
  textures_.clear();
}

// The first bad entry ends the parse with null, so a caller never gets a half-filled material.
// Sections with other names are ignored, and values set here don't enter the write record.
std::shared_ptr<Material> ParseMaterial(std::string name, const std::string& text, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<Material> {
    if (error) *error = "material " + name + ": " + why;
    return nullptr;
  };
  std::error_code ec;
  json::value doc = json::parse(text, ec);
  if (ec || !doc.is_object()) return fail("not a JSON object");
  // `name` is copied and not moved, because `fail` still needs it for later messages.
  auto material = std::make_shared<Material>(name);
  const auto& obj = doc.get_object();
  if (auto* s = obj.if_contains("shader")) {
    if (!s->is_string()) return fail("\"shader\" is not a text");
    material->shader = std::string(s->get_string());
  }
  if (auto* f = obj.if_contains("floats")) {
    if (!f->is_object()) return fail("\"floats\" is not an object");
    for (const auto& [key, value] : f->get_object()) {
      float n = 0;
      if (!ReadNumber(value, n)) return fail("float " + std::string(key) + " is not a number");
      material->floats[std::string(key)] = n;
    }
  }
  // Vectors and colours are both four numbers; a colour's missing alpha is 1.
  for (const char* section : {"vectors", "colors"}) {
    // Both sections fill the same map and "colors" comes second, so a colour replaces a vector of
    // the same name.
    const bool colour = section[0] == 'c';
    auto* v = obj.if_contains(section);
    if (!v) continue;
    if (!v->is_object()) return fail("\"" + std::string(section) + "\" is not an object");
    for (const auto& [key, value] : v->get_object()) {
      if (!value.is_array() || value.get_array().size() > 4)
        return fail("vector " + std::string(key) + " is not [x, y, z, w]");
      // Short arrays keep these defaults: [1, 0.5] becomes (1, 0.5, 0, 1) as a colour and (1, 0.5,
      // 0, 0) as a vector.
      float c[4] = {0, 0, 0, colour ? 1.0f : 0.0f};
      const auto& arr = value.get_array();
      for (std::size_t i = 0; i < arr.size(); ++i)
        if (!ReadNumber(arr[i], c[i])) return fail("vector " + std::string(key) + " holds a non-number");
      material->vectors[std::string(key)] = Vector4{c[0], c[1], c[2], c[3]};
    }
  }
  if (auto* t = obj.if_contains("textures")) {
    if (!t->is_object()) return fail("\"textures\" is not an object");
    for (const auto& [key, value] : t->get_object()) {
      if (!value.is_string()) return fail("texture " + std::string(key) + " is not a resource path");
      // Only the path is stored, so a missing texture file doesn't fail the parse; it shows up as
      // null from GetTexture.
      material->texturePaths[std::string(key)] = std::string(value.get_string());
    }
  }
  return material;
}

}  // namespace engine
