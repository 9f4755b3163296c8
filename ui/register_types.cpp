#include "ui/register_types.h"

#include "core/application_manager.h"
#include "engine/type_registry.h"
#include "ui/anim_system.h"
#include "ui/camera_fade.h"
#include "ui/fringe_fade.h"
#include "ui/render_manager.h"
#include "ui/ui_base.h"
#include "ui/ui_manager.h"
#include "ui/ui_manager_parts.h"
#include "ui/ui_window_base.h"

namespace ui {

void RegisterUITypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<UIBase>();
  registry.Register<UIWindowBase>();
  registry.Register<UILayerManager>();
  registry.Register<UIStackManager>();
  registry.Register<UIAnimManager>();
  registry.Register<CameraFade>();
  registry.Register<AnimSystem>();
  registry.Register<FringeFade>();
  RenderManager::RegisterRenderLevelSlot();
  core::ApplicationManager::Slots().ui_manager_init = [] { UIManager::Init(); };
}

}  // namespace ui
