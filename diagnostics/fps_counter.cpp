#include "diagnostics/fps_counter.h"

#include <algorithm>
#include <string>

#include "core/app/application_manager.h"
#include "engine/base/application.h"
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
  engine::Gui::Box(BoxRect(), "FPS：" + std::to_string(fps), &style);
}

engine::Rect FPSCounter::BoxRect() {
  // The game's corners hold its buttons (menu and back at the top left, the others at the top right, the
  // weapons along the bottom), so the figure sits in the middle of the top edge, clear of all of them.
  const auto width = static_cast<float>(engine::Screen::Width());
  const auto height = static_cast<float>(engine::Screen::Height());
  const float w = width * 0.25f, h = std::max(height, width) * 0.035f;
  return {(width - w) * 0.5f, 0, w, h};
}

}  // namespace diag
