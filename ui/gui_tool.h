#pragma once
// GuiTool: hit tests of the pointer against the UI, and sprites loaded through the resource facade onto UI
// images and 2D sprite renderers.
//
// The pointer position comes through `PointerPosition`, which RegisterUITypes fills with the engine's pointer
// (EnginePointerPosition); unfilled, it is the screen's origin.

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/assets.h"
#include "engine/math/math.h"

namespace engine {
class EventSystem;
class Image;
class SceneObject;
}  // namespace engine

namespace ui {

class GuiTool {
 public:
  static inline std::function<engine::Vector2()> PointerPosition;
  // This frame's first touch, or the mouse when no finger is down.
  static engine::Vector2 EnginePointerPosition();

  // Whether the pointer is over any UI element of the current event system.
  static bool IsHitUI();
  // Whether `object` is one of the UI elements under the pointer.
  static bool IsClickSceneObject(const engine::SceneObject* object);

  // Loads the sprite (one counted reference) and shows it on the image, at its native size when asked.
  // False, with the error logged and the image unchanged, when the name or image is missing or the load fails.
  static bool SetImageSprite(engine::Image* image, const std::string& name, bool is_nativesize = false);
  // A sprite over the whole of the named texture, pivot at the centre; null (logged) when it does not load.
  static std::shared_ptr<engine::Sprite> LoadSprite(const std::string& resName);
  // The object's 2D sprite renderer shows LoadSprite(name); false (logged) when it has none or the load failed.
  static bool SetSpriteRender(engine::SceneObject& object, const std::string& name);

 private:
  static engine::EventSystem* CurrentEventSystem();
};

}  // namespace ui
