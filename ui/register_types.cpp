/*
 * Connects the window system to the rest of the program in two ways: it enters component classes
 * in the shared type registry, and it stores functions in slots owned by other modules, which can
 * then reach window code without naming it. RegisterUITypes also runs the language, guide and
 * widget registration, so one call covers them. The editor tool has an entry point of its own.
 */
#include "ui/register_types.h"

#include "core/app/application_manager.h"
#include "engine/reflect/type_registry.h"
#include "resources/memory_manager.h"
#include "ui/anim_system.h"
#include "ui/aspect_ratio_fitter_helper.h"
#include "ui/camera_fade.h"
#include "ui/fringe_fade.h"
#include "ui/gui_tool.h"
#include "ui/guide_demo.h"
#include "ui/guide_height_light.h"
#include "ui/guide_window_base.h"
#include "ui/small_components.h"
#include "ui/language_components.h"
#include "ui/language_manager.h"
#include "ui/mask_word.h"
#include "ui/mask_word_make_tool.h"
#include "ui/render_manager.h"
#include "ui/text_style.h"
#include "ui/ui_base.h"
#include "ui/ui_manager.h"
#include "ui/ui_manager_parts.h"
#include "ui/ui_seams.h"
#include "ui/ui_window_base.h"

namespace ui {

void RegisterLanguageSlots() {
  // The lambdas only forward their arguments; the language manager is looked at when a slot is
  // called, not while it is being filled.
  UISeams::get_content = [](const std::string& moduleName, const std::string& contentID, UISeams::Args objs) {
    return LanguageManager::GetContent(moduleName, contentID, objs);
  };
  UISeams::get_content_by_key = [](const std::string& languagePath, UISeams::Args objs) {
    return LanguageManager::GetContentByKey(languagePath, objs);
  };
  // Filling these two slots starts nothing: Init and Release run when the launch or the memory
  // clean-up calls them.
  core::ApplicationManager::Slots().language_manager_init = [] { LanguageManager::Init(); };
  res::MemoryManager::Slots().release_language = [] { LanguageManager::Release(); };
}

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
  registry.Register<LanguageComponent>();
  registry.Register<LanguageFontComponent>();
  registry.Register<FontChooserComponent>();
  registry.Register<MaskWord>();
  registry.Register<RandomString>();
  registry.Register<UITextStyleComponent>();
  registry.Register<UIStyleComponent>();
  RegisterLanguageSlots();
  registry.Register<GuideWindowBase>();
  registry.Register<GuideHeightLightComponent>();
  RegisterGuideHighlightSlots();
  registry.Register<AutoRotate>();
  registry.Register<ImageLoadComponent>();
  registry.Register<GuideDemoWindow>();
  registry.Register<GuideDemo>();
  GuiTool::PointerPosition = &GuiTool::EnginePointerPosition;
  RenderManager::RegisterRenderLevelSlot();
  core::ApplicationManager::Slots().ui_manager_init = [] { UIManager::Init(); };
  RegisterWidgetTypes();
}

}  // namespace ui

namespace ui {

// Kept apart because MaskWordMakeTool writes its file as soon as a component is created; without
// this call, the type is not registered here.
void RegisterUIToolTypes() { engine::TypeRegistry::Instance().Register<MaskWordMakeTool>(); }

}  // namespace ui
