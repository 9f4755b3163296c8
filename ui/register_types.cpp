#include "ui/register_types.h"

#include "core/app/application_manager.h"
#include "engine/reflect/type_registry.h"
#include "ui/anim_system.h"
#include "ui/aspect_ratio_fitter_helper.h"
#include "ui/camera_fade.h"
#include "ui/fringe_fade.h"
#include "ui/gui_tool.h"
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
  registry.Register<AspectRatioFitterHelper>();
  GuiTool::PointerPosition = &GuiTool::EnginePointerPosition;
  RenderManager::RegisterRenderLevelSlot();
  core::ApplicationManager::Slots().ui_manager_init = [] { UIManager::Init(); };
}

}  // namespace ui
