// UIBase: the getters of the widgets built on it (scroll lists, joysticks).

#include "ui/gui_joystick.h"
#include "ui/reusing_scroll_rect.h"
#include "ui/ui_base.h"

namespace ui {

ReusingScrollRect& UIBase::GetReusingScrollRect(const std::string& name) {
  return GetChildComponent<ReusingScrollRect>(name, "GetReusingScrollRect");
}

GuiJoyStick& UIBase::GetJoyStick(const std::string& name) { return GetChildComponent<GuiJoyStick>(name, "GetJoyStick"); }

GuiJoyStickBase& UIBase::GetJoyStick_ro(const std::string& name) {
  return GetChildComponent<GuiJoyStickBase>(name, "GetJoyStick_ro");
}

}  // namespace ui
