#pragma once
// Material: a shader name and the named values a shader reads: floats, vectors (colours are vectors of
// r, g, b, a) and textures. Values are reached by name or by a property id (PropertyToID), which is the same
// number for the same name everywhere in the run.
//
// File form (".mat", JSON): {"shader": "...", "floats": {"_A": 1}, "vectors": {"_B": [x, y, z, w]},
// "colors": {"_Color": [r, g, b, a]}, "textures": {"_MainTex": "Textures/Earth"}}; texture values are resource
// paths, loaded when first read.
//
// Headless nothing draws, so every write through the setters is also kept in a record (the last kWriteRecord
// writes) that tests and tools read; the desktop renderer reads the current values.
//
// A renderer hands out a per-instance copy (Instance) the first time its own material is asked for, so that
// one object's changes leave the shared material alone.

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/assets.h"
#include "engine/math/math.h"

namespace engine {

enum class MaterialValueKind : std::uint8_t { Float, Vector, Texture };

class Material final : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Material;
  static constexpr std::size_t kWriteRecord = 4096;

  explicit Material(std::string name) : Asset(std::move(name)) {}
  AssetKind Kind() const override { return kKind; }
  std::size_t MemorySize() const override;

  std::string shader;
  std::map<std::string, float, std::less<>> floats;
  std::map<std::string, Vector4, std::less<>> vectors;
  std::map<std::string, std::string, std::less<>> texturePaths;  // resource paths not yet loaded

  // The id of a property name; the same name always gives the same id.
  static int PropertyToID(std::string_view name);
  // The name of an id; empty for an id that was never handed out.
  static const std::string& PropertyName(int id);

  void SetFloat(std::string_view name, float value);
  void SetFloat(int id, float value) { SetFloat(PropertyName(id), value); }
  void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
  float GetFloat(std::string_view name) const;  // 0 when absent
  float GetFloat(int id) const { return GetFloat(PropertyName(id)); }

  void SetVector(std::string_view name, Vector4 value);
  void SetVector(int id, Vector4 value) { SetVector(PropertyName(id), value); }
  Vector4 GetVector(std::string_view name) const;  // (0, 0, 0, 0) when absent
  Vector4 GetVector(int id) const { return GetVector(PropertyName(id)); }

  void SetColor(std::string_view name, Color c) { SetVector(name, Vector4{c.r, c.g, c.b, c.a}); }
  void SetColor(int id, Color c) { SetColor(PropertyName(id), c); }
  Color GetColor(std::string_view name) const;  // white when absent
  Color GetColor(int id) const { return GetColor(PropertyName(id)); }
  // The main colour and texture ("_Color", "_MainTex").
  Color MainColor() const { return GetColor("_Color"); }
  void SetMainColor(Color c) { SetColor("_Color", c); }

  void SetTexture(std::string_view name, std::shared_ptr<Asset> texture);
  void SetTexture(int id, std::shared_ptr<Asset> texture) { SetTexture(PropertyName(id), std::move(texture)); }
  // The texture of a name, loading it from its resource path on first use; null when absent.
  std::shared_ptr<Asset> GetTexture(std::string_view name) const;
  std::shared_ptr<Asset> MainTexture() const { return GetTexture("_MainTex"); }

  bool HasProperty(std::string_view name) const;

  // A copy of every value, named "<name> (Instance)", with an empty write record.
  std::shared_ptr<Material> Instance() const;

  struct Write {
    std::string property;
    MaterialValueKind kind;
    Vector4 value;  // a float write has it in x
  };
  const std::deque<Write>& Writes() const { return writes_; }
  void ClearWrites() { writes_.clear(); }

 private:
  void Record(std::string_view name, MaterialValueKind kind, Vector4 value);
  void DropContents() override;

  mutable std::map<std::string, std::shared_ptr<Asset>, std::less<>> textures_;
  std::deque<Write> writes_;
};

// A material from its file text; null with `error` set when the text is not one.
std::shared_ptr<Material> ParseMaterial(std::string name, const std::string& text, std::string* error);

}  // namespace engine
