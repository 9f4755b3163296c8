/*
 * Answers whether the pointer is over UI, and puts sprites loaded by name onto images and sprite
 * renderers. Both hit tests raycast at PointerPosition through the event system of the current
 * world, and report no hit when the world or the system is missing. The sprite setters turn a
 * failed load into a log entry and a false result, so callers need no try block for it.
 */
#include "ui/gui_tool.h"

#include "engine/input/input.h"
#include "engine/render/sprite_renderer.h"
#include "engine/base/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_graphic.h"
#include "engine/scene/world.h"
#include "resources/resource_manager.h"

namespace ui {

engine::EventSystem* GuiTool::CurrentEventSystem() {
  engine::World* world = engine::World::TryCurrent();
  return world ? world->FindComponent<engine::EventSystem>() : nullptr;
}

// A touch wins over the mouse, and with several fingers down only touch 0 counts.
engine::Vector2 GuiTool::EnginePointerPosition() {
  if (engine::Input::TouchCount() > 0) return engine::Input::GetTouch(0).position;
  const engine::Vector3 mouse = engine::Input::MousePosition();
  return {mouse.x, mouse.y};
}

bool GuiTool::IsHitUI() {
  engine::EventSystem* system = CurrentEventSystem();
  if (!system) return false;
  // Calling an empty std::function throws std::bad_function_call, so an unfilled slot falls back
  // to a default vector.
  const engine::Vector2 p = PointerPosition ? PointerPosition() : engine::Vector2{};
  return !system->RaycastAll(p).empty();
}

bool GuiTool::IsClickSceneObject(const engine::SceneObject* object) {
  engine::EventSystem* system = CurrentEventSystem();
  if (!system || !object) return false;
  const engine::Vector2 p = PointerPosition ? PointerPosition() : engine::Vector2{};
  for (const engine::SceneObject* hit : system->RaycastAll(p))
    if (hit == object) return true;
  return false;
}

bool GuiTool::SetImageSprite(engine::Image* image, const std::string& name, bool is_nativesize) {
  if (name.empty()) {
    engine::Debug::LogError("set_icon Image name 不能为 null !");
    return false;
  }
  if (!image) {
    engine::Debug::LogError("set_icon Image 不能为 null !");
    return false;
  }
  bool loaded = false;
  try {
    // The load comes before the image is touched, so a missing sprite or a throwing load leaves
    // the old picture in place.
    auto sprite = res::ResourceManager::Load<engine::Sprite>(name);
    if (!sprite) throw engine::Exception("no sprite ->" + name + "<-");
    loaded = true;
    image->sprite = name;
    // A 64 by 32 sprite sets sizeDelta to {64, 32}; an owner without a RectTransform keeps its
    // size and the call still returns true.
    if (is_nativesize)
      if (auto* rect = image->Owner().GetComponent<engine::RectTransform>())
        rect->sizeDelta = {static_cast<float>(sprite->Width()), static_cast<float>(sprite->Height())};
  } catch (...) {
    engine::Debug::LogError("SetImageSprite 加载失败，查看资源是否存在，图片格式是否正确:" + name + "\n" +
                            engine::ExceptionText(std::current_exception()));
  }
  return loaded;
}

std::shared_ptr<engine::Sprite> GuiTool::LoadSprite(const std::string& resName) {
  try {
    auto texture = res::ResourceManager::Load<engine::Texture2D>(resName);
    if (!texture) throw engine::Exception("no texture ->" + resName + "<-");
    return std::make_shared<engine::Sprite>(resName, texture->EncodedBytes(),
                                            engine::ImageInfo{texture->Width(), texture->Height()});
  } catch (...) {
    engine::Debug::LogError("加载图片失败：" + resName + "\n" + engine::ExceptionText(std::current_exception()));
    return nullptr;
  }
}

bool GuiTool::SetSpriteRender(engine::SceneObject& object, const std::string& name) {
  auto* renderer = object.GetComponent<engine::SpriteRenderer>();
  if (!renderer) {
    engine::Debug::LogError("SetSpriteRender: " + object.Name() + " has no SpriteRenderer");
    return false;
  }
  auto sprite = LoadSprite(name);
  // Returning before the assignment lets the renderer keep its former sprite.
  if (!sprite) return false;  // logged by the load
  renderer->spriteAsset = std::move(sprite);
  return true;
}

}  // namespace ui
