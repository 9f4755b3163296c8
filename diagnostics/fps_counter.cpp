#include "diagnostics/fps_counter.h"

#include <string>

#include "core/app/application_manager.h"
#include "engine/ui/gui.h"
#include "engine/base/time.h"

namespace diag {

void FPSCounter::Init() {
  if (core::ApplicationManager::AppMode() == core::AppMode::Release) return;
  core::ApplicationManager::s_OnApplicationUpdate.Add<&FPSCounter::OnUpdate>(this);
  core::ApplicationManager::s_OnApplicationOnGUI.Add<&FPSCounter::OnGUI>(this);
}

void FPSCounter::OnUpdate() {
  ++frameCount;
  rateDuration += engine::Time::UnscaledDeltaTime();
  if (rateDuration > calcRate) {
    fps = static_cast<int>(static_cast<float>(frameCount) / rateDuration);
    frameCount = 0;
    rateDuration = 0;
  }
}

void FPSCounter::OnGUI() {
  engine::GuiStyle style;
  if (const engine::GuiStyle* box = engine::Gui::Skin().FindStyle("Box")) style = *box;
  style.fontSize = 100;
  style.richText = true;
  style.alignment = engine::TextAnchor::UpperLeft;
  engine::GuiLayout::Box("FPS：" + std::to_string(fps), {}, &style);
}

}  // namespace diag
