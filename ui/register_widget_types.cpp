// The widgets' component types and the model-view slot.

#include "engine/reflect/type_registry.h"
#include "ui/gui_joystick.h"
#include "ui/register_types.h"
#include "ui/reusing_scroll_rect.h"
#include "ui/ui_model_show_tool.h"

namespace ui {

// RegisterUITypes calls this as its last step, so a caller that runs both would register these
// types twice. ReusingScrollRect builds on ScrollRectInput, and both are entered as types of their
// own.
void RegisterWidgetTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<ScrollRectInput>();
  registry.Register<ReusingScrollRect>();
  registry.Register<ReusingScrollItemBase>();
  registry.Register<GuiJoyStickBase>();
  registry.Register<GuiJoyStick_Ro>();
  registry.Register<GuiJoyStick>();
  registry.Register<GuiJoyStick_BgMove>();
  registry.Register<GuiJoyStick_hide>();
  registry.Register<ModelRotate>();
  UIModelShowTool::RegisterSlot();
}

}  // namespace ui
