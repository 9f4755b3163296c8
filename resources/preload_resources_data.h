#pragma once
// The rows of the table "PreloadResourcesData": which resources to warm up before play, and how.
//
// Row key = resource name. Columns: "instantiateNum" (int, instances to park of an object template),
// "description" (free text), "createInstanceActive" (bool, whether parked instances stay active), "ResType"
// (ReloadResType by member name), "UseLoad" (bool, whether the row is preloaded at all).

#include <boost/describe/enum.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/data/data_generate.h"
#include "core/data/data_table.h"
#include "engine/assets/assets.h"

namespace res {

// The kind of a preloaded resource, one engine asset type each.
enum class ReloadResType : std::int32_t {
  EngineCore_SceneObject = 0,
  EngineCore_Sprite = 1,
  EngineCore_Texture2D = 2,
  EngineCore_RenderTexture = 3,
  EngineCore_AudioClip = 4,
  EngineCore_Material = 5,
  EngineCore_Shader = 6,
  EngineCore_TextAsset = 7,
};
BOOST_DESCRIBE_ENUM(ReloadResType, EngineCore_SceneObject, EngineCore_Sprite, EngineCore_Texture2D,
                    EngineCore_RenderTexture, EngineCore_AudioClip, EngineCore_Material, EngineCore_Shader,
                    EngineCore_TextAsset)

// The packaged asset kind a member stands for; empty for a render texture, which is made at run time and
// never loaded from the package.
std::optional<engine::AssetKind> AssetKindOf(ReloadResType type);

class PreloadResourcesDataGenerate : public core::DataGenerateBase {
 public:
  std::string m_key;
  int m_instantiateNum = 0;
  std::string m_description;
  bool m_createInstanceActive = false;
  ReloadResType m_ResType = ReloadResType::EngineCore_SceneObject;
  bool m_UseLoad = true;  // a row made by a caller is loaded

  // Throws "PreloadResourcesDataGenerate LoadData Exception Not Fond key ->" + key + "<-" for an unknown key.
  void LoadData(const std::string& key) override;
  void LoadData(const core::DataTable& table, const std::string& key) override;
};

}  // namespace res

namespace core {
template <>
struct EnumNames<res::ReloadResType> {
  static std::optional<res::ReloadResType> FromName(std::string_view s);
};
}  // namespace core
