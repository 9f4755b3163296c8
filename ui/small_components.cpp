/*
 * Turns an object a little further each frame while it is enabled, and puts a named sprite on an
 * object's image, counting the references taken so that destruction returns as many.
 */
#include "ui/small_components.h"

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/scene/scene_object.h"
#include "resources/resource_manager.h"
#include "ui/gui_tool.h"

namespace ui {

void AutoRotate::OnEnabled() {
  time = 0;
  GetPlacement().SetRotation(engine::Quaternion::Identity());
  isStartRotate = true;
}

void AutoRotate::OnFrame() {
  if (!isStartRotate) return;
  time += engine::Time::DeltaTime();
  // The angle comes from the total time, not from the previous rotation, so errors do not pile up
  // from frame to frame: at 40 degrees per second, 1.5 seconds give 60.
  GetPlacement().SetLocalRotation(engine::Quaternion::AngleAxis(time * mRotateSpd, mRotateAxis));
}

engine::Image* ImageLoadComponent::LoadImage() {
  auto* image = Owner().GetComponent<engine::Image>();
  if (!image) {
    engine::Debug::LogError(" Dont have Image!!!");
    return nullptr;
  }
  if (!iconName.empty() && GuiTool::SetImageSprite(image, iconName, false)) ++loads_;
  return image;
}

void ImageLoadComponent::OnEnabled() {
  engine::Image* image = loadImage.Get();
  if (!image || image->sprite.empty()) loadImage = LoadImage();
}

void ImageLoadComponent::OnDestroyed() {
  if (iconName.empty() || loads_ == 0) return;
  res::ResourceManager::DestoryAssetsCounter(iconName, loads_);
  loads_ = 0;
}

}  // namespace ui
