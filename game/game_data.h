#pragma once
// The game's authored data: one WeaponData row per weapon and one PlanetData row per planet, held by two
// data assets that the game loads by resource name ("NorWeaponDataScriptObj", "NorPlanetDataScriptObj").
//
// A data asset is a JSON text among the packaged resources, read with the engine's object mapper:
//   {"WeaponDatas": [{"ID": "Laser", "TemplateName": "...", ...}, ...]}
// Enumerations are written by member name (or number). Fields the text leaves out keep their defaults.

#include <boost/describe/class.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/game_types.h"

namespace game {

using core::PlanetType;
using core::WeaponType;

struct WeaponData {
  std::string ID;  // the weapon type's member name
  std::string TemplateName;
  std::string TemplateVfxName;
  std::string AudioName;
  int ATK = 1;
  float RangeOfBoom = 8;
  float DepthOfBoom = 6;

  WeaponData() = default;
  WeaponData(std::string id, std::string templateName, int atk, float rangeOfBoom, float depthOfBoom,
             std::string templateVfxName, std::string audioName);
  WeaponData Clone() const { return *this; }
};
BOOST_DESCRIBE_STRUCT(WeaponData, (), (ID, TemplateName, TemplateVfxName, AudioName, ATK, RangeOfBoom, DepthOfBoom))

struct PlanetData {
  std::string ID;
  PlanetType CurPlanetType = PlanetType::Earth;
  std::string PlanetName;
  std::string TemplateName;
  std::string TextureSelectPlanet;
  int HP = 100;

  PlanetData() = default;
  PlanetData(std::string id, PlanetType curPlanetType, std::string templateName, std::string textureSelectPlanet,
             int hp, std::string planetName);
  PlanetData Clone() const { return *this; }
};
BOOST_DESCRIBE_STRUCT(PlanetData, (), (ID, CurPlanetType, PlanetName, TemplateName, TextureSelectPlanet, HP))

struct WeaponDataScriptObj {
  std::vector<WeaponData> WeaponDatas;
};
BOOST_DESCRIBE_STRUCT(WeaponDataScriptObj, (), (WeaponDatas))

struct PlanetDataScriptObj {
  std::vector<PlanetData> PlanetDatas;
};
BOOST_DESCRIBE_STRUCT(PlanetDataScriptObj, (), (PlanetDatas))

// The data asset of type T under the resource name; null, with the reason logged as an error, when the
// resource is missing or its text does not fit T.
template <class T>
std::shared_ptr<const T> LoadDataAsset(std::string_view name);

void RegisterGameDataTypes();

}  // namespace game
