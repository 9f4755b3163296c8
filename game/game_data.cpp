/*
 * Constructs weapon and planet rows and loads the assets that hold them. Text from the resource
 * manager goes through the JSON mapper into an immutable shared object. A missing resource or a
 * standard exception ends in a null pointer, so callers must test the result.
 */
#include "game/game_data.h"

#include <exception>

#include "core/json/json_tool.h"
#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"
#include "resources/resource_manager.h"

namespace game {

// The parameters do not follow member order: the effect and audio names come last. Four of them
// are strings, so swapped arguments would still compile.
WeaponData::WeaponData(std::string id, std::string templateName, int atk, float rangeOfBoom, float depthOfBoom,
                       std::string templateVfxName, std::string audioName)
    : ID(std::move(id)),
      TemplateName(std::move(templateName)),
      TemplateVfxName(std::move(templateVfxName)),
      AudioName(std::move(audioName)),
      ATK(atk),
      RangeOfBoom(rangeOfBoom),
      DepthOfBoom(depthOfBoom) {}

// Here planetName comes last, after the hit points, although the member stands before
// TemplateName.
PlanetData::PlanetData(std::string id, PlanetType curPlanetType, std::string templateName,
                       std::string textureSelectPlanet, int hp, std::string planetName)
    : ID(std::move(id)),
      CurPlanetType(curPlanetType),
      PlanetName(std::move(planetName)),
      TemplateName(std::move(templateName)),
      TextureSelectPlanet(std::move(textureSelectPlanet)),
      HP(hp) {}

template <class T>
std::shared_ptr<const T> LoadDataAsset(std::string_view name) {
  // One asset failing leaves the other to load: the failure is logged here and the reference stays empty.
  try {
    std::optional<std::string> text = res::ResourceManager::LoadText(name);
    if (!text) {
      engine::Debug::LogError("data asset " + std::string(name) + " not found");
      return nullptr;
    }
    return std::make_shared<const T>(core::JsonObjectMapper::FromJson<T>(*text));
  } catch (const std::exception& e) {
    engine::Debug::LogError("data asset " + std::string(name) + " not loaded: " + engine::ExceptionText(e));
    return nullptr;
  }
}
// The template's body is in this .cpp file, so other files can link only against the types
// instantiated here. A new asset type needs its own line.
template std::shared_ptr<const WeaponDataScriptObj> LoadDataAsset<WeaponDataScriptObj>(std::string_view);
template std::shared_ptr<const PlanetDataScriptObj> LoadDataAsset<PlanetDataScriptObj>(std::string_view);

void RegisterGameDataTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<WeaponData>();
  registry.Register<PlanetData>();
  registry.Register<WeaponDataScriptObj>();
  registry.Register<PlanetDataScriptObj>();
}

}  // namespace game
