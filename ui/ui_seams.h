#pragma once
// What the UI element base asks of services that are built later (language texts, guide highlights, 3D model
// views), one slot each. The service fills its slot in its own Init; an unfilled slot gives nothing: no text,
// no highlight, no model view.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/math/math.h"
#include "engine/reflect/value.h"

namespace engine {
class Component;
class RenderTexture;
class SceneObject;
}  // namespace engine

namespace ui {

// A 3D model shown in the UI: its own camera renders into a texture that a raw image shows.
class IUIModelShow {
 public:
  virtual ~IUIModelShow() = default;
  // The texture the view's camera renders into (a raw image shows it while it lives).
  virtual std::shared_ptr<engine::RenderTexture> Texture() const = 0;
  // Takes the view down (model, rig and texture).
  virtual void Dispose() = 0;
};

// How a model view looks; what is left out takes the view's default.
struct ModelShowOptions {
  std::optional<bool> orthographic;
  std::optional<float> orthographicSize;  // also the field of view of a perspective view
  std::optional<engine::Color> backgroundColor;
  std::optional<engine::Vector3> localPosition, localScale, eulerAngles;
  std::optional<engine::Vector3> texSize;  // width, height, depth bits
  std::optional<float> nearClippingPlane, farClippingPlane;
};

struct UISeams {
  // Language texts: a module's content by id, or a content by its full key; empty when there is none.
  using Args = std::span<const engine::Value>;
  static inline std::function<std::optional<std::string>(const std::string& moduleName, const std::string& contentID,
                                                          Args objs)>
      get_content;
  static inline std::function<std::optional<std::string>(const std::string& languagePath, Args objs)>
      get_content_by_key;

  // Guide highlights: adds a highlight component with a drawing order to the object; clears it again.
  static inline std::function<engine::Component*(engine::SceneObject& object, int order)> add_guide_highlight;
  static inline std::function<void(engine::Component& highlight)> clear_guide_highlight;

  // Model views.
  static inline std::function<std::shared_ptr<IUIModelShow>(const std::string& modelName, const std::string& layerName,
                                                             const ModelShowOptions& options)>
      create_model_show;

  static void ResetForTests() {
    get_content = nullptr;
    get_content_by_key = nullptr;
    add_guide_highlight = nullptr;
    clear_guide_highlight = nullptr;
    create_model_show = nullptr;
  }
};

}  // namespace ui
