/*
 * Turns one row of the preload table into a typed object and maps its resource type to a packaged
 * asset kind.
 */
#include "resources/preload_resources_data.h"

#include <boost/describe/enum_from_string.hpp>
#include <string>

#include "core/data/data_manager.h"
#include "engine/base/log.h"

namespace res {

std::optional<engine::AssetKind> AssetKindOf(ReloadResType type) {
  switch (type) {
    case ReloadResType::EngineCore_SceneObject: return engine::AssetKind::Template;
    case ReloadResType::EngineCore_Sprite: return engine::AssetKind::Sprite;
    case ReloadResType::EngineCore_Texture2D: return engine::AssetKind::Texture;
    case ReloadResType::EngineCore_AudioClip: return engine::AssetKind::AudioClip;
    case ReloadResType::EngineCore_Material: return engine::AssetKind::Material;
    case ReloadResType::EngineCore_Shader: return engine::AssetKind::Shader;
    case ReloadResType::EngineCore_TextAsset: return engine::AssetKind::Text;
    case ReloadResType::EngineCore_RenderTexture: break;
  }
  // Reached for a render texture and for a number outside the enumeration.
  // PreloadManager::LoadItem compares the result with Template, so an empty result takes its plain
  // load path.
  return std::nullopt;
}

void PreloadResourcesDataGenerate::LoadData(const std::string& key) {
  LoadData(*core::DataManager::GetData("PreloadResourcesData"), key);
}

void PreloadResourcesDataGenerate::LoadData(const core::DataTable& table, const std::string& key) {
  const core::SingleData* row = table.GetLineFromKey(key);
  // Checked before the first assignment, so an unknown key leaves the object's earlier values
  // untouched.
  if (row == nullptr)
    throw engine::Exception("PreloadResourcesDataGenerate LoadData Exception Not Fond key ->" + key + "<-");
  m_key = key;
  m_instantiateNum = row->GetInt("instantiateNum");
  m_description = row->GetString("description").value_or("");
  m_createInstanceActive = row->GetBool("createInstanceActive");
  m_ResType = row->GetEnum<ReloadResType>("ResType");
  m_UseLoad = row->GetBool("UseLoad");
}

}  // namespace res

namespace core {
std::optional<res::ReloadResType> EnumNames<res::ReloadResType>::FromName(std::string_view s) {
  res::ReloadResType value{};
  // The view need not end in a null character, which the C-string parameter needs, hence the copy.
  // The full member name must match: "EngineCore_Sprite" gives value 1, "Sprite" gives empty.
  if (boost::describe::enum_from_string(std::string(s).c_str(), value)) return value;
  return std::nullopt;
}
}  // namespace core
