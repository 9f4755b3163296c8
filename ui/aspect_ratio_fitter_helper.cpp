/*
 * Copies a picture's proportions to a layout component once, when the object is created. OnCreated
 * looks up the two components it needs, asks SpriteSize for the pixel size and hands the quotient
 * to the fitter; nothing here runs again if the sprite changes later.
 */
#include "ui/aspect_ratio_fitter_helper.h"

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_aspect_ratio_fitter.h"
#include "engine/ui/ui_graphic.h"
#include "resources/resource_manager.h"

namespace ui {

std::optional<engine::ImageInfo> AspectRatioFitterHelper::SpriteSize(const std::string& sprite) {
  if (sprite.empty()) return std::nullopt;
  if (auto s = engine::Resources::Load<engine::Sprite>(sprite)) return engine::ImageInfo{s->Width(), s->Height()};
  // A plain texture serves as a sprite too, as the renderer takes it.
  if (auto t = engine::Resources::Load<engine::Texture2D>(sprite)) return engine::ImageInfo{t->Width(), t->Height()};
  // The facade is asked whether the name exists before it loads, so an unknown name ends as an
  // empty result, which OnCreated turns into its exception.
  if (!res::ResourceManager::GetResourceIsExist(sprite)) return std::nullopt;
  auto s = res::ResourceManager::Load<engine::Sprite>(sprite);
  if (!s) return std::nullopt;
  // Both numbers are copied before the reference goes back, so the result does not depend on the
  // sprite staying loaded.
  const engine::ImageInfo size{s->Width(), s->Height()};
  res::ResourceManager::DestoryAssetsCounter(sprite, 1);  // only its size was wanted
  return size;
}

void AspectRatioFitterHelper::OnCreated() {
  auto* fitter = Owner().GetComponent<engine::AspectRatioFitter>();
  if (!fitter) throw engine::Exception("AspectRatioFitterHelper needs an AspectRatioFitter on " + Owner().Name());
  auto* image = Owner().GetComponent<engine::Image>();
  if (!image) throw engine::Exception("AspectRatioFitterHelper needs an Image on " + Owner().Name());
  const auto size = SpriteSize(image->sprite);
  if (!size) throw engine::Exception("AspectRatioFitterHelper: no sprite ->" + image->sprite + "<- on " + Owner().Name());
  if (size->width <= 0 || size->height <= 0) return;  // no shape to keep: the fitter keeps its own ratio
  // A 300 x 200 sprite gives 1.5; the casts make this a floating-point division that keeps the
  // fraction.
  fitter->SetAspectRatio(static_cast<float>(size->width) / static_cast<float>(size->height));
}

}  // namespace ui
