/*
 * Opens the demo window, binding a click counter to each listed button, before starting the guide
 * that may point at it.
 */
#include "ui/guide_demo.h"

#include "ui/guide_system.h"
#include "ui/ui_manager.h"

namespace ui {

void GuideDemoWindow::OnOpen() {
  for (const auto& name : buttons) {
    ClickHandle h;
    h.Add<&GuideDemoWindow::OnButton>(this, Life());
    AddOnClickListener(name, h);
  }
}

void GuideDemo::OnStarted() {
  UIManager::OpenUIWindow(windowName);
  GuideSyetem::Instance().Start(guideKey);
}

}  // namespace ui
